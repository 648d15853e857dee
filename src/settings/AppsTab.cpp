#include "settings/AppsTab.h"

#include "app/AppModel.h"
#include "settings/AppList.h"
#include "settings/Row.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/Switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using SettingsLook::localized;

QString AppsTab::copyHint(bool showOnMac)
{
    if (showOnMac)
        return localized("Some apps do not report what is selected. Brindlark then presses the app's own Copy and "
                         "puts your clipboard back. Clipboard managers may record it.");
    return localized("Off while answers go only to your iPhone or iPad, as in Silent and Presenting. Brindlark never "
                     "presses Copy there, so an app that hides its selection is not read.");
}

AppsTab::AppsTab(AppModel &model, AppIdentity &identity, RunningApps &running, QWidget *parent)
    : SettingsPage(parent)
    , m_model(model)
{
    auto *layout = makeColumn();

    auto *readIn = new SettingsGroup(localized("Read selections in"),
                                     localized("The send key works in every app except the ones under Never read in."));
    // The picker at its natural size at the leading side; the group's title names it.
    auto *ruleLine = new QWidget;
    auto *ruleLayout = new QHBoxLayout(ruleLine);
    ruleLayout->setContentsMargins(0, 0, 0, 0);
    m_rule = new SegmentedPicker;
    m_rule->setAccessibleName(readIn->title());
    for (AppSettings::AppRule rule : AppSettings::AppRule::allCases())
        m_rule->addOption(rule.title(), rule.rawValue());
    ruleLayout->addWidget(m_rule);
    ruleLayout->addStretch(1);
    readIn->add(ruleLine);
    connect(m_rule, &SegmentedPicker::activated, this, [this](const QVariant &value) {
        if (const auto rule = AppSettings::AppRule::fromRawValue(value.toString()))
            m_model.setAppRule(*rule);
    });
    m_included = new AppList(readIn->rows(), identity, running, localized("Stop reading this app"), this);
    connect(m_included, &AppList::appsEdited, this, [this](const QStringList &apps) { m_model.setIncludedApps(apps); });
    layout->addWidget(readIn);

    auto *never = new SettingsGroup(localized("Never read in"), localized("Password fields are never read, in any app."));
    m_excluded = new AppList(never->rows(), identity, running, localized("Stop ignoring this app"), this);
    connect(m_excluded, &AppList::appsEdited, this, [this](const QStringList &apps) { m_model.setExcludedApps(apps); });
    layout->addWidget(never);

    auto *hiding = new SettingsGroup(localized("Apps that hide their selection"));
    m_copyRow = hiding->add(new Row(localized("Use Copy when an app hides its selection"),
                                    QStringLiteral("doc.on.clipboard")));
    m_copy = new Switch;
    m_copyRow->setControl(m_copy);
    connect(m_copy, &QAbstractButton::toggled, this, [this](bool on) {
        // While answers go only to companions the switch stands for "off" and the
        // stored choice waits for their return.
        if (m_model.showOnMac())
            m_model.setClipboardFallback(on);
    });
    layout->addWidget(hiding);
    refresh();
}

void AppsTab::refresh()
{
    const bool only = m_model.appRule() == AppSettings::AppRule::Only;
    m_rule->setValue(m_model.appRule().rawValue());
    m_included->setExcluding(m_model.excludedApps());
    m_included->setApps(m_model.includedApps());
    m_included->setShown(only);
    m_excluded->setApps(m_model.excludedApps());

    const bool here = m_model.showOnMac();
    m_copyRow->setHint(copyHint(here));
    m_copy->setEnabled(here);
    m_copy->setCheckedQuietly(here && m_model.clipboardFallback());
}
