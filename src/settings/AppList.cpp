#include "settings/AppList.h"

#include "core/AppNames.h"
#include "platform/AppIdentity.h"
#include "platform/Symbols.h"
#include "settings/AppIcon.h"
#include "settings/FocusChain.h"
#include "settings/MenuHighlight.h"
#include "settings/Row.h"
#include "settings/Separated.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QCollator>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

using SettingsLook::localized;

namespace {

// A row's borderless remove button: the "minus.circle" symbol in the secondary colour,
// following light and dark.
class RemoveButton final : public QToolButton
{
public:
    RemoveButton()
    {
        setAutoRaise(true);
        setFocusPolicy(Qt::StrongFocus);
        setIconSize(QSize(16, 16));
        applyTint();
    }

    // Whether it was last pressed with the pointer rather than from the keyboard.
    bool pressedByPointer() const { return m_byPointer; }

protected:
    void changeEvent(QEvent *event) override
    {
        QToolButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyTint();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_byPointer = true;
        QToolButton::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        m_byPointer = false;
        QToolButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QToolButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        SettingsLook::paintFocusRing(painter, palette(), QRectF(rect()), 5);
    }

private:
    bool m_byPointer = false;

    void applyTint()
    {
        setIcon(Symbols::icon(QStringLiteral("minus.circle"),
                              SettingsLook::toneColor(palette(), SettingsLook::Tone::Secondary)));
    }
};

// A button that opens a menu, with room between its title and the menu's arrow.
class MenuButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override { return QPushButton::sizeHint() + QSize(14, 0); }
};

// A name as a menu shows it: "&" is no shortcut marker, and an absurdly long name
// does not make the menu wider than the screen.
QString menuText(const QString &name, const QFontMetrics &metrics)
{
    QString shown = metrics.elidedText(name, Qt::ElideRight, 420);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

} // namespace

AppList::AppList(Separated *box, AppIdentity &identity, RunningApps &running, const QString &removeHelp,
                 QObject *parent)
    : QObject(parent)
    , m_box(box)
    , m_identity(identity)
    , m_running(running)
    , m_removeHelp(removeHelp)
    , m_addRow(new QWidget)
    , m_addButton(new MenuButton(localized("Add a running app…")))
    , m_menu(new QMenu(m_addButton))
{
    auto *layout = new QHBoxLayout(m_addRow);
    layout->setContentsMargins(0, 0, 0, 0);
    // Its natural size, at the leading side: it does not stretch across the box.
    m_addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_addButton);
    layout->addStretch(1);
    m_addButton->setMenu(m_menu);
    // Gathered when the menu opens: listing the running applications asks the X
    // server about every window, too much for every redraw of the page.
    connect(m_menu, &QMenu::aboutToShow, this, &AppList::fillMenu);
    MenuHighlight::firstItemOnOpen(m_menu);
    m_box->add(m_addRow);
}

QString AppList::displayName(AppIdentity &identity, const QString &appId)
{
    if (const std::optional<AppIdentity::Installed> installed = identity.installed(appId);
        installed && !installed->name.isEmpty())
        return installed->name;
    for (const PasswordManager &manager : passwordManagerNames())
        if (manager.desktopFileId == appId)
            return manager.name;
    return appId;
}

void AppList::setApps(const QStringList &apps)
{
    if (apps == m_apps)
        return;
    m_apps = apps;
    rebuildRows();
}

void AppList::setShown(bool shown)
{
    m_shown = shown;
    for (Row *row : std::as_const(m_rows))
        row->setVisible(shown);
    m_addRow->setVisible(shown);
}

void AppList::rebuildRows()
{
    // The focus on a row stays on the list: on the same application's new row, else
    // on the row that takes the old one's place. After the last row it goes on to the
    // add button, never back to the row before: a second Space there would silently
    // remove an application the user did not choose (a password manager). Let go of
    // it first: a focused control that hides hands its focus along the chain, past
    // the other rows that go with it to the add button, and the page scrolls after
    // it. (The window's focus, which it keeps while another window is active.)
    QWidget *focus = m_box->window()->focusWidget();
    qsizetype focusedAt = -1;
    for (qsizetype i = 0; focus && i < m_rows.size(); ++i)
        if (m_rows.at(i)->isAncestorOf(focus))
            focusedAt = i;
    QString focusedId;
    // A click leaves the page where it is; from the keyboard the next control shows.
    Qt::FocusReason reason = Qt::OtherFocusReason;
    if (focusedAt >= 0) {
        focusedId = m_rows.at(focusedAt)->property("appId").toString();
        if (auto *remove = dynamic_cast<RemoveButton *>(focus); remove && remove->pressedByPointer())
            reason = Qt::MouseFocusReason;
        focus->clearFocus();
    }

    for (Row *row : std::as_const(m_rows))
        m_box->remove(row);
    m_rows.clear();
    // An id stored twice is one application: one row, whose button drops both.
    QStringList distinct = m_apps;
    distinct.removeDuplicates();
    const qsizetype at = m_box->children().indexOf(m_addRow);
    for (const QString &appId : std::as_const(distinct)) {
        Row *row = makeRow(appId);
        m_box->insert(at + m_rows.size(), row);
        if (!m_shown)
            row->hide();
        m_rows.append(row);
    }
    // New rows join the end of the focus chain, behind the add button and what follows it.
    FocusChain::followLayouts(m_box);

    if (focusedAt >= 0) {
        QWidget *next = m_addButton;
        qsizetype at = -1;
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i)->property("appId").toString() == focusedId)
                at = i;
        if (at < 0 && focusedAt < m_rows.size())
            at = focusedAt;
        if (at >= 0)
            next = m_rows.at(at)->control();
        next->setFocus(reason);
    }
}

Row *AppList::makeRow(const QString &appId)
{
    const QString name = displayName(m_identity, appId);
    auto *row = new Row(name);
    row->setProperty("appId", appId);
    auto *remove = new RemoveButton;
    remove->setToolTip(m_removeHelp);
    remove->setAccessibleName(localized("Remove %1").arg(name));
    row->setControl(remove);
    connect(remove, &QAbstractButton::clicked, this, [this, appId] {
        QStringList kept = m_apps;
        kept.removeAll(appId);
        Q_EMIT appsEdited(kept);
    });
    return row;
}

void AppList::renameRows()
{
    for (Row *row : std::as_const(m_rows)) {
        const QString name = displayName(m_identity, row->property("appId").toString());
        row->labelWidget()->setTextIfChanged(name);
        if (QWidget *remove = row->control())
            remove->setAccessibleName(localized("Remove %1").arg(name));
    }
}

QList<RunningApps::App> AppList::offered(const QList<RunningApps::App> &running, const QStringList &apps,
                                         const QStringList &excluding)
{
    QList<RunningApps::App> entries;
    for (RunningApps::App app : running) {
        if (app.appId.isEmpty() || excluding.contains(app.appId) || apps.contains(app.appId))
            continue;
        if (app.name.trimmed().isEmpty())
            app.name = app.appId;
        entries.append(app);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const RunningApps::App &a, const RunningApps::App &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return entries;
}

QList<RunningApps::App> AppList::runningApps()
{
    return offered(m_running.list(), m_apps, m_excluding);
}

void AppList::fillMenu()
{
    m_menu->clear();
    const QList<RunningApps::App> entries = runningApps();
    // The index may have been read again since the rows were named (an application
    // installed or removed while the window stayed open).
    renameRows();
    const QColor tint = SettingsLook::toneColor(m_menu->palette(), SettingsLook::Tone::Secondary);
    const QFontMetrics metrics(m_menu->font());
    for (const RunningApps::App &app : entries) {
        QAction *action = m_menu->addAction(AppIcon::forName(app.iconName, tint), menuText(app.name, metrics));
        action->setData(app.appId);
        const QString appId = app.appId;
        connect(action, &QAction::triggered, this, [this, appId] {
            if (m_apps.contains(appId))
                return;
            Q_EMIT appsEdited(m_apps + QStringList{appId});
        });
    }
    if (entries.isEmpty())
        m_menu->addAction(localized("No running app to add"))->setEnabled(false);
}
