/*
 * Runs CopyRoute against fakes of the clipboard, accessibility, keyboard and active window, with
 * no display and no real waiting. Apart from the shortcut table, the tests build a Rig, change
 * what the application shows, holds or copies, and run the route on it. A key or menu press only
 * schedules the application's copy; it lands when the route sleeps, because that sleep advances
 * the fake clock. The tests then compare the text given with the keys typed, items pressed,
 * clipboard reads and final contents, since the right text got by the wrong route is a failure
 * too.
 */
#include "FakeAccessibility.h"
#include "FakeClock.h"
#include "FakeFrontmostApp.h"
#include "FakeKeySender.h"
#include "FakePasteboard.h"
#include "FakeTimerSource.h"
#include "capture/ClipboardWatcher.h"
#include "capture/CopyRoute.h"

#include <QTest>

namespace {

const QString plain = QStringLiteral("text/plain");
const QString custom = QStringLiteral("application/x-brindlark-test");
constexpr qint64 appPid = 42;
constexpr qint64 otherPid = 77;

// The application under the route: it holds its selection ("selected words", made
// before the user's last press) and copies it some time after it is asked to, or never.
struct Rig
{
    // Members are initialised in the order declared, and later ones are built from earlier ones:
    // own from pasteboard and clock, mainThread from mainContext, route from nearly all of them.
    // Moving one below its user could hand a constructor an object that does not exist yet.
    FakeClock clock;
    FakeAccessibility ax;
    FakePasteboard pasteboard;
    OwnClipboard own{pasteboard, clock};
    FakeKeySender keys;
    FakeFrontmostApp frontmost;
    QObject mainContext;
    MainThreadCall mainThread{&mainContext};
    // The route's waits come to sleep() below instead of blocking, so a deadline passes at once in
    // real time and a pending copy can arrive between two polls.
    CopyRoute route{{ax, pasteboard, own, keys, frontmost}, mainThread, [this](int ms) { sleep(ms); }};

    // Empty means the application never copies: the request is still recorded, but sleep()
    // delivers nothing.
    std::optional<Pasteboard::Snapshot> appCopies = Pasteboard::Snapshot{{plain, "selected words"}};
    qint64 copyDelayMs = 30;
    // Set while a requested copy is outstanding, as a time on the fake clock.
    std::optional<qint64> copyDueAt;

    Rig()
    {
        ax.add({{"app"}, {"field", "app"}});
        ax.applications.insert(appPid, "app");
        // The ordinary case: accessibility answers and a plain field has the focus. Tests take
        // away or mark these entries to get the other cases.
        ax.focused.insert("app", "field");
        frontmost.info = FrontmostApp::Info{appPid, "org.example.Editor", "Editor", "Editor", false};
        // Typing Control+C and pressing a menu item both schedule the same copy, so the text alone
        // does not tell which was used; copiesSent and pressed do.
        keys.onCopy = [this] { copyDueAt = clock.monotonicMs() + copyDelayMs; };
        ax.onPress = [this](const QString &) { copyDueAt = clock.monotonicMs() + copyDelayMs; };
        // The size is given because the data begins with a zero byte, where a plain C string would
        // end. The binary format shows that a restore keeps more than text.
        pasteboard.copy({{plain, "user's clipboard"}, {custom, QByteArray("\x00\x01\xff", 3)}});
        pasteboard.select(QStringLiteral("selected words"), appPid);
        // Set after select(), since a selection counts as just made straight after that call (see
        // selectionJustMadeNeedsNoKeys). With the flag set the route has to ask the application
        // for a copy.
        pasteboard.pressedSinceSelection = true;
    }

    void sleep(int ms)
    {
        // Time moves first, then the copy is checked. With a request at 0 and a delay of 30,
        // sleeps of 20 ms deliver nothing at 20 and the copy at 40.
        clock.advance(ms);
        if (copyDueAt && clock.monotonicMs() >= *copyDueAt && appCopies) {
            // Cleared so that one request gives one copy; otherwise each later sleep would copy
            // again and raise the change count.
            copyDueAt.reset();
            pasteboard.copy(*appCopies, appPid);
        }
    }

    // Keeps the kind of result, for tests that must tell NoSelection from other ways of giving no
    // text; run() turns all of those into an empty optional.
    CopyRoute::Result result() { return route.run(ax.application(appPid), appPid); }
    // The text the route gave, if any.
    std::optional<QString> run()
    {
        const CopyRoute::Result given = result();
        return given.kind == CopyRoute::Result::Kind::Text ? std::optional<QString>(given.text) : std::nullopt;
    }

    // Adds a menu bar with these menus; each menu lists its items' shortcuts.
    void addMenus(const QList<QStringList> &menus)
    {
        ax.add({"bar", "app"});
        // The bar is registered under the application as well as added as an entry;
        // menuItemCache() later removes just this registration to make a search fail.
        ax.menuBars.insert("app", "bar");
        QStringList menuIds;
        for (int m = 0; m < menus.size(); ++m) {
            const QString menu = QStringLiteral("menu%1").arg(m);
            ax.add({menu, "bar"});
            menuIds << menu;
            QStringList items;
            for (int i = 0; i < menus.at(m).size(); ++i) {
                // Ids count from zero: "menu1/item2" is the third item of the second menu.
                // Expected values in the tests are written in this form.
                FakeAccessibility::Entry item{QStringLiteral("%1/item%2").arg(menu).arg(i), menu};
                item.shortcut = menus.at(m).at(i);
                ax.add(item);
                items << item.id;
            }
            // The child lists are filled in separately from the parent named in each entry, and
            // they keep the order of menus and items, which the search tests depend on.
            ax.children.insert(menu, items);
        }
        ax.children.insert("bar", menuIds);
    }
};

} // namespace

class TestCopyRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedCopyPutsEveryFormatBack_data()
    {
        QTest::addColumn<Pasteboard::Snapshot>("before");
        QTest::newRow("text and a binary format") << Pasteboard::Snapshot{{plain, "user's clipboard"}, {custom, QByteArray("\x00\x01\xff", 3)}};
        QTest::newRow("an empty clipboard") << Pasteboard::Snapshot{};
    }

    void typedCopyPutsEveryFormatBack()
    {
        QFETCH(Pasteboard::Snapshot, before);
        Rig rig;
        // Replaces the clipboard the Rig starts with, so the count is taken only after this.
        rig.pasteboard.copy(before);
        const qint64 countBefore = rig.pasteboard.changeCount();

        QCOMPARE(rig.run(), std::optional<QString>(QStringLiteral("selected words")));
        QCOMPARE(rig.keys.copiesSent, 1);
        QCOMPARE(rig.keys.modifierWaits, 1);
        // Compares whole snapshots: a lost binary format fails, and so does an empty clipboard
        // that comes back with the application's text in it.
        QCOMPARE(rig.pasteboard.contents, before);
        // Both the application's copy and the restore are the program's own changes.
        QCOMPARE(rig.pasteboard.changeCount(), countBefore + 2);
        // If the count was 5 before, the application's copy is 6 and the restore 7; both belong to
        // the program, while 8 would be somebody else's. The copy at 6 matters as much as the
        // restore, or a watcher would report it as the user's.
        QCOMPARE(rig.own.ownChangeCount(), countBefore + 2);
        QVERIFY(rig.own.isOwnChange(countBefore + 1));
        QVERIFY(!rig.own.isOwnChange(countBefore + 3));
    }

    void clipboardTroubles_data()
    {
        QTest::addColumn<bool>("concealedBefore");
        QTest::addColumn<std::optional<Pasteboard::Snapshot>>("appCopies");
        // Writes are the route's own restores. Copies placed with copy() are not counted, which is
        // why rows that restore nothing expect 0 although the Rig has already filled the
        // clipboard.
        QTest::addColumn<int>("expectedWrites");
        QTest::addColumn<int>("expectedKeys");

        QTest::newRow("concealed before: nothing typed, nothing touched")
            << true << std::optional(Pasteboard::Snapshot{{plain, "x"}}) << 0 << 0;
        QTest::newRow("concealed copy: not read, still put back")
            << false << std::optional(Pasteboard::Snapshot{{plain, "pw"}, {"org.nspasteboard.ConcealedType", ""}}) << 1 << 1;
        QTest::newRow("a copy without plain text: put back, nothing read")
            << false << std::optional(Pasteboard::Snapshot{{"image/png", "\x89PNG"}}) << 1 << 1;
        // The key was sent but the clipboard did not change, so there is nothing to undo and a
        // write would only add a change.
        QTest::newRow("the application never copies: nothing put back")
            << false << std::optional<Pasteboard::Snapshot>() << 0 << 1;
    }

    void clipboardTroubles()
    {
        QFETCH(bool, concealedBefore);
        QFETCH(std::optional<Pasteboard::Snapshot>, appCopies);
        QFETCH(int, expectedWrites);
        QFETCH(int, expectedKeys);
        Rig rig;
        if (concealedBefore)
            rig.pasteboard.copy({{plain, "hunter2"}, {"org.nspasteboard.ConcealedType", ""}});
        // Taken after the concealed copy is in place, so that in the first row it is the concealed
        // contents that must survive.
        const Pasteboard::Snapshot before = rig.pasteboard.contents;
        rig.appCopies = appCopies;

        QCOMPARE(rig.run(), std::optional<QString>());
        QCOMPARE(rig.pasteboard.writes, expectedWrites);
        QCOMPARE(rig.keys.copiesSent, expectedKeys);
        QCOMPARE(rig.pasteboard.contents, before);
    }

    void aLateCopyIsUndone_data()
    {
        // Milliseconds between the route giving up and the late copy. The rows at 900 and 1500 lie
        // on either side of the end of the grace period.
        QTest::addColumn<qint64>("lateBy");
        QTest::addColumn<std::optional<qint64>>("copiedBy");
        QTest::addColumn<bool>("undone");
        const std::optional<qint64> app = appPid;
        const std::optional<qint64> other = otherPid;
        QTest::newRow("the application, within the grace period") << qint64(900) << app << true;
        QTest::newRow("the application, after it") << qint64(1500) << app << false;
        // The user copies elsewhere in that second: the copy is theirs.
        QTest::newRow("another program, within the grace period") << qint64(300) << other << false;
        QTest::newRow("an owner that cannot be told") << qint64(300) << std::optional<qint64>() << false;
    }

    void aLateCopyIsUndone()
    {
        QFETCH(qint64, lateBy);
        QFETCH(std::optional<qint64>, copiedBy);
        QFETCH(bool, undone);
        Rig rig;
        // Shares the rig's clock, so advancing the timers also ages the grace period.
        FakeTimerSource timers(rig.clock);
        ClipboardWatcher watcher(rig.pasteboard, timers);
        // The watcher learns from this which changes to pass over; without it the late copy or its
        // undoing could be reported as something the user copied.
        watcher.isOwnChange = [&rig](qint64 count) { return rig.own.isOwnChange(count); };
        QStringList seen;
        watcher.onCopy = [&seen](const QString &text) { seen << text; };
        watcher.start();

        const Pasteboard::Snapshot before = rig.pasteboard.contents;
        // The key is sent and no copy comes, so the route gives up with a copy still expected. The
        // late one is then made by hand below.
        rig.appCopies.reset();
        QCOMPARE(rig.run(), std::optional<QString>());

        timers.advance(lateBy);
        rig.pasteboard.copyText(QStringLiteral("late"), copiedBy);
        const qint64 lateCount = rig.pasteboard.changeCount();
        QCOMPARE(rig.own.isOwnChange(lateCount), undone);
        const Pasteboard::Snapshot expected = undone ? before : Pasteboard::Snapshot{{plain, "late"}};
        // Checked before the timers advance again, so putting the clipboard back must not depend
        // on the watcher's next poll.
        QCOMPARE(rig.pasteboard.contents, expected);
        if (undone)
            QVERIFY(rig.own.isOwnChange(rig.pasteboard.changeCount()));
        // One full interval gives the watcher a poll after the copy: a copy that was undone must
        // stay unreported, one that was kept must be seen once.
        timers.advance(ClipboardWatcher::intervalMs);
        QCOMPARE(seen, undone ? QStringList() : QStringList{QStringLiteral("late")});
    }

    void theUsersCopyEndsTheGracePeriod()
    {
        Rig rig;
        rig.appCopies.reset();
        QCOMPARE(rig.run(), std::optional<QString>());
        rig.clock.advance(200);
        // Another program's copy ends the wait for the application's. The copy at 400 ms would by
        // itself still fall within the grace period, as the 900 ms row of aLateCopyIsUndone shows.
        rig.pasteboard.copyText(QStringLiteral("the user's new copy"), otherPid);
        // The application's copy lands after it: the user's copy is not put back over
        // with what was there before the read.
        rig.clock.advance(200);
        rig.pasteboard.copyText(QStringLiteral("late"), appPid);
        QCOMPARE(rig.pasteboard.contents, (Pasteboard::Snapshot{{plain, "late"}}));
        QCOMPARE(rig.pasteboard.writes, 0);
        QVERIFY(!rig.own.isOwnChange(rig.pasteboard.changeCount()));
    }

    void aSilentOwnerEndsTheRouteBeforeAnyKey_data()
    {
        QTest::addColumn<bool>("menuItem");
        QTest::newRow("Control+C would be typed") << false;
        QTest::newRow("the Copy item would be pressed") << true;
    }

    void aSilentOwnerEndsTheRouteBeforeAnyKey()
    {
        QFETCH(bool, menuItem);
        Rig rig;
        if (menuItem)
            rig.addMenus({{}, {"<Control>c"}});
        // The clipboard's owner does not answer, so its contents cannot be saved and could not be
        // put back after a copy.
        rig.pasteboard.ownerSilent = true;
        const Pasteboard::Snapshot before = rig.pasteboard.contents;
        const qint64 count = rig.pasteboard.changeCount();

        QCOMPARE(rig.run(), std::optional<QString>());
        // The one read is the attempt to save the clipboard. It comes before the wait for the
        // modifiers and before any key or press, so failing here leaves everything as it was.
        QCOMPARE(rig.pasteboard.clipboardReads, 1);
        QCOMPARE(rig.keys.copiesSent, 0);
        QCOMPARE(rig.keys.modifierWaits, 0);
        QVERIFY(rig.ax.pressed.isEmpty());
        QCOMPARE(rig.pasteboard.changeCount(), count);
        QCOMPARE(rig.pasteboard.contents, before);
        // Nothing is expected: a copy the user makes next is theirs.
        rig.pasteboard.copyText(QStringLiteral("next"), appPid);
        QVERIFY(!rig.own.isOwnChange(rig.pasteboard.changeCount()));
    }

    void ownWritesDuringTheGracePeriodStay()
    {
        Rig rig;
        rig.appCopies.reset();
        QCOMPARE(rig.run(), std::optional<QString>());
        // The user presses an answer's Copy button right after: that is kept.
        rig.own.setText(QStringLiteral("an answer"));
        QCOMPARE(rig.pasteboard.contents, (Pasteboard::Snapshot{{plain, "an answer"}}));
    }

    void selectionJustMadeNeedsNoKeys()
    {
        Rig rig;
        // Selecting again without setting pressedSinceSelection makes this selection fresh. It
        // differs from the text the application would copy, so the result shows which source was
        // used.
        rig.pasteboard.select(QStringLiteral("from the selection"), appPid);
        const qint64 count = rig.pasteboard.changeCount();
        QCOMPARE(rig.run(), std::optional<QString>(QStringLiteral("from the selection")));
        QCOMPARE(rig.keys.copiesSent, 0);
        QCOMPARE(rig.pasteboard.changeCount(), count);
    }

    void whenTheSelectionJustMadeIsTaken_data()
    {
        // The test body matches these strings. "focused" has no branch there and means the Rig as
        // built; a misspelt scene would silently do the same.
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("justMade");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<int>("copiesSent");
        // Tells a read for the text from a read for checking. With widgets shown, a fresh
        // selection costs 1 read and no key; an old one costs 1 key and then 1 read to check the
        // copy. Bare frames cost a key and no read.
        QTest::addColumn<int>("selectionReads");

        const std::optional<QString> words = QStringLiteral("primary words");
        const std::optional<QString> nothing;
        QTest::newRow("accessibility knows the focused element: the selection just made")
            << "focused" << true << words << 0 << 1;
        QTest::newRow("a focused password field: nothing by any route") << "password" << true << nothing << 0 << 0;
        QTest::newRow("no focused element among widgets it shows (gvim): the selection just made")
            << "unfocused, widgets shown" << true << words << 0 << 1;
        QTest::newRow("no focused element, bare frames (Chromium before its tree): the application's own copy only")
            << "unfocused, bare frames" << true << words << 1 << 0;
        QTest::newRow("an application without accessibility: its own copy only")
            << "inaccessible" << true << words << 1 << 0;
        QTest::newRow("a terminal without accessibility: the selection just made")
            << "terminal window" << true << words << 0 << 1;
        QTest::newRow("a terminal by its accessibility role: the selection just made")
            << "terminal role" << true << words << 0 << 1;
        QTest::newRow("a terminal with no selection just made: no key") << "terminal window" << false << nothing << 0 << 0;
        QTest::newRow("widgets shown, no selection just made: the application's own copy")
            << "unfocused, widgets shown" << false << words << 1 << 1;
    }

    // The selection just made holds a selected password as well (Chromium puts it
    // there): it is taken only where no password field can be behind it. There too a
    // copy is checked against the selection the application holds, read after it;
    // elsewhere that selection is not read at all.
    void whenTheSelectionJustMadeIsTaken()
    {
        QFETCH(QString, scene);
        QFETCH(bool, justMade);
        QFETCH(std::optional<QString>, expected);
        QFETCH(int, copiesSent);
        QFETCH(int, selectionReads);
        Rig rig;
        rig.pasteboard.select(QStringLiteral("primary words"), appPid);
        // The flag is the reverse of the column: a press since the selection means that it is no
        // longer just made.
        rig.pasteboard.pressedSinceSelection = !justMade;
        // The same words as the selection, so a copy passes the check against it. Which route gave
        // them shows only in the counts.
        rig.appCopies = Pasteboard::Snapshot{{plain, "primary words"}};
        if (scene == QLatin1String("password"))
            rig.ax.entry("field").password = true;
        else if (scene.startsWith(QLatin1String("unfocused")))
            rig.ax.focused.clear();
        else if (scene == QLatin1String("inaccessible"))
            rig.ax.applications.clear();
        else if (scene == QLatin1String("terminal window")) {
            // Nothing is known through accessibility here; the active window alone marks the
            // terminal.
            rig.ax.applications.clear();
            rig.frontmost.info->isTerminal = true;
        } else if (scene == QLatin1String("terminal role"))
            rig.ax.entry("field").terminal = true;
        // A separate test, because the branch for "unfocused" above has already matched and
        // cleared the focus for both of its scenes.
        if (scene == QLatin1String("unfocused, widgets shown"))
            rig.ax.showingWidgets << "app";
        const Pasteboard::Snapshot before = rig.pasteboard.contents;

        QCOMPARE(rig.run(), expected);
        QCOMPARE(rig.keys.copiesSent, copiesSent);
        QVERIFY(rig.ax.pressed.isEmpty());
        QCOMPARE(rig.pasteboard.contents, before);
        QCOMPARE(rig.pasteboard.selectionReads, selectionReads);
    }

    void theSelectionJustMadeComesFromItsOwnerOnly_data()
    {
        QTest::addColumn<std::optional<qint64>>("owner");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("takenWhileRead");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<int>("copiesSent");
        // Shows when the owner was checked: 0 means refused before reading, 1 read once, whether
        // used or thrown away, 2 read again after the application retook the selection.
        QTest::addColumn<int>("selectionReads");

        const std::optional<qint64> app = appPid;
        const std::optional<qint64> other = otherPid;
        const std::optional<QString> primary = QStringLiteral("primary words");
        const std::optional<QString> nothing;
        QTest::newRow("made by the application read: taken") << app << false << false << primary << 0 << 1;
        QTest::newRow("made by another application: the application read has nothing selected, no key")
            << other << false << false << nothing << 0 << 0;
        QTest::newRow("an owner whose process cannot be told: nothing, no key")
            << std::optional<qint64>() << false << false << nothing << 0 << 0;
        QTest::newRow("a terminal's own selection: taken") << app << true << false << primary << 0 << 1;
        QTest::newRow("a terminal, the selection made elsewhere: nothing, no key")
            << other << true << false << nothing << 0 << 0;
        QTest::newRow("taken by another program while it was read: not used, no key")
            << app << false << true << nothing << 0 << 1;
        QTest::newRow("taken again by the application itself while it was read: read again")
            << app << false << true << primary << 0 << 2;
    }

    // Whatever is selected anywhere lands in the selection just made, a password in
    // one application before a switch by keyboard to another too: it is the read
    // application's only when that application owns it, before and after the read.
    void theSelectionJustMadeComesFromItsOwnerOnly()
    {
        QFETCH(std::optional<qint64>, owner);
        QFETCH(bool, terminal);
        QFETCH(bool, takenWhileRead);
        QFETCH(std::optional<QString>, expected);
        QFETCH(int, copiesSent);
        QFETCH(int, selectionReads);
        Rig rig;
        // The flag for a later press is left alone after this, so the selection is fresh in every
        // row and only its owner decides.
        rig.pasteboard.select(QStringLiteral("primary words"), owner);
        rig.frontmost.info->isTerminal = terminal;
        // Once: the application takes it again with the same words, or another program takes it.
        const bool itself = QByteArray(QTest::currentDataTag()).contains("itself");
        bool taken = false;
        if (takenWhileRead) {
            rig.pasteboard.onSelectionRead = [&rig, &taken, itself] {
                // The hook runs at each read, and the guard lets it act on the first one only.
                // Otherwise the second read would be disturbed as well and the row that expects
                // exactly 2 could not settle.
                if (std::exchange(taken, true))
                    return;
                if (itself)
                    rig.pasteboard.select(QStringLiteral("primary words"), appPid);
                else
                    rig.pasteboard.select(QStringLiteral("Zq9-Haddock-77"), otherPid);
            };
        }
        const Pasteboard::Snapshot before = rig.pasteboard.contents;

        QCOMPARE(rig.run(), expected);
        QCOMPARE(rig.keys.copiesSent, copiesSent);
        QCOMPARE(rig.pasteboard.selectionReads, selectionReads);
        QCOMPARE(rig.pasteboard.contents, before);
    }

    void aSelectionMadeInAPasswordFieldIsNeverRead_data()
    {
        QTest::addColumn<bool>("menuItem");
        QTest::newRow("Control+C would be typed") << false;
        QTest::newRow("the Copy item would be pressed") << true;
    }

    // A GTK entry puts its mask in the selection when all of it is selected; Tab then
    // moves the focus to a button of the same window. What the application showed
    // when it took the selection is what counts, until the selection is taken again.
    void aSelectionMadeInAPasswordFieldIsNeverRead()
    {
        QFETCH(bool, menuItem);
        Rig rig;
        if (menuItem)
            rig.addMenus({{}, {"<Control>c"}});
        FakeAccessibility::Entry field{"pw", "app"};
        field.password = true;
        rig.ax.add({field, {"button", "app"}, {"view", "app"}});
        rig.ax.focused.insert("app", "pw");
        rig.pasteboard.select(QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), appPid);
        // Called while the password field still has the focus, since what is focused at this
        // moment is what the route remembers. After the move to the button below, the field could
        // no longer be recognised.
        rig.route.noteSelectionChange();
        rig.ax.focused.insert("app", "button");
        const Pasteboard::Snapshot before = rig.pasteboard.contents;

        QCOMPARE(rig.run(), std::optional<QString>());
        QCOMPARE(rig.pasteboard.selectionReads, 0);
        QCOMPARE(rig.keys.copiesSent, 0);
        QVERIFY(rig.ax.pressed.isEmpty());
        QCOMPARE(rig.pasteboard.contents, before);
        // Run twice: the first refusal must not use up what was remembered about the selection.
        QCOMPARE(rig.run(), std::optional<QString>());

        // Selected again, in the text view: read as before.
        rig.ax.focused.insert("app", "view");
        rig.pasteboard.select(QStringLiteral("view words"), appPid);
        // The new selection is noted with the text view focused, which replaces the memory of the
        // password field.
        rig.route.noteSelectionChange();
        QCOMPARE(rig.run(), std::optional<QString>(QStringLiteral("view words")));
    }

    // Another application's password selection is no route here: the application
    // read has nothing selected, and nothing is copied from it.
    void anotherApplicationsPasswordSelectionIsNoneOfThisOnes()
    {
        Rig rig;
        rig.addMenus({{}, {"<Control>c"}});
        FakeAccessibility::Entry field{"otherpw", "other"};
        field.password = true;
        rig.ax.add({{"other"}, field});
        rig.ax.applications.insert(otherPid, "other");
        rig.ax.focused.insert("other", "otherpw");
        rig.pasteboard.select(QStringLiteral("Zq9-Haddock-77"), otherPid);
        // Noted while the other application's password field is focused there; the application
        // being read still has its ordinary field.
        rig.route.noteSelectionChange();
        // The kind is checked, not just the missing text: the route must say that nothing is
        // selected rather than that it could not tell.
        QCOMPARE(int(rig.result().kind), int(CopyRoute::Result::Kind::NoSelection));
        QCOMPARE(rig.pasteboard.selectionReads, 0);
        // Ownership is settled before the clipboard is saved, so the user's clipboard is not even
        // asked for.
        QCOMPARE(rig.pasteboard.clipboardReads, 0);
        QCOMPARE(rig.keys.copiesSent, 0);
        QVERIFY(rig.ax.pressed.isEmpty());
    }

    void whatTheApplicationShowsOfItsSelection_data()
    {
        QTest::addColumn<QString>("owner"); // "app", "other", "none"
        QTest::addColumn<QString>("held");  // the selection the application holds
        QTest::addColumn<QString>("copies");
        QTest::addColumn<bool>("menuItem");
        QTest::addColumn<bool>("itemEnabled");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("copiesMade"); // typed or pressed
        QTest::addColumn<int>("clipboardReads");

        const int text = int(CopyRoute::Result::Kind::Text);
        const int none = int(CopyRoute::Result::Kind::NoSelection);
        // Begins with "Glaciers ", the very text held in one row below, so a copy that merely
        // starts with the selection must still be refused.
        const QString line = QStringLiteral("Glaciers move slowly downhill under their own enormous weight.");
        // Each case runs with Control+C and with a Copy item, because the checks have to hold for
        // both ways of asking.
        for (const bool item : {false, true}) {
            const char *how = item ? "the Copy item" : "Control+C";
            QTest::addRow("%s: another application owns the selection", how)
                << "other" << "Glaciers" << line << item << true << none << 0 << 0;
            QTest::addRow("%s: nobody owns the selection", how) << "none" << "" << line << item << true << none << 0 << 0;
            QTest::addRow("%s: the application copies its current line, not the selection it still holds", how)
                << "app" << "Glaciers " << line << item << true << none << 1 << 1;
            QTest::addRow("%s: the copy is the selection, line breaks aside", how)
                << "app" << "Glaciers move\nslowly" << "Glaciers move\r\nslowly\n" << item << true << text << 1 << 1;
        }
        // No read, no press and no key: a disabled item ends the route and does not make it fall
        // back to Control+C.
        QTest::newRow("a Copy item that cannot be chosen")
            << "app" << "Glaciers" << line << true << false << none << 0 << 0;
    }

    // On X11 an application that selects text takes the selection: one that shows no
    // selection there gets no key and no press, and a copy that is not its selection
    // (Kate copies the current line when nothing is selected) is no selection either.
    void whatTheApplicationShowsOfItsSelection()
    {
        QFETCH(QString, owner);
        QFETCH(QString, held);
        QFETCH(QString, copies);
        QFETCH(bool, menuItem);
        QFETCH(bool, itemEnabled);
        QFETCH(int, kind);
        QFETCH(int, copiesMade);
        QFETCH(int, clipboardReads);
        Rig rig;
        if (menuItem) {
            rig.addMenus({{}, {"<Control>c"}});
            rig.ax.entry("menu1/item0").enabled = itemEnabled;
        }
        const std::optional<qint64> ownerPid =
            owner == QLatin1String("app") ? std::optional<qint64>(appPid)
                                          : owner == QLatin1String("other") ? std::optional<qint64>(otherPid) : std::nullopt;
        // Empty text becomes no selection at all, not a selection of empty text. The press is set
        // afterwards, so that the selection is not fresh and the route has to consider a copy.
        rig.pasteboard.select(held.isEmpty() ? std::nullopt : std::optional<QString>(held), ownerPid);
        rig.pasteboard.pressedSinceSelection = true;
        rig.appCopies = Pasteboard::Snapshot{{plain, copies.toUtf8()}};
        const Pasteboard::Snapshot before = rig.pasteboard.contents;

        const CopyRoute::Result result = rig.result();
        QCOMPARE(int(result.kind), kind);
        // The text is the copy exactly as made: with "move\nslowly" selected and
        // "move\r\nslowly\n" copied, the carriage return and last line break stay in the result.
        // Line breaks are ignored only for the comparison.
        QCOMPARE(result.text, kind == int(CopyRoute::Result::Kind::Text) ? copies : QString());
        QCOMPARE(rig.keys.copiesSent + rig.ax.pressed.size(), copiesMade);
        QCOMPARE(rig.pasteboard.clipboardReads, clipboardReads);
        QCOMPARE(rig.pasteboard.contents, before);
    }

    void noKeysWhereTheyWouldDoHarm_data()
    {
        QTest::addColumn<bool>("terminalRole");
        QTest::addColumn<bool>("terminalWindow");
        QTest::addColumn<qint64>("frontPid");
        QTest::addColumn<bool>("modifiersUp");
        QTest::addColumn<bool>("typed");
        // Clipboard reads, which show how far the route came before it stopped.
        QTest::addColumn<int>("snapshots");

        QTest::newRow("an ordinary application") << false << false << appPid << true << true << 1;
        // Where no key will be sent, the user's clipboard is not even read.
        QTest::newRow("a terminal by its accessibility role") << true << false << appPid << true << false << 0;
        QTest::newRow("a terminal by its window") << false << true << appPid << true << false << 0;
        // The route is asked to read process 42 while 7 is in front, so a key would reach the
        // wrong program.
        QTest::newRow("another application became active") << false << false << qint64(7) << true << false << 0;
        // One read but no key: the clipboard is saved before the wait for the modifiers, and a
        // wait that fails leaves nothing to restore.
        QTest::newRow("the hot key's modifiers are still held") << false << false << appPid << false << false << 1;
    }

    void noKeysWhereTheyWouldDoHarm()
    {
        QFETCH(bool, terminalRole);
        QFETCH(bool, terminalWindow);
        QFETCH(qint64, frontPid);
        QFETCH(bool, modifiersUp);
        QFETCH(bool, typed);
        QFETCH(int, snapshots);
        Rig rig;
        rig.ax.entry("field").terminal = terminalRole;
        rig.frontmost.info->isTerminal = terminalWindow;
        rig.frontmost.info->pid = frontPid;
        rig.keys.modifiersReleased = modifiersUp;
        const Pasteboard::Snapshot before = rig.pasteboard.contents;

        QCOMPARE(rig.run().has_value(), typed);
        QCOMPARE(rig.keys.copiesSent, typed ? 1 : 0);
        QCOMPARE(rig.pasteboard.clipboardReads, snapshots);
        QCOMPARE(rig.pasteboard.contents, before);
    }

    void menuSearch_data()
    {
        QTest::addColumn<QList<QStringList>>("menus");
        QTest::addColumn<QString>("pressed"); // empty: Control+C typed instead

        const QStringList edit{"<Control>z", "<Control>x", "<Control>c", "<Control>v"};
        // Both menus hold a Copy item, so the id pressed proves the order: index 2 of the second
        // menu wins over index 0 of the first.
        QTest::newRow("the Edit menu, second, is searched first")
            << QList<QStringList>{{"<Control>c"}, edit} << QStringLiteral("menu1/item2");
        QTest::newRow("a Copy item in the first menu")
            << QList<QStringList>{{"<Control>c"}, {"<Control>v"}} << QStringLiteral("menu0/item0");
        // Three parts separated by semicolons; the shortcut that counts is the last one, after the
        // mnemonic and the menu path.
        QTest::newRow("GTK's description with mnemonic and path")
            << QList<QStringList>{{}, {"c;<Alt>e:c;<Primary>c"}} << QStringLiteral("menu1/item0");
        QTest::newRow("Control+Shift+C is not Copy")
            << QList<QStringList>{{}, {"<Control><Shift>c"}} << QString();
        // Eight menus are searched. Here the item would be "menu8/item0", one past the limit, so
        // Control+C is typed; in the next row "menu7/item0" is the last that can be found.
        QTest::newRow("Copy in the ninth menu is not found")
            << QList<QStringList>{{}, {}, {}, {}, {}, {}, {}, {}, {"<Control>c"}} << QString();
        QTest::newRow("Copy in the eighth menu is found")
            << QList<QStringList>{{}, {}, {}, {}, {}, {}, {}, {"<Control>c"}} << QStringLiteral("menu7/item0");
    }

    void menuSearch()
    {
        QFETCH(QList<QStringList>, menus);
        QFETCH(QString, pressed);
        Rig rig;
        rig.addMenus(menus);
        // The same text is expected in every row, because a search that finds nothing falls back
        // to the key.
        QCOMPARE(rig.run(), std::optional<QString>(QStringLiteral("selected words")));
        QCOMPARE(rig.ax.pressed, pressed.isEmpty() ? QStringList() : QStringList{pressed});
        QCOMPARE(rig.keys.copiesSent, pressed.isEmpty() ? 1 : 0);
    }

    void menuItemCache()
    {
        Rig rig;
        rig.addMenus({{}, {"<Control>c"}});
        QVERIFY(rig.run());
        // The item is remembered: found again without the menu bar.
        rig.ax.menuBars.clear();
        QVERIFY(rig.run());
        QCOMPARE(rig.ax.pressed, (QStringList{"menu1/item0", "menu1/item0"}));

        // Disabled (nothing selected): no copy, no change.
        rig.ax.entry("menu1/item0").enabled = false;
        // Taken after two successful runs, each of which changed the clipboard; only the disabled
        // run is measured.
        const qint64 count = rig.pasteboard.changeCount();
        QCOMPARE(rig.run(), std::optional<QString>());
        QCOMPARE(rig.pasteboard.changeCount(), count);
        QCOMPARE(rig.keys.copiesSent, 0);

        // The item stopped answering (its application quit): forgotten, searched again.
        rig.ax.entry("menu1/item0").enabled = std::nullopt;
        QVERIFY(rig.run());
        QCOMPARE(rig.keys.copiesSent, 1);
    }

    void copyShortcuts_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("copy");
        QTest::newRow("GTK accelerator") << "<Control>c" << true;
        QTest::newRow("GTK primary") << "<Primary>c" << true;
        QTest::newRow("upper-case key") << "<Control>C" << true;
        QTest::newRow("Qt text") << "Ctrl+C" << true;
        QTest::newRow("GTK item description") << "c;<Alt>e:c;<Control>c" << true;
        QTest::newRow("with Shift") << "<Control><Shift>c" << false;
        QTest::newRow("Qt text with Shift") << "Ctrl+Shift+C" << false;
        QTest::newRow("Alt") << "<Alt>c" << false;
        // A bare key without Control is no shortcut for Copy, so a mnemonic must not match by its
        // letter alone.
        QTest::newRow("mnemonic only") << "c" << false;
        QTest::newRow("another key") << "<Control>v" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void copyShortcuts()
    {
        QFETCH(QString, description);
        QFETCH(bool, copy);
        QCOMPARE(CopyRoute::isCopyShortcut(description), copy);
    }
};

// No GUI application is created, so these tests need no display; the fakes stand in for all that
// would use one.
QTEST_GUILESS_MAIN(TestCopyRoute)
#include "tst_copyroute.moc"
