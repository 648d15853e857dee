// The General page: the switches, the login item, the tray row, accessibility,
// quitting, the language button and the hot-key line.
#include "PageRows.h"
#include "SettingsRig.h"

#include "LogCapture.h"
#include "core/KeyNames.h"
#include "settings/GeneralTab.h"
#include "settings/Row.h"
#include "settings/Switch.h"
#include "settings/ToneLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Drives a GeneralTab page over an AppModel that a SettingsRig builds, and checks what the user
// reads and what a click changes. Each test that needs a page sets up its rig first, then builds
// the model, then the page, because the page and the model take their starting state from the rig.
// Rows are found by title and worked through their controls, and the outcome is read from the
// model, the rig's records or the row's hint. After a change to the model, the tests call
// refresh() before reading a row again. Slots ending in _data fill the table for the test of the
// same name.
class TestGeneralTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The line has a fixed order: the four keys in base, then scrolling, new chat, and show or
    // hide. Scrolling drops out when it is Off, new chat appears only when chatPerSelection is
    // false, and show or hide only when showOnMac is true.
    void hotKeyLine_data()
    {
        using ScrollKeys = AppSettings::ScrollKeys;
        // Qt Test checks each cell against its column's type, so the rows below spell out
        // ScrollKeys(...) and QStringList() in full.
        QTest::addColumn<ScrollKeys>("scroll");
        QTest::addColumn<bool>("chatPerSelection");
        QTest::addColumn<bool>("showOnMac");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("line");
        const QString base = QStringLiteral("Ctrl+Alt+G send   ·   Ctrl+Alt+Shift+G Brindlark on or off   ·   "
                                            "Ctrl+Alt+M next mode   ·   Ctrl+Alt+T tell Brindlark");
        // The separator stands between parts only. A row that ends after base, such as "send key
        // taken", has none at the end.
        const QString dot = QStringLiteral("   ·   ");
        QTest::newRow("defaults") << ScrollKeys(ScrollKeys::ControlOption) << true << true << QStringList()
                                  << base + dot + "Ctrl+Alt+↑↓ scroll, Ctrl+Alt+←→ other answers" + dot
                                         + "Ctrl+Alt+B show or hide the answer";
        QTest::newRow("super chord, shared chat") << ScrollKeys(ScrollKeys::ControlCommand) << false << true
                                                  << QStringList()
                                                  << base + dot + "Ctrl+Super+↑↓ scroll, Ctrl+Super+←→ other answers"
                                                         + dot + "Ctrl+Alt+N new chat" + dot
                                                         + "Ctrl+Alt+B show or hide the answer";
        QTest::newRow("shift chord, companions only") << ScrollKeys(ScrollKeys::ControlOptionShift) << true << false
                                                      << QStringList()
                                                      << base + dot
                                                             + "Ctrl+Alt+Shift+↑↓ scroll, Ctrl+Alt+Shift+←→ other answers";
        QTest::newRow("scroll off") << ScrollKeys(ScrollKeys::Off) << false << false << QStringList()
                                    << base + dot + "Ctrl+Alt+N new chat";
        // Refusals come in as Mac symbols while the line spells keys out as Ctrl+Alt. Refusing the
        // ←→ pair alone marks the whole scrolling part, because both pairs share one phrase and
        // one remark.
        QTest::newRow("arrows taken") << ScrollKeys(ScrollKeys::ControlOption) << true << false
                                      << QStringList{QStringLiteral("⌃⌥←→")}
                                      << base + dot
                                             + "Ctrl+Alt+↑↓ scroll, Ctrl+Alt+←→ other answers (taken by another program)";
        // The remark belongs right after the refused key's own words, not at the end of the line.
        // replace() edits in place, so it works on a copy of the const base.
        QTest::newRow("send key taken") << ScrollKeys(ScrollKeys::Off) << true << false
                                        << QStringList{QStringLiteral("⌃⌥G")}
                                        << QString(base).replace(QStringLiteral("Ctrl+Alt+G send"),
                                                                 QStringLiteral("Ctrl+Alt+G send (taken by another "
                                                                                "program)"));
    }

    void hotKeyLine()
    {
        QFETCH(AppSettings::ScrollKeys, scroll);
        QFETCH(bool, chatPerSelection);
        QFETCH(bool, showOnMac);
        QFETCH(QStringList, refused);
        // hotKeyLine is static, so the text can be checked without a model or a page. QTEST
        // compares it with the current row's "line" cell.
        QTEST(GeneralTab::hotKeyLine(scroll, chatPerSelection, showOnMac, refused), "line");
    }

    // The controller reports what the desktop refused, and the page shows it.
    void refusedKeysReachThePage()
    {
        SettingsRig rig;
        rig.f.hotKeys.refused = {11}; // ⌃⌥↑
        AppModel &model = rig.f.build();
        QVERIFY(model.refusedHotKeys().isEmpty()); // nothing registered yet
        // The spy has to be in place before start(), or an announcement made during the start
        // would go uncounted.
        QSignalSpy announced(&model, &AppModel::hotKeysChanged);
        model.start();
        QTRY_VERIFY(announced.size() >= 1);
        // Refusing one arrow reports its pair as a single entry: id 11 alone gives ⌃⌥↑↓.
        QCOMPARE(model.refusedHotKeys(), QStringList{QStringLiteral("⌃⌥↑↓")});
        // The page is built after the refusal came in, so it has to read the model's list while it
        // is constructed, not just wait for the next signal.
        GeneralTab page(model, rig.environment());
        // The hot-key line is taken as the last label in child order. A label added after it on
        // the page would be picked up here in its place.
        QVERIFY(page.findChildren<QLabel *>().last()->text().contains(
            QStringLiteral("Ctrl+Alt+↑↓ scroll, Ctrl+Alt+←→ other answers (taken by another program)")));
        // Key 11 is still refused by the rig, yet the list must empty, since with scrolling off
        // the arrows no longer matter. The spy counts from before start(), so this change brings
        // its total to at least two.
        model.setScrollKeys(AppSettings::ScrollKeys::Off);
        QTRY_VERIFY(announced.size() >= 2);
        QVERIFY(model.refusedHotKeys().isEmpty());
    }

    void languageName_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("name");
        // The name follows the language and leaves the region out: en-GB reads English and fr-CA
        // reads Français. A language without a name of its own here (pt-BR), the C locale and an
        // empty list all fall back to English.
        QTest::newRow("en") << QStringList{"en-GB"} << "English";
        QTest::newRow("ar") << QStringList{"ar"} << "العربية";
        QTest::newRow("pt-BR") << QStringList{"pt-BR"} << "English";
        QTest::newRow("fr") << QStringList{"fr-CA"} << "Français";
        QTest::newRow("C") << QStringList{"C"} << "English";
        QTest::newRow("none") << QStringList{} << "English";
    }

    void languageName()
    {
        QFETCH(QStringList, languages);
        SettingsRig rig;
        // The languages go into the rig before build(), so that the model starts with them.
        rig.f.uiLanguages = languages;
        AppModel &model = rig.f.build();
        GeneralTab page(model, rig.environment());
        auto *button = qobject_cast<QPushButton *>(rowNamed(&page, QStringLiteral("Language"))->control());
        QTEST(button->text(), "name");
        button->click();
        // One click starts exactly one program. Each record in rig.started is a list with the
        // program's path first.
        QCOMPARE(rig.started.size(), 1);
        QCOMPARE(rig.started.first().first(), QStringLiteral("/usr/bin/gnome-control-center"));
    }

    void withoutALanguageProgramTheButtonIsDisabled()
    {
        SettingsRig rig;
        // The command is cleared before environment() is handed to the page, which decides from it
        // whether the button can work.
        rig.languageCommand.reset();
        AppModel &model = rig.f.build();
        GeneralTab page(model, rig.environment());
        QWidget *button = rowNamed(&page, QStringLiteral("Language"))->control();
        QVERIFY(!button->isEnabled());
        // A disabled button has to explain itself, so an empty tooltip fails. The wording is left
        // open.
        QVERIFY(!button->toolTip().isEmpty());
    }

    void switchesWriteTheirSettings()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        GeneralTab page(model, rig.environment());
        auto *on = qobject_cast<Switch *>(rowNamed(&page, QStringLiteral("Brindlark on"))->control());
        // click() flips the switch, so this also relies on capturing being off in a newly built
        // model.
        on->click();
        QVERIFY(model.capturing());
        QCOMPARE(rowNamed(&page, QStringLiteral("Brindlark on"))->hint().value(),
                 QStringLiteral("The same switch as at the top of the menu. Ctrl+Alt+Shift+G turns Brindlark on or off "
                                "from anywhere."));

        // The same Row pointer is used before and after refresh(), so refresh() has to update the
        // existing rows, not replace them.
        Row *tray = rowNamed(&page, QStringLiteral("Show Brindlark in the system tray"));
        QVERIFY(tray->hint()->startsWith(QLatin1String("Turn this off")));
        qobject_cast<Switch *>(tray->control())->click();
        QVERIFY(!model.showMenuBarIcon());
        page.refresh();
        // With the icon gone, the hint must name the ways that remain to reach the program: the
        // applications menu and the on or off keys.
        QVERIFY(tray->hint()->contains(QLatin1String("applications menu")));
        QVERIFY(tray->hint()->contains(QLatin1String("Ctrl+Alt+Shift+G")));

        auto *login = qobject_cast<Switch *>(rowNamed(&page, QStringLiteral("Open at login"))->control());
        login->click();
        // The change has to arrive in three places: the login item itself, the model's view of it,
        // and the switch.
        QVERIFY(rig.f.loginItem.enabled);
        QVERIFY(model.launchAtLogin());
        QVERIFY(login->isChecked());
    }

    void aRefusedLoginItemShowsTheRealStateAndWhy()
    {
        SettingsRig rig;
        rig.f.loginItem.refusal = QStringLiteral("Could not write /ro/autostart: Permission denied");
        AppModel &model = rig.f.build();
        GeneralTab page(model, rig.environment());
        Row *row = rowNamed(&page, QStringLiteral("Open at login"));
        // The capture starts before the click, so that the message logged by the failing change is
        // caught.
        LogCapture log;
        qobject_cast<Switch *>(row->control())->click();
        page.refresh();
        // The click has already flipped the switch on screen. refresh() has to set it back to what
        // the login item really is.
        QVERIFY(!qobject_cast<Switch *>(row->control())->isChecked());
        QVERIFY(!model.launchAtLogin());
        QVERIFY(row->hint().has_value());
        QVERIFY(row->hint()->contains(QLatin1String("Permission denied")));
        QCOMPARE(row->hintWidget()->tone(), SettingsLook::Tone::Orange);
        // One failed change makes one log line, and the refresh() in between adds none.
        QCOMPARE(log.texts().filter(QStringLiteral("launch at login failed")).size(), 1);

        // Once a change takes, the sentence goes.
        rig.f.loginItem.refusal.clear();
        qobject_cast<Switch *>(row->control())->click();
        page.refresh();
        QVERIFY(!row->hint().has_value());
        QVERIFY(!model.loginItemProblem());
    }

    void withoutATrayTheHintSaysSo()
    {
        SettingsRig rig;
        // The missing tray is set before the page is built, and the hint is read without any
        // refresh().
        rig.tray = false;
        AppModel &model = rig.f.build();
        GeneralTab page(model, rig.environment());
        QVERIFY(rowNamed(&page, QStringLiteral("Show Brindlark in the system tray"))
                    ->hint()
                    ->contains(QLatin1String("no system tray")));
    }

    void accessibilityRow_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("not granted") << false;
    }

    void accessibilityRow()
    {
        QFETCH(bool, granted);
        SettingsRig rig;
        int asked = 0;
        // The model is built by hand here instead of through build(), because requestAccessibility
        // has to be replaced in the services before the model receives them. The model still goes
        // into rig.f.model, so the rig owns it as usual.
        AppServices services = rig.f.services();
        services.requestAccessibility = [&asked] { ++asked; };
        rig.f.model = std::make_unique<AppModel>(services);
        AppModel &model = *rig.f.model;
        model.setAccessibilityGranted(granted);
        GeneralTab page(model, rig.environment());
        Row *row = rowNamed(&page, QStringLiteral("Accessibility access"));
        auto *grant = qobject_cast<QPushButton *>(findButton(&page, QStringLiteral("Grant access")));
        QCOMPARE(shows(grant, &page), !granted);
        QCOMPARE(row->hint().value(), granted ? QStringLiteral("Granted. This is how Brindlark reads what you select.")
                                              : QStringLiteral("Needed before Brindlark can read what you select."));
        // The rest applies only to the row without access, since with access granted there is no
        // button on show to press.
        if (!granted) {
            grant->click();
            QCOMPARE(asked, 1);
            // The recheck finds it granted: the row turns green.
            model.setAccessibilityGranted(true);
            page.refresh();
            QVERIFY(!shows(grant, &page));
        }
    }

    void quitAndVersion()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        GeneralTab page(model, rig.environment());
        findButton(&page, QStringLiteral("Quit"))->click();
        // The rig counts the request to quit, so the test carries on after the click.
        QCOMPARE(rig.quits, 1);
        bool version = false;
        for (QLabel *label : page.findChildren<QLabel *>())
            version = version || label->text().startsWith(QLatin1String("Brindlark "));
        QVERIFY(version);
    }
};

// QTEST_MAIN supplies main(). The .moc include after it is needed because a class with Q_OBJECT is
// declared in a .cpp file.
QTEST_MAIN(TestGeneralTab)
#include "tst_generaltab.moc"
