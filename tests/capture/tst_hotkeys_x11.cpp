// The key grabber against a real X server: keys are typed with XTest, the way
// a user's keyboard would send them, and another X client competes for keys.
#include "LogCapture.h"
#include "X11TestClient.h"
#include "XTestDriver.h"
#include "capture/HotKeys.h"
#include "platform/TimerSource.h"
#include "platform/X11HotKeyGrabber.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#define explicit explicit_ // a field of xkb.h bears a C++ keyword's name
#include <xcb/xkb.h>
#undef explicit


namespace {

constexpr quint32 controlOption = HotKeyModifier::Control | HotKeyModifier::Option;

// What the server answers another program that grabs a key code on the root
// window: 0, or an error code such as 10 (BadAccess). The grab goes with its connection.
int grabElsewhere(xcb_keycode_t code, quint16 modifiers)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 0, root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const int status = error ? error->error_code : 0;
    std::free(error);
    xcb_disconnect(connection);
    return status;
}

// Counts the XKB NewKeyboardNotify events that reach the application.
class NewKeyboardCounter final : public QAbstractNativeEventFilter
{
public:
    NewKeyboardCounter()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(x11->connection(), &xcb_xkb_id);
        m_xkbEvent = xkb && xkb->present ? xkb->first_event : 0;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~NewKeyboardCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    std::atomic<int> seen = 0;

private:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const quint8 *>(message);
        if (m_xkbEvent && (event[0] & 0x7f) == m_xkbEvent && event[1] == XCB_XKB_NEW_KEYBOARD_NOTIFY)
            ++seen;
        return false;
    }

    quint8 m_xkbEvent = 0;
};

} // namespace

class TestHotKeysX11 : public QObject
{
    Q_OBJECT

    quint16 m_numLock = 0;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display (run through tests/support/desktop-session.sh)");
        m_numLock = numLockMask();
        QVERIFY2(m_numLock != 0, "the keyboard has no NumLock modifier");
    }

    void cleanup()
    {
        X11TestClient keyboard;
        keyboard.setLocks(false, false, m_numLock);
    }

    void combinationsArriveWhateverTheLocks_data()
    {
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<QList<quint32>>("modifiers"); // key symbols held while typing
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("expected"); // 0: nothing of ours

        const QList<quint32> controlAlt{XK_Control_L, XK_Alt_L};
        QTest::newRow("Control+Alt+G") << false << false << controlAlt << quint32(XK_g) << 1u;
        QTest::newRow("Control+Alt+G with CapsLock on") << true << false << controlAlt << quint32(XK_g) << 1u;
        QTest::newRow("Control+Alt+G with NumLock on") << false << true << controlAlt << quint32(XK_g) << 1u;
        QTest::newRow("Control+Alt+G with both locks on") << true << true << controlAlt << quint32(XK_g) << 1u;
        QTest::newRow("Control+Alt+Shift+G with both locks on")
            << true << true << QList<quint32>{XK_Control_L, XK_Alt_L, XK_Shift_L} << quint32(XK_g) << 2u;
        QTest::newRow("Control+Super+Down with NumLock on")
            << false << true << QList<quint32>{XK_Control_L, XK_Super_L} << quint32(XK_Down) << 10u;
        QTest::newRow("Control+G is not ours") << true << true << QList<quint32>{XK_Control_L} << quint32(XK_g) << 0u;
        QTest::newRow("Control+Alt+Super+G is not ours")
            << false << false << QList<quint32>{XK_Control_L, XK_Alt_L, XK_Super_L} << quint32(XK_g) << 0u;
    }

    void combinationsArriveWhateverTheLocks()
    {
        QFETCH(bool, capsLock);
        QFETCH(bool, numLock);
        QFETCH(QList<quint32>, modifiers);
        QFETCH(quint32, key);
        QFETCH(quint32, expected);

        X11HotKeyGrabber grabber;
        QVERIFY(grabber.isAvailable());
        QCOMPARE(grabber.grab(1, {Qt::Key_G, controlOption}), 0);
        QCOMPARE(grabber.grab(2, {Qt::Key_G, controlOption | HotKeyModifier::Shift}), 0);
        QCOMPARE(grabber.grab(10, {Qt::Key_Down, HotKeyModifier::Control | HotKeyModifier::Command}), 0);
        QCOMPARE(grabber.grab(99, {Qt::Key_F9, 0}), 0); // a marker that ends each case
        grabber.heldModifiers(); // a round trip: the server has taken the grabs
        QSignalSpy pressed(&grabber, &HotKeyGrabber::pressed);
        QSignalSpy released(&grabber, &HotKeyGrabber::released);

        X11TestClient keyboard;
        QVERIFY(keyboard.ok());
        keyboard.setLocks(capsLock, numLock, m_numLock);
        keyboard.type(QList<xcb_keysym_t>(modifiers.cbegin(), modifiers.cend()), key);
        keyboard.type({}, XK_F9);

        QTRY_COMPARE(released.size(), expected ? 2 : 1);
        QList<quint32> ids;
        for (const QList<QVariant> &signal : std::as_const(pressed))
            ids << signal.at(0).toUInt();
        QCOMPARE(ids, expected ? (QList<quint32>{expected, 99}) : (QList<quint32>{99}));
        QVERIFY(pressed.first().at(1).toUInt() != 0); // the server's time of the press
    }

    void heldModifiersAreReported()
    {
        X11HotKeyGrabber grabber;
        X11TestClient keyboard;
        keyboard.key(XK_Control_L, true);
        keyboard.key(XK_Super_L, true);
        QCOMPARE(grabber.heldModifiers(), HotKeyModifier::Control | HotKeyModifier::Command);
        keyboard.key(XK_Super_L, false);
        keyboard.key(XK_Control_L, false);
        QCOMPARE(grabber.heldModifiers(), 0u);
    }

    // Whether the user still holds a combination: every key counts, modifiers too,
    // and the lock keys, which are states switched rather than keys held, do not.
    void anyKeyHeldSkipsTheLocks_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<bool>("held");
        QTest::newRow("a letter") << quint32(XK_m) << true;
        QTest::newRow("Control") << quint32(XK_Control_L) << true;
        QTest::newRow("Alt") << quint32(XK_Alt_L) << true;
        QTest::newRow("Caps Lock") << quint32(XK_Caps_Lock) << false;
        QTest::newRow("Num Lock") << quint32(XK_Num_Lock) << false;
    }

    void anyKeyHeldSkipsTheLocks()
    {
        QFETCH(quint32, key);
        QFETCH(bool, held);
        X11HotKeyGrabber grabber;
        X11TestClient keyboard;
        QVERIFY(!grabber.anyKeyHeld());
        keyboard.key(key, true);
        QCOMPARE(grabber.anyKeyHeld(), held);
        keyboard.key(key, false);
        QVERIFY(!grabber.anyKeyHeld());
        // A lock switched on is switched off again.
        if (!held)
            keyboard.type({}, key);
    }

    void aHeldKeyReportsOnePress()
    {
        X11HotKeyGrabber grabber;
        QCOMPARE(grabber.grab(10, {Qt::Key_Down, controlOption}), 0);
        grabber.heldModifiers(); // a round trip: the server has taken the grab
        QSignalSpy pressed(&grabber, &HotKeyGrabber::pressed);
        QSignalSpy released(&grabber, &HotKeyGrabber::released);
        X11TestClient keyboard;
        keyboard.key(XK_Control_L, true);
        keyboard.key(XK_Alt_L, true);
        keyboard.key(XK_Down, true);
        // Longer than the server's auto-repeat delay (660 ms), so repeats do arrive.
        QTest::qWait(900);
        keyboard.key(XK_Down, false);
        keyboard.key(XK_Alt_L, false);
        keyboard.key(XK_Control_L, false);
        QTRY_COMPARE(released.size(), 1);
        QCOMPARE(pressed.size(), 1);
    }

    void aCombinationHeldElsewhereIsRefusedAndLogged()
    {
        X11TestClient other;
        // The other program holds Control+Alt+B only with NumLock on: the first
        // variants are ours for a moment, and must be given back with the refusal.
        const quint16 controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QCOMPARE(other.grab(controlAlt | m_numLock, XK_b), 0);

        LogCapture log;
        X11HotKeyGrabber grabber;
        HotKeys keys(grabber, TimerSource::system());
        int sends = 0;
        int toggles = 0;
        keys.registerKey(1, Qt::Key_G, controlOption, false, [&] { ++sends; });
        keys.registerKey(6, Qt::Key_B, controlOption, false, [&] { ++toggles; });
        keys.registerKey(5, Qt::Key_T, controlOption, false, {});

        // The server's answers are read once the event loop turns.
        QTRY_VERIFY(!keys.isRegistered(6));
        QCOMPARE(keys.registeredIds(), (QList<quint32>{1, 5}));
        QCOMPARE(log.texts(), QStringList{QStringLiteral("shortcut 6 could not be registered (status 10)")});
        // Nothing of the refused combination stayed grabbed by us.
        X11TestClient third;
        QCOMPARE(third.grab(controlAlt, XK_b), 0);
        third.ungrab(controlAlt, XK_b);

        other.type({XK_Control_L, XK_Alt_L}, XK_g);
        QTRY_COMPARE(sends, 1);
        QCOMPARE(toggles, 0);
        other.ungrab(controlAlt | m_numLock, XK_b);
    }

    void grabsFollowAKeyboardMappingChange()
    {
        X11HotKeyGrabber grabber;
        QCOMPARE(grabber.grab(1, {Qt::Key_G, controlOption}), 0);
        QSignalSpy pressed(&grabber, &HotKeyGrabber::pressed);

        X11TestClient keyboard;
        const auto moved = keyboard.moveKey(XK_g);
        QVERIFY(moved.first != 0 && moved.second != 0);
        const auto restore = qScopeGuard([&] { keyboard.restoreKey(moved); });
        // The grab moves with the symbol once the mapping change has come through.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     keyboard.type({XK_Control_L, XK_Alt_L}, XK_g, moved.second);
                                     QCoreApplication::processEvents();
                                     return !pressed.isEmpty();
                                 }()),
                                 3000);
        QCOMPARE(pressed.first().at(0).toUInt(), 1u);
        // The new key code is ours; the old one, no longer a hot key's, was let go.
        const quint16 controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QCOMPARE(grabElsewhere(moved.second, controlAlt), 10);
        QCOMPARE(grabElsewhere(moved.first, controlAlt), 0);
    }

    void aHotKeyPressedRightAfterTheKeyboardDeviceChangesIsOurs()
    {
        X11HotKeyGrabber grabber;
        QCOMPARE(grabber.grab(1, {Qt::Key_F9, 0}), 0);
        grabber.heldModifiers(); // a round trip: the server has taken the grab
        QSignalSpy pressed(&grabber, &HotKeyGrabber::pressed);
        NewKeyboardCounter newKeyboards;

        // The application the user types into counts the keys it gets.
        X11TestClient application;
        const xcb_window_t window = application.createApplicationWindow(QRect(40, 40, 300, 200));
        XTestDriver user;
        user.focus(window);
        const int before = application.keyPresses(window);

        // A key of a second keyboard, then the hot key typed over and over on the first
        // until the program has heard of both switches and had a moment to answer them.
        constexpr int rounds = 20;
        std::atomic<int> hotKeys = 0;
        std::atomic<bool> refused = false;
        QEventLoop loop;
        std::thread typist([&] {
            XTestDriver hand;
            for (int round = 0; round < rounds && !refused; ++round) {
                const int switches = newKeyboards.seen;
                if (!hand.tapOnOtherKeyboard(XK_Shift_L)) {
                    refused = true;
                    break;
                }
                int after = 0;
                QElapsedTimer waited;
                waited.start();
                while (after < 10 && waited.elapsed() < 5000) {
                    hand.tap(XK_F9);
                    ++hotKeys;
                    if (newKeyboards.seen >= switches + 2)
                        ++after;
                }
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        typist.join();
        QVERIFY2(!refused, "the server has no second keyboard device");
        QVERIFY(newKeyboards.seen >= 2 * rounds);

        // Only the second keyboard's keys reached the application; every hot key was ours.
        QCOMPARE(application.keyPresses(window) - before, rounds);
        QTRY_COMPARE(pressed.size(), hotKeys.load());
    }

    void givingUpAGrabFreesTheCombination()
    {
        X11TestClient other;
        const quint16 controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        {
            X11HotKeyGrabber grabber;
            QCOMPARE(grabber.grab(1, {Qt::Key_G, controlOption}), 0);
            QCOMPARE(grabber.grab(2, {Qt::Key_T, controlOption}), 0);
            // A round trip: the server has taken our grabs.
            grabber.heldModifiers();
            QCOMPARE(other.grab(controlAlt, XK_g), 10);
            grabber.ungrab(1);
            grabber.heldModifiers();
            QCOMPARE(other.grab(controlAlt, XK_g), 0);
            other.ungrab(controlAlt, XK_g);
            QCOMPARE(other.grab(controlAlt | XCB_MOD_MASK_LOCK, XK_t), 10);
        }
        QCOMPARE(other.grab(controlAlt | XCB_MOD_MASK_LOCK, XK_t), 0);
        other.ungrab(controlAlt | XCB_MOD_MASK_LOCK, XK_t);
    }
};

QTEST_MAIN(TestHotKeysX11)
#include "tst_hotkeys_x11.moc"
