// The key grabber against a real X server: keys are typed with XTest, the way
// a user's keyboard would send them, and another X client competes for keys.
#include "FakeClock.h"
#include "LogCapture.h"
#include "capture/HotKeys.h"
#include "platform/TimerSource.h"
#include "platform/X11HotKeyGrabber.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr quint32 controlOption = HotKeyModifier::Control | HotKeyModifier::Option;

// A second X client: types with XTest and grabs keys of its own.
class OtherClient
{
public:
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    bool ok() const { return m_symbols != nullptr; }

    xcb_keycode_t keycode(xcb_keysym_t sym) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    void refreshSymbols()
    {
        xcb_key_symbols_free(m_symbols);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }

    void keyCode(xcb_keycode_t code, bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
        sync();
    }
    void key(xcb_keysym_t sym, bool down) { keyCode(keycode(sym), down); }

    // Presses the modifiers, taps the key, and lets everything go in reverse order.
    void type(const QList<xcb_keysym_t> &modifiers, xcb_keysym_t sym, xcb_keycode_t code = 0)
    {
        for (const xcb_keysym_t m : modifiers)
            key(m, true);
        keyCode(code ? code : keycode(sym), true);
        keyCode(code ? code : keycode(sym), false);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
            key(*it, false);
    }

    quint16 state() const
    {
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const quint16 mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }

    // Switches CapsLock and NumLock to the wanted state by pressing their keys.
    void setLocks(bool caps, bool num, quint16 numLockMask)
    {
        if (bool(state() & XCB_MOD_MASK_LOCK) != caps)
            type({}, XK_Caps_Lock);
        if (bool(state() & numLockMask) != num)
            type({}, XK_Num_Lock);
    }

    int grab(quint16 modifiers, xcb_keysym_t sym)
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, keycode(sym), XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        const int status = error ? error->error_code : 0;
        std::free(error);
        return status;
    }
    void ungrab(quint16 modifiers, xcb_keysym_t sym)
    {
        xcb_ungrab_key(m_connection, keycode(sym), m_root, modifiers);
        sync();
    }

    // Maps the key symbol onto another key code; returns the old code and the new one.
    QPair<xcb_keycode_t, xcb_keycode_t> moveKey(xcb_keysym_t sym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, quint8(count)), nullptr);
        const int per = map->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t from = 0;
        xcb_keycode_t to = 0;
        for (int i = count - 1; i >= 0; --i) {
            bool empty = true;
            for (int j = 0; j < per; ++j) {
                empty = empty && syms[i * per + j] == 0;
                if (syms[i * per + j] == sym && !from)
                    from = xcb_keycode_t(first + i);
            }
            if (empty && !to)
                to = xcb_keycode_t(first + i);
        }
        QList<xcb_keysym_t> row(per, 0);
        row[0] = sym;
        xcb_change_keyboard_mapping(m_connection, 1, to, quint8(per), row.constData());
        QList<xcb_keysym_t> none(per, 0);
        xcb_change_keyboard_mapping(m_connection, 1, from, quint8(per), none.constData());
        m_saved = QList<xcb_keysym_t>(syms + (from - first) * per, syms + (from - first + 1) * per);
        m_savedPer = per;
        std::free(map);
        sync();
        return {from, to};
    }
    void restoreKey(QPair<xcb_keycode_t, xcb_keycode_t> moved)
    {
        xcb_change_keyboard_mapping(m_connection, 1, moved.first, quint8(m_savedPer), m_saved.constData());
        QList<xcb_keysym_t> none(m_savedPer, 0);
        xcb_change_keyboard_mapping(m_connection, 1, moved.second, quint8(m_savedPer), none.constData());
        sync();
    }

    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    QList<xcb_keysym_t> m_saved;
    int m_savedPer = 0;
};

// The modifier NumLock is on, as the server's modifier map says.
quint16 numLockMask()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *numLock = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t *map =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    quint16 mask = 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
    for (int m = 0; m < 8; ++m)
        for (int i = 0; i < map->keycodes_per_modifier; ++i)
            if (numLock && codes[m * map->keycodes_per_modifier + i] == numLock[0])
                mask = quint16(1u << m);
    std::free(map);
    std::free(numLock);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return mask;
}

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
        OtherClient keyboard;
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
        QSignalSpy pressed(&grabber, &HotKeyGrabber::pressed);
        QSignalSpy released(&grabber, &HotKeyGrabber::released);

        OtherClient keyboard;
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
        OtherClient keyboard;
        keyboard.key(XK_Control_L, true);
        keyboard.key(XK_Super_L, true);
        QCOMPARE(grabber.heldModifiers(), HotKeyModifier::Control | HotKeyModifier::Command);
        keyboard.key(XK_Super_L, false);
        keyboard.key(XK_Control_L, false);
        QCOMPARE(grabber.heldModifiers(), 0u);
    }

    void aHeldKeyReportsOnePress()
    {
        X11HotKeyGrabber grabber;
        QCOMPARE(grabber.grab(10, {Qt::Key_Down, controlOption}), 0);
        QSignalSpy pressed(&grabber, &HotKeyGrabber::pressed);
        QSignalSpy released(&grabber, &HotKeyGrabber::released);
        OtherClient keyboard;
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
        OtherClient other;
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

        QVERIFY(!keys.isRegistered(6));
        QCOMPARE(keys.registeredIds(), (QList<quint32>{1, 5}));
        QCOMPARE(log.texts(), QStringList{QStringLiteral("shortcut 6 could not be registered (status 10)")});
        // Nothing of the refused combination stayed grabbed by us.
        OtherClient third;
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

        OtherClient keyboard;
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
    }

    void givingUpAGrabFreesTheCombination()
    {
        OtherClient other;
        const quint16 controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        {
            X11HotKeyGrabber grabber;
            QCOMPARE(grabber.grab(1, {Qt::Key_G, controlOption}), 0);
            QCOMPARE(grabber.grab(2, {Qt::Key_T, controlOption}), 0);
            QCOMPARE(other.grab(controlAlt, XK_g), 10);
            grabber.ungrab(1);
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
