#include "platform/XTestKeySender.h"

#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr xcb_keysym_t letterG = 0x67;
constexpr xcb_keysym_t controlLeft = 0xffe3;
constexpr xcb_keysym_t altLeft = 0xffe9;
constexpr xcb_keysym_t capsLock = 0xffe5;

// Presses and lets go of keys through XTest, as a user at the keyboard.
class Keyboard
{
public:
    Keyboard()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
    }
    ~Keyboard()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    void down(xcb_keysym_t sym) { fake(XCB_KEY_PRESS, sym); }
    void up(xcb_keysym_t sym) { fake(XCB_KEY_RELEASE, sym); }

private:
    void fake(quint8 type, xcb_keysym_t sym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        std::free(xcb_request_check(m_connection,
                                    xcb_test_fake_input_checked(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0)));
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
};

} // namespace

class TestXTestKeySender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsForEveryKeyOfTheHotKey_data()
    {
        QTest::addColumn<QList<xcb_keysym_t>>("held");
        QTest::addColumn<bool>("released");
        QTest::newRow("nothing held") << QList<xcb_keysym_t>{} << true;
        QTest::newRow("Control and Alt held") << QList<xcb_keysym_t>{controlLeft, altLeft} << false;
        QTest::newRow("the letter held after its modifiers went up") << QList<xcb_keysym_t>{letterG} << false;
        QTest::newRow("Caps Lock is a state, not a held key") << QList<xcb_keysym_t>{capsLock} << true;
    }

    void waitsForEveryKeyOfTheHotKey()
    {
        QFETCH(QList<xcb_keysym_t>, held);
        QFETCH(bool, released);
        Keyboard keyboard;
        for (const xcb_keysym_t sym : held)
            keyboard.down(sym);
        XTestKeySender sender;
        const bool answer = sender.waitForKeysReleased(100);
        for (const xcb_keysym_t sym : held)
            keyboard.up(sym);
        if (held.contains(capsLock)) {
            // Caps Lock goes off again.
            keyboard.down(capsLock);
            keyboard.up(capsLock);
        }
        QCOMPARE(answer, released);
        // Once the user has let go, the wait ends.
        QVERIFY(sender.waitForKeysReleased(1000));
    }
};

QTEST_GUILESS_MAIN(TestXTestKeySender)
#include "tst_xtestkeysender.moc"
