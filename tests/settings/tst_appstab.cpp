// The Apps section of the Reading page: which rows and menu items show for the rule,
// both lists and the running applications, what the buttons write, the Copy switch,
// names from the index of installed applications and application icons.
#include "AppsRig.h"
#include "PageRows.h"

#include "core/AppNames.h"
#include "settings/AppIcon.h"
#include "settings/AppList.h"
#include "settings/AppsTab.h"
#include "settings/CaptureTab.h"
#include "settings/Row.h"
#include "settings/SegmentedPicker.h"
#include "settings/Separated.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/Switch.h"
#include "settings/TabButton.h"

#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// The two hints are written out in full because the tests compare the Copy row's text word for
// word. This one belongs to answers shown on this computer, the next to answers shown only on
// companions.
const QString hintHere = QStringLiteral("Some apps do not report what is selected. Brindlark then presses the app's own "
                                        "Copy and puts your clipboard back. Clipboard managers may record it.");
const QString hintCompanions = QStringLiteral("Off while answers go only to your iPhone or iPad, as in Silent and "
                                              "Presenting. Brindlark never presses Copy there, so an app that hides "
                                              "its selection is not read.");
// What a list shows while the rule hides it.
const QStringList hidden{QStringLiteral("(hidden)")};

// "id=Name" → a running application; an empty side stands for a missing value.
QList<RunningApps::App> runningFrom(const QStringList &specs)
{
    // Process ids count up from 100, so the same spec given twice becomes two processes:
    // "xterm=XTerm" twice gives 100 and 101. Only the first "=" splits a spec.
    // "org.example.Nameless=" has an empty name and "=Anonymous" an empty id.
    QList<RunningApps::App> apps;
    qint64 pid = 100;
    for (const QString &spec : specs)
        apps.append({spec.section(u'=', 0, 0), spec.section(u'=', 1), QString(), pid++});
    return apps;
}

// The names of the list's rows that show, or "(hidden)" when its add button does not.
QStringList shownNames(AppList *list, const QWidget *page)
{
    // The add button stands for the whole list, which keeps a hidden list apart from one that
    // shows but has no rows: the first gives "(hidden)", the second an empty list.
    if (!list->addButton()->isVisibleTo(page))
        return hidden;
    QStringList names;
    for (Row *row : list->rows())
        if (row->isVisibleTo(page))
            names << row->label();
    return names;
}

// Opens the list's add menu the way a click does and reads its items ("… (off)" when disabled).
QStringList menuItems(AppList *list, const QWidget *page)
{
    if (!list->addButton()->isVisibleTo(page))
        return hidden;
    // The menu is filled in answer to this signal, so its actions are read only after it. Emitting
    // it by hand avoids opening a real popup, which would wait for input.
    Q_EMIT list->addMenu()->aboutToShow();
    QStringList items;
    // Qt menus take a single "&" as a shortcut mark, so a literal one is stored doubled. "Tom &&
    // Jerry" in the action is therefore read back as "Tom & Jerry".
    for (QAction *action : list->addMenu()->actions())
        items << action->text().replace(QLatin1String("&&"), QLatin1String("&"))
                     + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return items;
}

// Compares the raw action text, so a name containing "&" would have to be passed in doubled. It
// does not look at whether the add button shows, and returns null when no entry matches.
QAction *menuAction(AppList *list, const QString &text)
{
    Q_EMIT list->addMenu()->aboutToShow();
    for (QAction *action : list->addMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Matches on the label, so the caller must pass the name the page currently displays, which can
// change with the index. Hidden rows are found as well; null means there is no such row.
Row *rowOf(AppList *list, const QString &name)
{
    for (Row *row : list->rows())
        if (row->label() == name)
            return row;
    return nullptr;
}

// The folder is made first because QImage::save() does not create one. The file format follows
// from the suffix, so the same helper writes PNG and XPM files. The size of 48 pixels matches the
// theme folder that icons() describes.
void writeImage(const QString &path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

} // namespace

// Tests put the running applications and settings into an AppsRig, build an AppsTab on its model,
// then read the rows and menus through the helpers above. Clicks write to the model at once, while
// the page catches up on refresh(), which is why the tests call it between a change and the next
// look at the rows. The last two look beyond the section, at its place in the settings window and
// at application icons.
class TestAppsTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsMenusAndCopySwitch_data()
    {
        // The rule is given as its stored raw value, and the running applications as "id=Name"
        // specs. The columns from includedRows onwards are what the page must show. The two menu
        // columns use the names the running applications report, while the row columns use names
        // from the index.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("included");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<bool>("showOnMac");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QStringList>("includedRows");
        QTest::addColumn<QStringList>("includedMenu");
        QTest::addColumn<QStringList>("excludedRows");
        QTest::addColumn<QStringList>("excludedMenu");
        QTest::addColumn<bool>("copyOn");
        QTest::addColumn<bool>("copyEnabled");
        QTest::addColumn<QString>("hint");

        // These ids are stored as the never-read list in several rows. The names below stand in
        // the same order, because rows follow the stored order.
        const QStringList managers = passwordManagerIds();
        // The default never-read list by name; KeePassXC is installed in the rig under its own name.
        const QStringList managerNames{"KeePassXC (installed)", "KeePass2", "Passwords and Keys", "KWalletManager",
                                       "Secrets", "PasswordSafe"};
        const QStringList desktop{"firefox-esr=Firefox ESR", "org.gnome.TextEditor=Text Editor",
                                  "org.keepassxc.KeePassXC=KeePassXC", "xterm=XTerm"};

        // Firefox ESR is stored as included, but under this rule that list is hidden, and the
        // never-read menu offers the app all the same. KeePassXC is missing from that menu because
        // it is already among the managers.
        QTest::newRow("every app: the picker alone, never-read offers what it lacks")
            << "allExcept" << QStringList{"firefox-esr"} << managers << desktop << true << true
            << hidden << hidden << managerNames << QStringList{"Firefox ESR", "Text Editor", "XTerm"}
            << true << true << hintHere;
        // An empty list that shows expects no rows, not "(hidden)". KeePassXC is running but is
        // left out of the reading menu because it is on the never-read list.
        QTest::newRow("only, nothing chosen yet: just the menu, never-read apps not offered")
            << "only" << QStringList{} << managers << desktop << true << true
            << QStringList{} << QStringList{"Firefox ESR", "Text Editor", "XTerm"} << managerNames
            << QStringList{"Firefox ESR", "Text Editor", "XTerm"} << true << true << hintHere;
        // The reading menu drops what either list holds, so of four running apps only Text Editor
        // is left. The never-read menu drops only its own entries and still offers both included
        // apps. The row reads "xterm" because the index has no entry for that id, even though the
        // running application calls itself XTerm.
        QTest::newRow("listed apps not offered again; an app may stand in both lists")
            << "only" << QStringList{"firefox-esr", "org.keepassxc.KeePassXC"} << QStringList{"xterm"} << desktop
            << true << false
            << QStringList{"Firefox ESR", "KeePassXC (installed)"} << QStringList{"Text Editor"} << QStringList{"xterm"}
            << QStringList{"Firefox ESR", "KeePassXC", "Text Editor"} << false << true << hintHere;
        // Three steps of naming: the index has none of these ids, the first is a known password
        // manager and gets that name, and the others show the id itself. The id shaped like a path
        // is displayed exactly as stored.
        QTest::newRow("ids not installed: the password-manager name, else the id")
            << "only" << QStringList{"org.gnome.World.Secrets", "com.example.Gone", "../../etc/passwd"} << QStringList{}
            << desktop << true << true
            << QStringList{"Secrets", "com.example.Gone", "../../etc/passwd"}
            << QStringList{"Firefox ESR", "KeePassXC", "Text Editor", "XTerm"} << QStringList{}
            << QStringList{"Firefox ESR", "KeePassXC", "Text Editor", "XTerm"} << true << true << hintHere;
        // The row stands where the id first occurs. Only the display is reduced: the stored list
        // must still hold all three entries at the end of the test.
        QTest::newRow("an id stored twice is one row")
            << "only" << QStringList{"firefox-esr", "org.gnome.TextEditor", "firefox-esr"} << QStringList{} << desktop
            << true << true << QStringList{"Firefox ESR", "Text Editor"} << QStringList{"KeePassXC", "XTerm"}
            << QStringList{} << QStringList{"Firefox ESR", "KeePassXC", "Text Editor", "XTerm"} << true << true
            << hintHere;
        // An application without an id could not be stored in a list, so it is dropped. One
        // without a name can be stored and borrows its id as the label.
        QTest::newRow("no name: offered under the id; no id: never offered")
            << "allExcept" << QStringList{} << QStringList{}
            << QStringList{"org.example.Nameless=", "=Anonymous", "xterm=XTerm"} << true << true << hidden << hidden
            << QStringList{} << QStringList{"org.example.Nameless", "XTerm"} << true << true << hintHere;
        // The sort must be stable. "Alpha", "alpha" and "ALPHA" count as equal and keep the order
        // they were given in; a2 staying ahead of a1 shows that ids do not break the tie.
        QTest::newRow("case ignored, equal names keep the desktop's order")
            << "allExcept" << QStringList{} << QStringList{}
            << QStringList{"b=beta", "a2=Alpha", "a1=alpha", "c=Gamma", "d=ALPHA", "e=Tom & Jerry"} << true << true
            << hidden << hidden << QStringList{} << QStringList{"Alpha", "alpha", "ALPHA", "beta", "Gamma", "Tom & Jerry"}
            << true << true << hintHere;
        // Menu entries are not merged by id: the two processes differ only in their process id,
        // and each gets its own entry.
        QTest::newRow("one application in two processes: two entries")
            << "allExcept" << QStringList{} << QStringList{} << QStringList{"xterm=XTerm", "xterm=XTerm"} << true << true
            << hidden << hidden << QStringList{} << QStringList{"XTerm", "XTerm"} << true << true << hintHere;
        // The only running app is already in the reading list, so that menu holds one disabled
        // line instead of opening empty. The never-read list lacks the app and still offers it.
        QTest::newRow("nothing running that a list could take: the menu says so")
            << "only" << QStringList{"xterm"} << QStringList{} << QStringList{"xterm=XTerm"} << true << true
            << QStringList{"xterm"} << QStringList{"No running app to add (off)"} << QStringList{}
            << QStringList{"XTerm"} << true << true << hintHere;
        // The stored choice is on, yet the switch must show off and be disabled. The test then
        // checks that the model still says on, so the display never leaks into the setting.
        QTest::newRow("answers only on companions: Copy shows off, cannot change, keeps the stored choice")
            << "allExcept" << QStringList{} << managers << QStringList{} << false << true << hidden << hidden
            << managerNames << QStringList{"No running app to add (off)"} << false << false << hintCompanions;
    }

    void rowsMenusAndCopySwitch()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, included);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, running);
        QFETCH(bool, showOnMac);
        QFETCH(bool, fallback);
        AppsRig rig;
        rig.running.apps = runningFrom(running);
        AppModel &model = rig.f.build();
        // fromRawValue() gives an optional that is dereferenced unchecked, so each rule in the
        // table has to be a valid raw value.
        model.setAppRule(*AppSettings::AppRule::fromRawValue(rule));
        model.setIncludedApps(included);
        model.setExcludedApps(excluded);
        model.setClipboardFallback(fallback);
        model.setShowOnMac(showOnMac);
        // The model is complete before the page is built and refresh() is never called, so the
        // constructor alone has to produce everything compared below.
        AppsTab page(model, rig.identity, rig.running);

        QTEST(shownNames(page.includedList(), &page), "includedRows");
        QTEST(menuItems(page.includedList(), &page), "includedMenu");
        QTEST(shownNames(page.excludedList(), &page), "excludedRows");
        QTEST(menuItems(page.excludedList(), &page), "excludedMenu");
        QTEST(page.copySwitch()->isChecked(), "copyOn");
        QTEST(page.copySwitch()->isEnabled(), "copyEnabled");
        QTEST(page.copyRow()->hint().value(), "hint");
        // The first group stays even when its list is hidden, because it also holds the rule
        // picker.
        QCOMPARE(shownGroups(&page), (QStringList{"Read selections in", "Never read in", "Apps that hide their selection"}));
        // Showing changes no setting.
        QCOMPARE(model.clipboardFallback(), fallback);
        // By now both menus have been opened wherever their buttons show, so this covers opening a
        // menu as well as building the page.
        QCOMPARE(model.includedApps(), included);
        QCOMPARE(model.excludedApps(), excluded);
    }

    // Listing asks the desktop about every window: only when a menu opens.
    void runningAppsAreGatheredWhenAMenuOpens()
    {
        AppsRig rig;
        rig.running.apps = runningFrom({QStringLiteral("xterm=XTerm")});
        AppModel &model = rig.f.build();
        model.setAppRule(AppSettings::AppRule::Only);
        AppsTab page(model, rig.identity, rig.running);
        // Changing the list first gives the refresh a real difference to display, and even then it
        // must not ask for the running applications.
        model.setIncludedApps({QStringLiteral("firefox-esr")});
        page.refresh();
        page.refresh();
        QCOMPARE(rig.running.asked, 0);
        Q_EMIT page.excludedList()->addMenu()->aboutToShow();
        QCOMPARE(rig.running.asked, 1);
    }

    void removeDropsEveryCopyAndKeepsTheOrder()
    {
        AppsRig rig;
        AppModel &model = rig.f.build();
        model.setAppRule(AppSettings::AppRule::Only);
        // Firefox is stored twice with another id in between. One click on its single row must
        // take out both copies and leave A before B.
        model.setIncludedApps({"org.example.A", "firefox-esr", "org.example.B", "firefox-esr"});
        AppsTab page(model, rig.identity, rig.running);
        Row *row = rowOf(page.includedList(), QStringLiteral("Firefox ESR"));
        QVERIFY(row);
        auto *remove = qobject_cast<QAbstractButton *>(row->control());
        QCOMPARE(remove->accessibleName(), QStringLiteral("Remove Firefox ESR"));
        QCOMPARE(remove->toolTip(), QStringLiteral("Stop reading this app"));
        remove->click();
        // The click writes to the model straight away, without a refresh; the page's rows are
        // compared only after one.
        QCOMPARE(model.includedApps(), (QStringList{"org.example.A", "org.example.B"}));
        page.refresh();
        QCOMPARE(shownNames(page.includedList(), &page), (QStringList{"org.example.A", "org.example.B"}));

        // This test never sets the never-read list, so the row comes from the default one. It has
        // six entries, which leaves five after the removal.
        Row *manager = rowOf(page.excludedList(), QStringLiteral("Secrets"));
        QVERIFY(manager);
        QCOMPARE(manager->control()->toolTip(), QStringLiteral("Stop ignoring this app"));
        QCOMPARE(manager->control()->accessibleName(), QStringLiteral("Remove Secrets"));
        qobject_cast<QAbstractButton *>(manager->control())->click();
        QVERIFY(!model.excludedApps().contains(QStringLiteral("org.gnome.World.Secrets")));
        QCOMPARE(model.excludedApps().size(), 5);
    }

    void choosingARunningAppAppendsIt()
    {
        AppsRig rig;
        rig.running.apps = runningFrom({QStringLiteral("org.gnome.TextEditor=Text Editor"), QStringLiteral("xterm=XTerm")});
        AppModel &model = rig.f.build();
        model.setAppRule(AppSettings::AppRule::Only);
        AppsTab page(model, rig.identity, rig.running);
        const QStringList before = model.excludedApps();
        QAction *editor = menuAction(page.excludedList(), QStringLiteral("Text Editor"));
        QVERIFY(editor);
        // The action carries the id as its data, because the visible name may be shared by several
        // applications or differ from the name in the index.
        QCOMPARE(editor->data().toString(), QStringLiteral("org.gnome.TextEditor"));
        editor->trigger();
        // The new id goes to the end and the existing entries keep their order, so the app also
        // appears as the last row after the refresh.
        QCOMPARE(model.excludedApps(), before + QStringList{"org.gnome.TextEditor"});
        page.refresh();
        QCOMPARE(shownNames(page.excludedList(), &page).last(), QStringLiteral("Text Editor"));
        // Gone from both menus: it is in the list, and never-read apps are not offered for reading.
        QCOMPARE(menuItems(page.excludedList(), &page), QStringList{"XTerm"});
        QCOMPARE(menuItems(page.includedList(), &page), QStringList{"XTerm"});
        menuAction(page.includedList(), QStringLiteral("XTerm"))->trigger();
        QCOMPARE(model.includedApps(), QStringList{"xterm"});
    }

    void rulePickerShowsAndHidesTheIncludedList()
    {
        AppsRig rig;
        AppModel &model = rig.f.build();
        model.setIncludedApps({QStringLiteral("firefox-esr")});
        AppsTab page(model, rig.identity, rig.running);
        QCOMPARE(page.rulePicker()->accessibleName(), QStringLiteral("Read selections in"));
        const QList<QAbstractButton *> options = page.rulePicker()->buttons();
        QCOMPARE(options.at(0)->text(), QStringLiteral("Every app"));
        QCOMPARE(options.at(1)->text(), QStringLiteral("Only apps I choose"));
        QVERIFY(options.at(0)->isChecked());
        // The default rule is "Every app", so the stored Firefox entry exists from the start but
        // its list is hidden.
        QCOMPARE(shownNames(page.includedList(), &page), hidden);

        options.at(1)->click();
        QCOMPARE(model.appRule(), AppSettings::AppRule(AppSettings::AppRule::Only));
        page.refresh();
        QCOMPARE(shownNames(page.includedList(), &page), QStringList{"Firefox ESR"});
        // One divider between the picker, the row and the add button.
        QCOMPARE(page.findChild<SettingsGroup *>()->rows()->dividerPositions().size(), 2);

        options.at(0)->click();
        page.refresh();
        QCOMPARE(shownNames(page.includedList(), &page), hidden);
        QCOMPARE(page.findChild<SettingsGroup *>()->rows()->dividerPositions().size(), 0);
        QCOMPARE(model.includedApps(), QStringList{"firefox-esr"});
    }

    void copySwitchFollowsWhereAnswersShow()
    {
        AppsRig rig;
        AppModel &model = rig.f.build();
        AppsTab page(model, rig.identity, rig.running);
        Switch *copy = page.copySwitch();
        QCOMPARE(copy->accessibleName(), QStringLiteral("Use Copy when an app hides its selection"));
        QVERIFY(copy->isChecked());
        copy->click();
        QVERIFY(!model.clipboardFallback());
        // Turns the setting on again, so that the part with answers off this computer starts from
        // a stored true behind a switch that shows off.
        copy->click();
        QVERIFY(model.clipboardFallback());

        model.setShowOnMac(false);
        page.refresh();
        QVERIFY(!copy->isChecked());
        QVERIFY(!copy->isEnabled());
        // click() does nothing on a disabled button, so the stored choice stays true although the
        // switch shows off.
        copy->click();
        QVERIFY(model.clipboardFallback());

        // The stored choice changes while the switch is still locked. Once answers show here
        // again, the switch must follow the model and show off, not return to its earlier
        // position.
        model.setClipboardFallback(false);
        model.setShowOnMac(true);
        page.refresh();
        QVERIFY(copy->isEnabled());
        QVERIFY(!copy->isChecked());
        QCOMPARE(page.copyRow()->hint().value(), hintHere);
    }

    // Rows are named from the index, which reads its folder again when it changes.
    void rowsFollowTheIndex()
    {
        AppsRig rig;
        rig.running.apps = runningFrom({QStringLiteral("xterm=XTerm")});
        AppModel &model = rig.f.build();
        // Neither name is written here: the first id has no index entry yet and shows as itself,
        // while the second is named by the index.
        model.setExcludedApps({QStringLiteral("org.example.Later"), QStringLiteral("firefox-esr")});
        AppsTab page(model, rig.identity, rig.running);
        QCOMPARE(shownNames(page.excludedList(), &page), (QStringList{"org.example.Later", "Firefox ESR"}));

        rig.install(QStringLiteral("org.example.Later"), QStringLiteral("[Desktop Entry]\nName=Later App\n"));
        // Hidden=true is the user's deletion of the system's entry.
        rig.install(QStringLiteral("firefox-esr"), QStringLiteral("[Desktop Entry]\nName=Firefox ESR\nHidden=true\n"));
        rig.touchFolder(10);
        // There is no page.refresh() here: opening the menu must be enough for the page to read
        // the changed index and rename its rows.
        Q_EMIT page.excludedList()->addMenu()->aboutToShow();
        // The two rows change in opposite directions: the new entry replaces an id with a name,
        // and the deleted one drops back to its id. Both stay in the list, since the index only
        // supplies names.
        QCOMPARE(shownNames(page.excludedList(), &page), (QStringList{"Later App", "firefox-esr"}));
        QCOMPARE(rowOf(page.excludedList(), QStringLiteral("Later App"))->control()->accessibleName(),
                 QStringLiteral("Remove Later App"));
    }

    void appsTabShowsTheReadingPageAtItsAppsSection()
    {
        AppsRig rig;
        AppModel &model = rig.f.build();
        model.setAppRule(AppSettings::AppRule::Only);
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::Apps);
        SettingsView *view = controller.view();
        // The view may become visible only after some events have been handled, so the check is
        // retried until then.
        QTRY_VERIFY(view->isVisible());
        // Apps has no page of its own: the controller opens the reading page, and AppsTab is a
        // section inside it. For the same reason the Capture button is the one that must be
        // highlighted.
        auto *page = qobject_cast<CaptureTab *>(view->page());
        QVERIFY(page);
        auto *apps = page->findChild<AppsTab *>();
        QVERIFY(apps);
        QCOMPARE(page->sections(), QList<SettingsPage *>{apps});
        for (TabButton *button : view->tabButtons())
            QCOMPARE(button->isSelected(), button->tab() == SettingsTab::Capture);

        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        QWidget *content = view->scrollArea()->widget();
        // The section's top at the page's margin, or as near as the page's length allows.
        const auto scrolledToApps = [&] {
            // mapTo() measures inside the scrolled content, so the section's top does not move
            // with the bar. With a top of 300 and a maximum of 400 the target is 276; with a top
            // of 600 it is capped at 400. Asking for a value above 0 rules out a bar that never
            // moved.
            return bar->value() > 0
                && bar->value() == std::min(apps->mapTo(content, QPoint(0, 0)).y() - 24, bar->maximum());
        };
        // The scroll range depends on the layout, which may settle only after the window shows, so
        // the position is retried. The message prints the three numbers the condition is made of.
        QTRY_VERIFY2(scrolledToApps(), qPrintable(QStringLiteral("value %1 max %2 top %3").arg(bar->value()).arg(bar->maximum()).arg(apps->mapTo(content, QPoint(0, 0)).y())));

        // Reading is the same page from its top; Apps again scrolls back down.
        controller.show(SettingsTab::Capture);
        // The same page object has to be kept, so moving between the two tabs only changes the
        // scroll position and does not rebuild the page.
        QCOMPARE(view->page(), page);
        QCOMPARE(bar->value(), 0);
        controller.show(SettingsTab::Apps);
        QCOMPARE(view->page(), page);
        QTRY_VERIFY(scrolledToApps());
    }

    void icons_data()
    {
        // "own" says whether the name leads to an icon of the application's own. The "@" in a name
        // stands for the scratch folder, whose path is known only once the test runs.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("theme name") << "brindlark-test-app" << true;
        QTest::newRow("theme name with a suffix") << "brindlark-test-app.png" << true;
        QTest::newRow("theme name not installed") << "brindlark-no-such-icon" << false;
        QTest::newRow("pixmaps folder") << "brindlark-legacy" << true;
        QTest::newRow("absolute path") << "@/pictures/app.png" << true;
        QTest::newRow("absolute path missing") << "@/pictures/missing.png" << false;
        // The file exists but holds no image, so finding a file is not enough: it must also be
        // readable as a picture.
        QTest::newRow("absolute path not a picture") << "@/pictures/broken.png" << false;
        // A name with a folder in it counts as a path only when it is absolute. This relative one
        // must find nothing, although the scratch folder does have a pictures/app.png.
        QTest::newRow("a path that is not absolute") << "../pictures/app" << false;
    }

    void icons()
    {
        QFETCH(QString, name);
        QTemporaryDir scratch;
        writeImage(scratch.filePath(QStringLiteral("icons/hicolor/48x48/apps/brindlark-test-app.png")), Qt::red);
        // Qt recognises a theme by its index.theme and looks only in the folders listed there.
        // Without this file the red image would never be found by its name.
        QFile index(scratch.filePath(QStringLiteral("icons/hicolor/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        // This image lies outside the theme, in the pixmaps folder under the data home, so it can
        // be found only through XDG_DATA_HOME.
        writeImage(scratch.filePath(QStringLiteral("data/pixmaps/brindlark-legacy.xpm")), Qt::blue);
        writeImage(scratch.filePath(QStringLiteral("pictures/app.png")), Qt::green);
        QFile broken(scratch.filePath(QStringLiteral("pictures/broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture at all");
        broken.close();

        // Theme paths, theme name and environment belong to the whole process. They are saved here
        // and put back at the end, so that one row's scratch folder does not carry over into the
        // next.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QIcon::setThemeSearchPaths({scratch.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));

        name.replace(QLatin1Char('@'), scratch.path());
        const std::optional<QIcon> icon = AppIcon::find(name);
        QTEST(icon.has_value(), "own");
        // A QIcon can exist without being able to draw anything, so a pixmap is requested to prove
        // that the picture really loads.
        if (icon)
            QVERIFY(!icon->pixmap(32).isNull());
        // Without one of its own an application shows the symbol.
        QVERIFY(!AppIcon::forName(name).pixmap(16).isNull());

        // Restored only after the pixmaps have been drawn, because a theme icon may load its image
        // as late as the first request for one.
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
        qputenv("XDG_DATA_HOME", dataHome);
    }
};

// The tests need a QApplication for their widgets, and this macro creates it in the main() it
// generates.
QTEST_MAIN(TestAppsTab)
#include "tst_appstab.moc"
