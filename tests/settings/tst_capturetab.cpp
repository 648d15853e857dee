// The Reading page: which groups, rows and hints show for each trigger and whether
// answers show here; and a change made elsewhere reaching the open window.
#include "PageRows.h"
#include "SettingsRig.h"

#include "core/KeyNames.h"
#include "settings/AnswersTab.h"
#include "settings/CaptureTab.h"
#include "settings/Row.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/Switch.h"

#include <QComboBox>
#include <QLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

// Checks CaptureTab from both ends: values set on an AppModel are read back from the page's rows,
// hints and pickers, and the page's controls are operated and the model read. Tests that own a
// bare page call refresh() themselves after the model changes. The last two open the page in a
// SettingsWindowController, where a change has to arrive through the event loop. Every test with a
// model builds its own SettingsRig, so no state carries over between tests or data rows.
class TestCaptureTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows column is compared as a whole list, so the order on the page counts as well as
    // which rows are there.
    void rowsFollowTriggerAndShowOnMac_data()
    {
        QTest::addColumn<bool>("showOnMac");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("hint");
        const QString send = QStringLiteral("Send a selection");
        const QString key = QStringLiteral("Send key");
        const QString copy = QStringLiteral("Also answer what I copy");
        const QString chat = QStringLiteral("Start a new chat for every selection");
        const QString smallest = QStringLiteral("Smallest selection");
        const QString wait = QStringLiteral("Wait before sending");
        const QString skip = QStringLiteral("Skip text boxes and editors");
        const QString now = QStringLiteral("Every selection is sent as soon as you make it.");
        const QString confirm = QStringLiteral("A small Send button appears beside your selection. Click it, or press "
                                               "the send key, to send. Ignore it and nothing is sent.");
        const QString onKey = QStringLiteral("Nothing is sent until you press the send key.");
        // The wait row belongs to the immediate trigger alone. "confirm" drops it but keeps the
        // size and editor filters, and "key" drops those too, which leaves send, key, copy and
        // chat.
        QTest::newRow("here, right away") << true << "immediately" << QStringList{send, key, copy, chat, smallest, wait, skip} << now;
        QTest::newRow("here, confirm") << true << "confirm" << QStringList{send, key, copy, chat, smallest, skip} << confirm;
        QTest::newRow("here, key") << true << "key" << QStringList{send, key, copy, chat} << onKey;
        QTest::newRow("companions, right away") << false << "immediately" << QStringList{send, key, copy, chat, smallest, wait, skip} << now;
        // With answers not shown here, "confirm" gives the same three rows and the same hint as
        // "key". The row for copies goes too, although it stays for "immediately".
        QTest::newRow("companions, confirm counts as key") << false << "confirm" << QStringList{send, key, chat} << onKey;
        QTest::newRow("companions, key") << false << "key" << QStringList{send, key, chat} << onKey;
    }

    void rowsFollowTriggerAndShowOnMac()
    {
        QFETCH(bool, showOnMac);
        QFETCH(QString, trigger);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setShowOnMac(showOnMac);
        // The result is dereferenced unchecked, so the trigger column may hold only names that
        // SendTrigger knows.
        model.setSendTrigger(*SendTrigger::fromRawValue(trigger));
        // Both settings are made before the page exists, so this checks what the constructor lays
        // out, with no refresh() to help it.
        CaptureTab page(model);
        QTEST(shownRows(&page), "rows");
        // The hint is optional, and value() throws on an empty one, so a row that lost its hint
        // fails here instead of comparing as an empty text.
        QTEST(rowNamed(&page, QStringLiteral("Send a selection"))->hint().value(), "hint");
        // The picker shows the stored trigger, not the one in force.
        QCOMPARE(findNamed<QComboBox>(&page, QStringLiteral("Send a selection"))->currentData().toString(), trigger);
    }

    // Checks that key names in hints and pickers are written as on a desktop keyboard, and that
    // the chat hint has a different text for each position of its switch.
    void hintsInDesktopNotation()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        CaptureTab page(model);
        QCOMPARE(rowNamed(&page, QStringLiteral("Also answer what I copy"))->hint().value(),
                 QStringLiteral("Anything you copy with Ctrl+C is answered too."));
        // All titles are collected and compared as one list, so an added, missing or reordered
        // choice fails, not just a misspelt one.
        auto *sendKey = findNamed<QComboBox>(&page, QStringLiteral("Send key"));
        QStringList titles;
        for (int i = 0; i < sendKey->count(); ++i)
            titles << sendKey->itemText(i);
        QCOMPARE(titles, (QStringList{"Ctrl+Alt+G", "Ctrl+Alt+G or double-tap Alt", "Ctrl+Alt+G or double-tap Super",
                                      "Ctrl+Alt+G or double-tap Ctrl"}));

        // The same Row is read before and after refresh(), so the page has to update its rows in
        // place; rebuilding them would leave this pointer dangling.
        Row *chat = rowNamed(&page, QStringLiteral("Start a new chat for every selection"));
        QVERIFY(chat->hint()->startsWith(QLatin1String("Each selection gets a chat of its own.")));
        // The switch starts on, so one click turns it off. The model has the new value at once;
        // the hint is read only after the refresh() below.
        qobject_cast<Switch *>(chat->control())->click();
        QVERIFY(!model.chatPerSelection());
        page.refresh();
        QVERIFY(chat->hint()->contains(QLatin1String("Ctrl+Alt+N starts a new one")));
        QVERIFY(chat->hint()->contains(QLatin1String("after 15 answers.")));
    }

    // Modifier signs become words joined by a plus, also to the key after them: "⌃⌥G" gives
    // "Ctrl+Alt+G". A modifier with nothing after it gets no plus, as in "double-tap Alt". Arrow
    // signs and the surrounding text stay as they are.
    void keyNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chord") << "⌃⌥G" << "Ctrl+Alt+G";
        QTest::newRow("double tap") << "double-tap ⌥" << "double-tap Alt";
        QTest::newRow("arrows") << "⌃⌥↑↓" << "Ctrl+Alt+↑↓";
        QTest::newRow("chord in a sentence") << "press ⌃⌥B, then" << "press Ctrl+Alt+B, then";
        QTest::newRow("plain") << "no keys" << "no keys";
    }

    void keyNames()
    {
        QFETCH(QString, text);
        QTEST(KeyNames::desktopText(text), "shown");
    }

    void pickersAndSwitchesWrite()
    {
        SettingsRig rig;
        // Stored before build(), so that the model starts out with the delay from the settings
        // text.
        rig.f.storeSettings(QStringLiteral("[General]\nsettleDelay=0.7\n"));
        AppModel &model = rig.f.build();
        // The wait row shows only under this trigger, and the rows for size and editors are absent
        // under "key", so the trigger is set before the page is made.
        model.setSendTrigger(SendTrigger::Immediately);
        CaptureTab page(model);
        auto *wait = findNamed<QComboBox>(&page, QStringLiteral("Wait before sending"));
        // A hand-edited delay is not offered: nothing chosen, the value kept.
        QCOMPARE(wait->currentIndex(), -1);
        // Refreshing a picker that has nothing chosen must not write an empty choice over the 0.7.
        page.refresh();
        QCOMPARE(model.settleDelay(), 0.7);
        const int half = wait->findData(0.5);
        wait->setCurrentIndex(half);
        // QComboBox emits activated only when a user picks an item, not on setCurrentIndex(), so
        // the test sends the signal itself to stand for the user's choice.
        Q_EMIT wait->activated(half);
        QCOMPARE(model.settleDelay(), 0.5);

        auto *minimum = findNamed<QComboBox>(&page, QStringLiteral("Smallest selection"));
        const int five = minimum->findData(QStringLiteral("fiveWords"));
        minimum->setCurrentIndex(five);
        Q_EMIT minimum->activated(five);
        QCOMPARE(model.minimumSelection().rawValue(), QStringLiteral("fiveWords"));

        // Each click flips its switch once, so these two checks also rely on both settings being
        // off at the start.
        qobject_cast<Switch *>(rowNamed(&page, QStringLiteral("Skip text boxes and editors"))->control())->click();
        QVERIFY(model.skipEditable());
        qobject_cast<Switch *>(rowNamed(&page, QStringLiteral("Also answer what I copy"))->control())->click();
        QVERIFY(model.sendCopies());
    }

    // A mode applied elsewhere reaches the open pages in one refresh and writes nothing back.
    void aChangeElsewhereUpdatesThePickersAndWritesNothing_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("reading") << "capture";
        QTest::newRow("answers") << "answers";
    }

    void aChangeElsewhereUpdatesThePickersAndWritesNothing()
    {
        QFETCH(QString, tab);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::fromRawValue(tab));
        SettingsView *view = controller.view();
        QTRY_VERIFY(view->isVisible());
        // Lets the work queued by opening the window finish, so that it is not counted as a
        // refresh caused by the preset below.
        QCoreApplication::processEvents();

        // A copy of the first preset with four values replaced. Trigger and chat are read back on
        // the Reading page, style and depth on the Answers page.
        Preset preset = model.presets().first();
        preset.values.sendTrigger = SendTrigger::Key;
        preset.values.style = *AnswerStyle::fromRawValue(QStringLiteral("expert"));
        preset.values.depth = QStringLiteral("deep");
        preset.values.chatPerSelection = false;
        const int before = view->refreshes();
        model.applyPreset(preset, false);
        // The spy starts after applyPreset(), so the signals sent during that call are not
        // counted. Whatever it catches was written while the pages were refreshing.
        QSignalSpy written(&model, &AppModel::changed);
        QTRY_COMPARE(view->refreshes(), before + 1);
        // Another turn of the event loop gives a second refresh or a late write the chance to
        // happen before both are ruled out.
        QCoreApplication::processEvents();
        QCOMPARE(view->refreshes(), before + 1);
        QCOMPARE(written.size(), 0);

        if (tab == QLatin1String("capture")) {
            QCOMPARE(findNamed<QComboBox>(view, QStringLiteral("Send a selection"))->currentData().toString(),
                     QStringLiteral("key"));
            QVERIFY(!qobject_cast<Switch *>(rowNamed(view, QStringLiteral("Start a new chat for every selection"))
                                                ->control())
                         ->isChecked());
        } else {
            QCOMPARE(findNamed<QComboBox>(view, QStringLiteral("Answer style"))->currentData().toString(),
                     QStringLiteral("expert"));
            QCOMPARE(view->findChild<SegmentedPicker *>()->value().value(), QVariant(QStringLiteral("deep")));
        }
    }

    // Modes applied one after another while Reading is open: one turn of the event
    // loop after each, the page shows that mode's values and nothing older, and the
    // scrolled page is as long as its groups, without a blank tail.
    void modesInTurnShowAfterOneTurn()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::Capture);
        SettingsView *view = controller.view();
        QTRY_VERIFY(view->isVisible());
        QCoreApplication::processEvents();

        // Two copies of one preset that differ in chat and trigger only, so each switch between
        // them has to change both controls.
        Preset shared = model.presets().first();
        shared.values.chatPerSelection = false;
        shared.values.sendTrigger = SendTrigger::Key;
        Preset own = model.presets().first();
        own.values.chatPerSelection = true;
        own.values.sendTrigger = SendTrigger::Immediately;
        // The widgets are looked up once, before the loop, so every round checks that the open
        // page updates the same widgets.
        Row *chat = rowNamed(view, QStringLiteral("Start a new chat for every selection"));
        auto *chatSwitch = qobject_cast<Switch *>(chat->control());
        auto *trigger = findNamed<QComboBox>(view, QStringLiteral("Send a selection"));
        QWidget *content = view->scrollArea()->widget();
        // Rounds 0 and 2 apply shared, 1 and 3 apply own. Each is thus applied twice, the second
        // time over the values the other one left.
        for (int round = 0; round < 4; ++round) {
            const Preset &mode = round % 2 ? own : shared;
            model.applyPreset(mode, false);
            // One turn only, and plain comparisons after it instead of retrying ones, so a page
            // that catches up a turn later fails.
            QCoreApplication::processEvents();
            QCOMPARE(chatSwitch->isChecked(), mode.values.chatPerSelection);
            QCOMPARE(chat->hint().value(), CaptureTab::chatHint(mode.values.chatPerSelection));
            QCOMPARE(trigger->currentData().toString(), mode.values.sendTrigger.rawValue());
            // The wait row comes and goes with the trigger, which changes the page's height from
            // round to round and makes the height check below worth doing.
            QCOMPARE(shows(rowNamed(view, QStringLiteral("Wait before sending")), view),
                     mode.values.sendTrigger == SendTrigger::Immediately);
            // Hiding or showing a row posts a layout request; delivering it here settles the sizes
            // before they are measured.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QMargins margins = content->layout()->contentsMargins();
            // The content is as tall as page and margins, but never shorter than the viewport. A
            // page of 500 with margins of 20 and 20 needs 540: in a viewport of 400 the content is
            // 540, in one of 600 it is 600.
            const int needed = view->page()->height() + margins.top() + margins.bottom();
            QCOMPARE(content->height(), std::max(needed, view->scrollArea()->viewport()->height()));
        }
    }
};

QTEST_MAIN(TestCaptureTab)
#include "tst_capturetab.moc"
