// The global hot keys as start-up registers them, what each one does, and the
// registrations left after the settings that own some of them change.
#include "AppFixture.h"

#include "app/Startup.h"
#include "platform/HotKeyGrabber.h"

#include <QtTest>

namespace {

constexpr quint32 ctrlAlt = HotKeyModifier::Control | HotKeyModifier::Option;

// "id:key:modifiers:repeats" for every registered key, by id.
QStringList registrations(const FakeHotKeyService &hotKeys)
{
    // One readable line per key, with the modifiers in hexadecimal: id 10 with the Down key
    // becomes "10:Down:1800:r", where r marks a key that repeats while held.
    QStringList out;
    for (auto it = hotKeys.registered.cbegin(); it != hotKeys.registered.cend(); ++it)
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(it.key())
                   .arg(QKeySequence(it->key).toString(), QString::number(it->modifiers, 16), it->repeats ? "r" : "-");
    return out;
}

} // namespace

class TestHotKeyBindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void atStart_data();
    void atStart();
    void refusedKeyLeavesTheOthers();
    void actions();
    void transitions_data();
    void transitions();
};

void TestHotKeyBindings::atStart_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("expected");
    // The order of the register calls, which differs from the id order of the expected list: 6, 5
    // and 4 come last.
    QTest::addColumn<QList<quint32>>("order");

    const QStringList fixed = {"1:G:1800:-", "2:G:1a00:-", "4:M:1800:-", "5:T:1800:-", "6:B:1800:-"};
    const QStringList arrows = {"10:Down:1800:r", "11:Up:1800:r", "12:Right:1800:-", "13:Left:1800:-"};
    QTest::newRow("defaults: a card per selection, arrows with Control-Alt")
        << QString() << QStringList(fixed + arrows)
        << QList<quint32>{1, 2, 10, 11, 12, 13, 6, 5, 4};
    QStringList shared = fixed + arrows;
    // Position 2 lies between ids 2 and 4, which keeps the expected list in id order. In the call
    // order, 3 comes after the arrows and before 6.
    shared.insert(2, "3:N:1800:-");
    QTest::newRow("a shared chat: the new-chat key too")
        << "chatPerSelection=false" << shared << QList<quint32>{1, 2, 10, 11, 12, 13, 3, 6, 5, 4};
    QTest::newRow("no arrow keys") << "scrollKeys=off" << fixed << QList<quint32>{1, 2, 6, 5, 4};
}

void TestHotKeyBindings::atStart()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, expected);
    QFETCH(QList<quint32>, order);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\n") + settings + u'\n');
    AppModel &model = f.build();
    // Building the model registers nothing; start() does, so settings stored before it decide
    // which keys are taken.
    QVERIFY(f.hotKeys.registered.isEmpty());
    model.start();
    QCOMPARE(registrations(f.hotKeys), expected);
    QCOMPARE(f.hotKeys.registerCalls, order);
}

void TestHotKeyBindings::refusedKeyLeavesTheOthers()
{
    AppFixture f;
    // One fixed key and one arrow are refused. 2 is registered after the refused 1, and 12 after
    // the refused 11, so a refusal does not end the sequence in either group.
    f.hotKeys.refused = {1, 11};
    AppModel &model = f.build();
    model.start();
    QVERIFY(!f.hotKeys.isRegistered(1));
    QVERIFY(!f.hotKeys.isRegistered(11));
    for (quint32 id : {2u, 4u, 5u, 6u, 10u, 12u, 13u})
        QVERIFY2(f.hotKeys.isRegistered(id), qPrintable(QString::number(id)));
}

void TestHotKeyBindings::actions()
{
    AppFixture f;
    // The permission and a frontmost application are set up so that the send key leads to a read
    // of the selection.
    f.accessibility.granted = true;
    f.frontmost.info = FrontmostApp::Info{91, QStringLiteral("org.example.Notes"), QStringLiteral("Notes"), {}, false};
    AppModel &model = f.build();
    model.start();

    f.hotKeys.press(Startup::sendHotKey);
    QCOMPARE(f.reader.reads.size(), 1);

    // Compared with the starting value instead of a fixed one, so the test holds whichever way
    // capturing starts.
    const bool capturing = model.capturing();
    f.hotKeys.press(Startup::captureHotKey);
    QCOMPARE(model.capturing(), !capturing);
    f.hotKeys.press(Startup::captureHotKey);
    QCOMPARE(model.capturing(), capturing);

    f.hotKeys.press(Startup::balloonHotKey);
    QCOMPARE(f.balloons.calls.count(QStringLiteral("toggle")), 1);

    f.hotKeys.press(Startup::tellHotKey);
    QVERIFY(f.tellPanel.isOpen());
    f.hotKeys.press(Startup::tellHotKey);
    QVERIFY(!f.tellPanel.isOpen());

    // The key may change the mode, the matching preset or both, so a change in either is enough.
    // No matching preset counts as an empty id.
    const BrindMode before = model.mode();
    const QString presetBefore = model.matchingPreset() ? model.matchingPreset()->id : QString();
    f.hotKeys.press(Startup::modeHotKey);
    const QString presetAfter = model.matchingPreset() ? model.matchingPreset()->id : QString();
    QVERIFY(presetAfter != presetBefore || model.mode() != before);

    // 10 is the Down arrow's id, as in the start-up list above.
    f.hotKeys.press(10);
    QCOMPARE(f.balloons.calls.constLast(), QStringLiteral("scroll 0"));

    // Keys pressed after the controller is gone do nothing.
    const HotKeyService::Handler send = f.hotKeys.registered.value(Startup::sendHotKey).handler;
    f.model.reset();
    send();
    QCOMPARE(f.reader.reads.size(), 1);
}

void TestHotKeyBindings::transitions_data()
{
    QTest::addColumn<QString>("settings");
    // "chat on" / "chat off" (one chat for all selections or not), or a scroll-keys raw value.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QList<quint32>>("registered");

    // Listed in ascending order, since transitions() sorts the registered ids before comparing.
    const QList<quint32> fixed = {1, 2, 4, 5, 6};
    const QList<quint32> arrows = {10, 11, 12, 13};
    QTest::newRow("arrows off, then on again")
        << QString() << QStringList{"off", "controlCommand"} << QList<quint32>(fixed + arrows);
    QTest::newRow("arrows off") << QString() << QStringList{"off"} << fixed;
    QTest::newRow("shared chat on, then off") << QString() << QStringList{"chat on", "chat off"} << QList<quint32>(fixed + arrows);
    // The new-chat key 3 and the arrows are independent: turning the arrows off leaves 3
    // registered.
    QTest::newRow("shared chat on, arrows off")
        << QString() << QStringList{"chat on", "off"} << QList<quint32>{1, 2, 3, 4, 5, 6};
    // Setting a chord that is already in use must leave all four arrows registered.
    QTest::newRow("the same chord twice") << QString() << QStringList{"controlOption", "controlOption"}
                                          << QList<quint32>(fixed + arrows);
}

void TestHotKeyBindings::transitions()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, changes);
    QFETCH(QList<quint32>, registered);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\n") + settings + u'\n');
    AppModel &model = f.build();
    model.start();
    // The row's words are the reverse of the setting: "chat on" means one shared chat, so
    // chatPerSelection becomes false. Anything else must be a valid scroll-keys raw value, because
    // the result is dereferenced without a check.
    for (const QString &change : changes) {
        if (change == QLatin1String("chat on"))
            model.setChatPerSelection(false);
        else if (change == QLatin1String("chat off"))
            model.setChatPerSelection(true);
        else
            model.setScrollKeys(*AppSettings::ScrollKeys::fromRawValue(change));
    }
    QList<quint32> ids = f.hotKeys.registered.keys();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, registered);
    // The start-up keys are never touched by the settings.
    for (quint32 id : {1u, 2u, 4u, 5u, 6u})
        QCOMPARE(f.hotKeys.registerCalls.count(id), 1);
}

QTEST_GUILESS_MAIN(TestHotKeyBindings)
#include "tst_hotkeybindings.moc"
