/*
 * Types Ctrl+C into the focused window through XTest and can first wait until the keyboard is
 * idle. Both public calls open the connection on demand, and a failed attempt is remembered. The
 * wait polls the server's key map, while the copy looks up its key codes in the symbol table
 * before it sends anything. Sending does not itself wait, so a caller that needs idle keys calls
 * the wait first.
 */
#include "platform/XTestKeySender.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {

template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    // xcb allocates replies with malloc, so free is the deleter; a null reply gives a pointer that
    // tests false.
    return {reply, &std::free};
}

constexpr xcb_keysym_t controlLeft = 0xffe3;
constexpr xcb_keysym_t letterC = 0x63;
constexpr xcb_keysym_t numLock = 0xff7f;
constexpr xcb_keysym_t capsLock = 0xffe5;
constexpr xcb_keysym_t shiftLock = 0xffe6;
constexpr xcb_keysym_t scrollLock = 0xff14;

} // namespace

XTestKeySender::~XTestKeySender()
{
    // The symbol table uses the connection, so it goes first.
    if (m_keySymbols)
        xcb_key_symbols_free(m_keySymbols);
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XTestKeySender::connect()
{
    if (m_connection)
        return true;
    if (m_failed)
        return false;
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    // xcb_connect reports failure through the connection's error state, not by null. The extension
    // data belongs to xcb and must not be freed.
    const xcb_query_extension_reply_t *xtest = connection && !xcb_connection_has_error(connection)
        ? xcb_get_extension_data(connection, &xcb_test_id)
        : nullptr;
    if (!xtest || !xtest->present) {
        if (connection)
            xcb_disconnect(connection);
        // One failure is final for this object: later calls return at once.
        m_failed = true;
        return false;
    }
    m_connection = connection;
    m_keySymbols = xcb_key_symbols_alloc(connection);
    return true;
}

bool XTestKeySender::anyKeyHeld()
{
    auto keymap = owned(xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    if (!keymap)
        return false;
    // The map has one bit for each of 256 key codes: byte 4, bit 5 is code 4 * 8 + 5 = 37.
    for (int byte = 0; byte < 32; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            if (!(keymap->keys[byte] & (1u << bit)))
                continue;
            const xcb_keycode_t code = xcb_keycode_t(byte * 8 + bit);
            // Lock keys are states the user switches, not keys a grab waits on.
            const xcb_keysym_t sym = m_keySymbols ? xcb_key_symbols_get_keysym(m_keySymbols, code, 0) : 0;
            if (sym == capsLock || sym == shiftLock || sym == numLock || sym == scrollLock)
                continue;
            return true;
        }
    }
    return false;
}

bool XTestKeySender::waitForKeysReleased(int timeoutMs)
{
    if (!connect())
        return false;
    QElapsedTimer waited;
    waited.start();
    // Keys are checked before the time, so a timeout of 0 still succeeds when nothing is held.
    while (anyKeyHeld()) {
        if (waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool XTestKeySender::sendCopy()
{
    if (!connect() || !m_keySymbols)
        return false;
    auto keyCode = [this](xcb_keysym_t sym) -> xcb_keycode_t {
        // The list is allocated for the caller, who frees it; 0 stands for a symbol no key
        // produces.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_keySymbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    };
    const xcb_keycode_t control = keyCode(controlLeft);
    const xcb_keycode_t c = keyCode(letterC);
    if (!control || !c)
        return false;
    const struct
    {
        quint8 type;
        xcb_keycode_t code;
    } sequence[] = {{XCB_KEY_PRESS, control}, {XCB_KEY_PRESS, c}, {XCB_KEY_RELEASE, c}, {XCB_KEY_RELEASE, control}};
    bool sent = true;
    // An error does not end the loop: the releases must still go out, or Control could stay
    // pressed.
    for (const auto &key : sequence) {
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_test_fake_input_checked(m_connection, key.type, key.code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
        if (error) {
            sent = false;
            std::free(error);
        }
    }
    return sent;
}
