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
    return {reply, &std::free};
}

constexpr xcb_keysym_t controlLeft = 0xffe3;
constexpr xcb_keysym_t letterC = 0x63;
constexpr xcb_keysym_t numLock = 0xff7f;

} // namespace

XTestKeySender::~XTestKeySender()
{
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
    const xcb_query_extension_reply_t *xtest = connection && !xcb_connection_has_error(connection)
        ? xcb_get_extension_data(connection, &xcb_test_id)
        : nullptr;
    if (!xtest || !xtest->present) {
        if (connection)
            xcb_disconnect(connection);
        m_failed = true;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.rem ? it.data->root : XCB_NONE;
    m_connection = connection;
    m_keySymbols = xcb_key_symbols_alloc(connection);
    return true;
}

quint16 XTestKeySender::heldModifierMask()
{
    auto pointer = owned(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    if (!pointer)
        return 0;
    // Everything but Caps Lock and Num Lock, which are states, not held keys.
    quint16 locks = XCB_MOD_MASK_LOCK;
    auto mapping = owned(xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (mapping && m_keySymbols) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        for (int index = 3; index < 8; ++index) {
            for (int i = 0; i < mapping->keycodes_per_modifier; ++i) {
                const xcb_keycode_t code = codes[index * mapping->keycodes_per_modifier + i];
                if (code && xcb_key_symbols_get_keysym(m_keySymbols, code, 0) == numLock)
                    locks |= quint16(1u << index);
            }
        }
    }
    const quint16 modifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2
        | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    return pointer->mask & modifiers & ~locks;
}

bool XTestKeySender::waitForModifiersReleased(int timeoutMs)
{
    if (!connect())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (heldModifierMask() != 0) {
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
