// The capture switch, the cancel of a pending selection, and the hot keys that
// exist only while a setting asks for them.
#include "AppFixture.h"
#include "LogCapture.h"

#include "platform/HotKeyGrabber.h"
#include "platform/Timer.h"

#include <QtTest>

class TestCaptureSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void updateCapture_data();
    void updateCapture();
    void cancelPending_data();
    void cancelPending();
    void settingBoundHotKeys_data();
    void settingBoundHotKeys();
    void arrowKeysNudge();
    void newChat();
};

void TestCaptureSwitch::updateCapture_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<bool>("watcherBefore");
    QTest::addColumn<bool>("watcher");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("wants");
    QTest::addColumn<bool>("bubbleDismissed");

    QTest::newRow("capturing with access") << "capturing=true" << true << false << true << false << false << false;
    QTest::newRow("capturing without access: copies still watched")
        << "capturing=true\nsendCopies=true" << false << false << false << true << true << true;
    QTest::newRow("not capturing: the watcher stops and the selection goes")
        << "capturing=false\nsendCopies=true" << true << true << false << false << false << true;
    QTest::newRow("copies while answers only go to the phone, on the key: not watched")
        << "capturing=true\nsendCopies=true\nshowOnMac=false\nsendTrigger=confirm" << true << false << true << false
        << false << false;
    QTest::newRow("copies while answers only go to the phone, sent at once: watched")
        << "capturing=true\nsendCopies=true\nshowOnMac=false" << true << true << true << true << true << false;
}

void TestCaptureSwitch::updateCapture()
{
    QFETCH(QString, ini);
    QFETCH(bool, accessibility);
    QFETCH(bool, watcherBefore);
    QFETCH(bool, watcher);
    QFETCH(bool, polling);
    QFETCH(bool, wants);
    QFETCH(bool, bubbleDismissed);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\n") + ini + u'\n');
    AppModel &model = f.build();
    model.setAccessibilityGranted(accessibility);
    f.watcher.running = watcherBefore;
    f.clipboard.running = true;
    f.bubble.shown = true;

    model.updateCapture();
    model.updateCapture();

    QCOMPARE(f.watcher.running, watcher);
    QCOMPARE(f.watcher.starts, (watcher && !watcherBefore) ? 1 : 0);
    QCOMPARE(f.clipboard.running, polling);
    QCOMPARE(f.clipboard.wants, wants);
    QCOMPARE(f.bubble.dismissals > 0, bubbleDismissed);
}

void TestCaptureSwitch::cancelPending_data()
{
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("bubble");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<QString>("logged");

    QTest::newRow("nothing waits: not even a log line") << false << false << "you started typing" << false << QString();
    QTest::newRow("only the bubble") << false << true << "you scrolled away" << true
                                     << "selection not sent: you scrolled away";
    QTest::newRow("a selection in its settle delay") << true << false << "you clicked somewhere else" << true
                                                     << "selection not sent: you clicked somewhere else";
    QTest::newRow("without a reason: no line") << true << true << QString() << true << QString();
}

void TestCaptureSwitch::cancelPending()
{
    QFETCH(bool, pending);
    QFETCH(bool, bubble);
    QFETCH(QString, reason);
    QFETCH(bool, dismissed);
    QFETCH(QString, logged);

    AppFixture f;
    AppModel &model = f.build();
    bool settled = false;
    if (pending) {
        std::unique_ptr<Timer> settle = f.timers.makeTimer([&settled] { settled = true; });
        settle->start(500, false);
        model.setPending(AppModel::Pending{QUuid::createUuid(), QStringLiteral("text"), std::nullopt,
                                           QStringLiteral("accessibility"), std::nullopt},
                         std::move(settle));
    }
    f.bubble.shown = bubble;
    LogCapture log;

    model.cancelPending(reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));

    QVERIFY(!model.pending());
    QCOMPARE(f.bubble.dismissals > 0, dismissed);
    QCOMPARE(log.texts(), logged.isEmpty() ? QStringList() : QStringList{logged});
    f.timers.advance(1000);
    QVERIFY(!settled);
}

void TestCaptureSwitch::settingBoundHotKeys_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("change"); // "chat on", "chat off", a scroll chord, or empty
    QTest::addColumn<QString>("keys");   // "id:modifiers:repeats" …

    const QString ctrlAlt = QString::number(HotKeyModifier::Control | HotKeyModifier::Option);
    const QString ctrlSuper = QString::number(HotKeyModifier::Control | HotKeyModifier::Command);
    const QString ctrlAltShift =
        QString::number(HotKeyModifier::Control | HotKeyModifier::Option | HotKeyModifier::Shift);
    const QString arrows = QStringLiteral("10:%1:repeats 11:%1:repeats 12:%1:once 13:%1:once");

    QTest::newRow("one chat per selection: no new-chat key") << QString() << QString() << arrows.arg(ctrlAlt);
    QTest::newRow("a shared chat: the new-chat key")
        << "chatPerSelection=false" << QString() << "3:" + ctrlAlt + ":once " + arrows.arg(ctrlAlt);
    QTest::newRow("switching to a shared chat registers it at once")
        << QString() << "chat off" << "3:" + ctrlAlt + ":once " + arrows.arg(ctrlAlt);
    QTest::newRow("and back removes it") << "chatPerSelection=false" << "chat on" << arrows.arg(ctrlAlt);
    QTest::newRow("scroll keys off") << QString() << "off" << QString();
    QTest::newRow("another chord: four keys, new modifiers") << QString() << "controlCommand" << arrows.arg(ctrlSuper);
    QTest::newRow("the same chord again") << QString() << "controlOption" << arrows.arg(ctrlAlt);
    QTest::newRow("from off to a chord") << "scrollKeys=off" << "controlOptionShift" << arrows.arg(ctrlAltShift);
}

void TestCaptureSwitch::settingBoundHotKeys()
{
    QFETCH(QString, ini);
    QFETCH(QString, change);
    QFETCH(QString, keys);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\n") + ini + u'\n');
    AppModel &model = f.build();
    model.registerScrollHotKeys();
    model.registerNewChatHotKey();

    if (change == u"chat on")
        model.setChatPerSelection(true);
    else if (change == u"chat off")
        model.setChatPerSelection(false);
    else if (!change.isEmpty())
        model.setScrollKeys(*AppModel::ScrollKeys::fromRawValue(change));

    QStringList got;
    for (auto it = f.hotKeys.registered.cbegin(); it != f.hotKeys.registered.cend(); ++it)
        got << QStringLiteral("%1:%2:%3").arg(it.key()).arg(it->modifiers).arg(it->repeats ? "repeats" : "once");
    QCOMPARE(got.join(u' '), keys);
}

void TestCaptureSwitch::arrowKeysNudge()
{
    AppFixture f;
    AppModel &model = f.build();
    model.registerScrollHotKeys();
    QCOMPARE(f.hotKeys.registered.value(10).key, int(Qt::Key_Down));
    QCOMPARE(f.hotKeys.registered.value(13).key, int(Qt::Key_Left));
    for (quint32 id : {10u, 11u, 12u, 13u})
        f.hotKeys.press(id);
    QList<Nudge> sent;
    for (const MacMessage::Nudge &nudge : f.link.broadcastsOf<MacMessage::Nudge>())
        sent << nudge.nudge;
    QCOMPARE(sent, (QList<Nudge>{Nudge::Down, Nudge::Up, Nudge::Next, Nudge::Previous}));
    // The balloon moves only for down and up; next and previous reach it too and move nothing.
    QCOMPARE(f.balloons.calls, (QStringList{"scroll 0", "scroll 1", "scroll 4", "scroll 5"}));

    f.link.broadcasts.clear();
    model.nudge(6);
    model.nudge(-1);
    QVERIFY(f.link.broadcasts.isEmpty());
}

void TestCaptureSwitch::newChat()
{
    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\nchatPerSelection=false\n"));
    AppModel &model = f.build();
    model.registerNewChatHotKey();
    const QUuid chat = QUuid::createUuid();
    model.setCurrentChatID(chat);
    f.balloons.current = true;
    LogCapture log;

    f.hotKeys.press(AppModel::newChatHotKey);

    QVERIFY(!model.currentChatID());
    QCOMPARE(f.balloons.calls, QStringList{QStringLiteral("closeCurrent")});
    QCOMPARE(f.link.notices(), QStringList{QStringLiteral("New chat. Your next selection starts it.")});
    QVERIFY(log.texts().contains(QStringLiteral("new chat asked for")));

    // With a card per selection there is no chat to end: nothing happens.
    model.setChatPerSelection(true);
    model.setCurrentChatID(chat);
    f.link.broadcasts.clear();
    model.newChat();
    QCOMPARE(model.currentChatID(), chat);
    QVERIFY(f.link.notices().isEmpty());
}

QTEST_GUILESS_MAIN(TestCaptureSwitch)
#include "tst_captureswitch.moc"
