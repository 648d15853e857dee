/*
 * Builds a settings page once and afterwards only updates it. The constructor creates the rows and
 * connects their controls to setters of the model or to callbacks of the environment, then calls
 * refresh(), which reads the model back into the same widgets and picks the hints that fit the
 * current state. A change by the user therefore travels from control to model, and what the page
 * shows comes from the model. The hot-key line and the language names come from static functions
 * that depend on their arguments and the translations, not on a page.
 */
#include "settings/FocusChain.h"
#include "settings/GeneralTab.h"

#include "app/AppModel.h"
#include "core/AppLanguage.h"
#include "core/KeyNames.h"
#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/Symbols.h"
#include "settings/Row.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/Switch.h"
#include "settings/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using SettingsLook::localized;

namespace {

// Translates first and converts the key names second: the lookup needs the English source text
// exactly as written, key symbols included.
QString keys(const char *english)
{
    return KeyNames::desktopText(localized(english));
}

} // namespace

// Each name is written in its own language and is not translated, so a reader finds it whatever
// language the page is in. The match is exact: "de" gives "Deutsch", while an empty code, a code
// with a region such as "fr_CA" or an unlisted language falls through to "English".
QString GeneralTab::languageName(const QString &code)
{
    if (code == QLatin1String("ar"))
        return QStringLiteral("العربية");
    if (code == QLatin1String("fr"))
        return QStringLiteral("Français");
    if (code == QLatin1String("es"))
        return QStringLiteral("Español");
    if (code == QLatin1String("de"))
        return QStringLiteral("Deutsch");
    return QStringLiteral("English");
}

// The scroll, new-chat and show-or-hide entries appear only under the settings passed in, so the
// line leaves out chords that do nothing under them.
QString GeneralTab::hotKeyLine(AppSettings::ScrollKeys scrollKeys, bool chatPerSelection, bool showOnMac,
                               const QStringList &refusedChords)
{
    const QString taken = localized("(taken by another program)");
    QStringList entries;
    // An entry with its chords; any refused chord marks it.
    const auto add = [&](const QString &text, const QStringList &chords) {
        // The comparison uses the symbol form of the chord, before desktopText rewrites the entry
        // for display. Entries in `refusedChords` must therefore be in that same form, such as
        // "⌃⌥G", or the mark is not added.
        bool refused = false;
        for (const QString &chord : chords)
            refused = refused || refusedChords.contains(chord);
        const QString shown = KeyNames::desktopText(text);
        entries << (refused ? shown + QLatin1Char(' ') + taken : shown);
    };
    add(localized("⌃⌥G send"), {QStringLiteral("⌃⌥G")});
    add(localized("⌃⌥⇧G Brindlark on or off"), {QStringLiteral("⌃⌥⇧G")});
    add(localized("⌃⌥M next mode"), {QStringLiteral("⌃⌥M")});
    add(localized("⌃⌥T tell Brindlark"), {QStringLiteral("⌃⌥T")});
    // An empty chord means there is no scroll entry at all. Otherwise one entry stands for two
    // chords: with "⌃⌥" they are "⌃⌥↑↓" and "⌃⌥←→", and if just the second is refused the whole
    // entry still gets the mark, once.
    const QString chord = AppSettings::ScrollKeys(scrollKeys).chord();
    if (!chord.isEmpty())
        add(localized("%1↑↓ scroll, %2←→ other answers").arg(chord, chord),
            {chord + QStringLiteral("↑↓"), chord + QStringLiteral("←→")});
    if (!chatPerSelection)
        add(localized("⌃⌥N new chat"), {QStringLiteral("⌃⌥N")});
    if (showOnMac)
        add(localized("⌃⌥B show or hide the answer"), {QStringLiteral("⌃⌥B")});
    return entries.join(QStringLiteral("   ·   "));
}

// The widget pointers have no initial values in the class, so each one refresh() uses must be
// assigned before the call at the end of this constructor.
GeneralTab::GeneralTab(AppModel &model, const SettingsEnvironment &environment, QWidget *parent)
    : SettingsPage(parent)
    , m_model(model)
    , m_environment(environment)
{
    auto *layout = makeColumn();

    auto *brindlark = new SettingsGroup(localized("Brindlark"));
    auto *onRow = brindlark->add(new Row(localized("Brindlark on"), QStringLiteral("power")));
    onRow->setHint(keys("The same switch as at the top of the menu. ⌃⌥⇧G turns Brindlark on or off from anywhere."));
    m_capturing = new Switch;
    onRow->setControl(m_capturing);
    connect(m_capturing, &QAbstractButton::toggled, this, [this](bool on) { m_model.setCapturing(on); });

    m_loginRow = brindlark->add(new Row(localized("Open at login"), QStringLiteral("arrow.up.forward.app")));
    m_launchAtLogin = new Switch;
    m_loginRow->setControl(m_launchAtLogin);
    connect(m_launchAtLogin, &QAbstractButton::toggled, this, [this](bool on) {
        m_model.setLaunchAtLogin(on);
        // The switch shows the login item's real state, also when the desktop refused.
        m_launchAtLogin->setCheckedQuietly(m_model.launchAtLogin());
    });

    auto *languageRow = brindlark->add(new Row(localized("Language"), QStringLiteral("globe")));
    languageRow->setHint(localized("Brindlark follows your desktop's language. To use another one for Brindlark "
                                   "alone, start it with LANGUAGE set, for example LANGUAGE=fr."));
    auto *language = SettingsLook::button(languageName(AppLanguage::appLanguageCode(model.services().uiLanguages)));
    language->setAccessibleName(localized("Language"));
    // Asked once, here: the button stays enabled or disabled for the life of the page. An
    // environment without this callback counts as having no command.
    const std::optional<QStringList> command =
        m_environment.languageSettingsCommand ? m_environment.languageSettingsCommand() : std::nullopt;
    if (command) {
        language->setToolTip(localized("Open the desktop's language and region settings"));
        // The command is captured by value because the local is gone by the time of a click. A
        // missing startDetached and one that returns false end in the same log entry.
        connect(language, &QPushButton::clicked, this, [this, command] {
            if (!m_environment.startDetached || !m_environment.startDetached(*command))
                appLogger().error(QStringLiteral("the desktop's language settings could not be opened"));
        });
    } else {
        language->setEnabled(false);
        language->setToolTip(localized("No language settings program was found on this desktop."));
    }
    languageRow->setControl(language);

    m_trayRow = brindlark->add(new Row(localized("Show Brindlark in the system tray"),
                                       QStringLiteral("menubar.rectangle")));
    m_trayIcon = new Switch;
    m_trayRow->setControl(m_trayIcon);
    connect(m_trayIcon, &QAbstractButton::toggled, this, [this](bool on) { m_model.setShowMenuBarIcon(on); });

    m_accessRow = brindlark->add(new Row(localized("Accessibility access"), QStringLiteral("accessibility")));
    // The button and the check mark share one container, since the row takes a single control;
    // refresh() shows one of the two at a time.
    auto *access = new QWidget;
    auto *accessLayout = new QHBoxLayout(access);
    accessLayout->setContentsMargins(0, 0, 0, 0);
    m_grant = SettingsLook::button(localized("Grant access"));
    connect(m_grant, &QPushButton::clicked, this, [this] {
        appLogger().info(QStringLiteral("accessibility access asked for in Settings"));
        if (const auto &request = m_model.services().requestAccessibility)
            request();
    });
    auto *granted = new QLabel;
    granted->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), QSize(20, 20), devicePixelRatioF(),
                                       QColor(52, 199, 89)));
    // The mark is a picture without text, so this name is what a screen reader has to go by.
    granted->setAccessibleName(localized("Granted"));
    m_granted = granted;
    accessLayout->addWidget(m_grant);
    accessLayout->addWidget(m_granted);
    m_accessRow->setControl(access);
    // The button's own text does not say what is granted; the description adds the row's title for
    // screen readers.
    m_grant->setAccessibleDescription(localized("Accessibility access"));
    layout->addWidget(brindlark);

    auto *quitGroup = new SettingsGroup(localized("Quit"));
    auto *quitRow = quitGroup->add(new Row(localized("Quit Brindlark"), QStringLiteral("xmark.circle")));
    quitRow->setHint(localized("Stops reading selections and closes every answer on this computer."));
    auto *quit = SettingsLook::button(localized("Quit"));
    connect(quit, &QPushButton::clicked, this, [this] {
        if (m_environment.quit)
            m_environment.quit();
    });
    quitRow->setControl(quit);
    layout->addWidget(quitGroup);

    auto *footer = new QVBoxLayout;
    footer->setSpacing(4);
    m_version = new ToneLabel(11.5, SettingsLook::Tone::Secondary);
    // The version cannot change while the program runs, so it is set here and refresh() leaves it
    // alone. The hot-key label gets its text in refresh().
    m_version->setText(localized("Brindlark %1").arg(BuildInfo::current().version()));
    m_hotKeys = new ToneLabel(11.5, SettingsLook::Tone::Secondary);
    footer->addWidget(m_version);
    footer->addWidget(m_hotKeys);
    layout->addLayout(footer);
    refresh();
}

// Can be called at any time after construction and as often as needed. The switches are set with
// setCheckedQuietly because a plain setChecked would emit toggled on a change, and the handlers
// connected above would write the value straight back to the model.
void GeneralTab::refresh()
{
    m_capturing->setCheckedQuietly(m_model.capturing());
    m_launchAtLogin->setCheckedQuietly(m_model.launchAtLogin());
    // A problem with the login item takes the row's hint in orange; once the model reports none,
    // the hint is cleared so that an old message does not linger.
    if (const std::optional<QString> problem = m_model.loginItemProblem())
        m_loginRow->setHint(*problem, SettingsLook::Tone::Orange);
    else
        m_loginRow->setHint(std::nullopt);

    m_trayIcon->setCheckedQuietly(m_model.showMenuBarIcon());
    // Without a trayAvailable callback the tray is taken to exist. A missing tray is tested before
    // the setting, so its hint wins whether the switch is on or off.
    const bool tray = !m_environment.trayAvailable || m_environment.trayAvailable();
    if (!tray)
        m_trayRow->setHint(localized("This desktop has no system tray, so the icon cannot be shown here. To get back "
                                     "to this window, open Brindlark again from your applications menu."));
    else if (m_model.showMenuBarIcon())
        m_trayRow->setHint(localized("Turn this off to hide the icon. Brindlark keeps working without it."));
    else
        m_trayRow->setHint(keys("The icon is hidden and Brindlark is still working. To get back to this window, open "
                                "Brindlark again from your applications menu. ⌃⌥⇧G still turns Brindlark on and "
                                "off."));

    const bool granted = m_model.accessibilityGranted();
    m_accessRow->setHint(granted ? localized("Granted. This is how Brindlark reads what you select.")
                                 : localized("Needed before Brindlark can read what you select."));
    // Granted, the button hides, and the row keeps no other control: handed along the
    // chain, its focus would land on "Quit", where the next Space quits. Let go of it.
    if (granted)
        FocusChain::release(m_grant);
    // Has to come after the release above: hiding a focused button makes Qt move the focus on at
    // once.
    m_grant->setVisible(!granted);
    m_granted->setVisible(granted);

    // Rebuilt in full each time, because scroll keys, chat mode, the place of answers and the
    // refused chords can each change which entries or marks appear.
    m_hotKeys->setTextIfChanged(
        hotKeyLine(m_model.scrollKeys(), m_model.chatPerSelection(), m_model.showOnMac(), m_model.refusedHotKeys()));
}
