#include "platform/XInputMonitor.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace {

template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    return {reply, &std::free};
}

// Key symbols of the keys that count as modifiers here.
std::optional<InputMonitor::Modifier> modifierForKeySym(quint32 sym)
{
    switch (sym) {
    case 0xffe1: case 0xffe2: return InputMonitor::Modifier::Shift;   // Shift_L, Shift_R
    case 0xffe3: case 0xffe4: return InputMonitor::Modifier::Control; // Control_L, Control_R
    case 0xffe7: case 0xffe8:                                         // Meta_L, Meta_R
    case 0xffe9: case 0xffea: return InputMonitor::Modifier::Alt;     // Alt_L, Alt_R
    case 0xffeb: case 0xffec:                                         // Super_L, Super_R
    case 0xffed: case 0xffee: return InputMonitor::Modifier::Super;   // Hyper_L, Hyper_R
    default: return std::nullopt;
    }
}

// Lock and level keys: neither typing nor a modifier of ours.
bool isLockOrLevelKey(quint32 sym)
{
    return sym == 0xffe5 || sym == 0xffe6 || sym == 0xff7f || sym == 0xff7e || sym == 0xff14 // locks, Mode_switch
        || (sym >= 0xfe01 && sym <= 0xfe13); // ISO_Lock … ISO_Level5_Lock, group shifts
}

} // namespace

XInputMonitor::XInputMonitor(X11Connection &x11, QObject *parent)
    : InputMonitor(parent)
    , m_x11(x11)
    , m_clicks(qGuiApp ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400,
               qGuiApp ? QGuiApplication::styleHints()->mouseDoubleClickDistance() : 5)
{
    m_keySymbols = xcb_key_symbols_alloc(m_x11.connection());
    loadKeyboard();
    connect(&m_x11, &X11Connection::eventArrived, this, &XInputMonitor::onEvent);
}

XInputMonitor::~XInputMonitor()
{
    stop();
    if (m_keySymbols)
        xcb_key_symbols_free(m_keySymbols);
}

bool XInputMonitor::start()
{
    if (m_running)
        return true;
    if (!m_x11.hasXInput2())
        return false;
    m_held = {};
    m_heldModifierKeys.clear();
    m_pressIsOurs = false;
    m_x11.setInputEventsWanted(true);
    m_running = true;
    return true;
}

void XInputMonitor::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_x11.setInputEventsWanted(false);
}

void XInputMonitor::loadKeyboard()
{
    m_modifierKeys.clear();
    m_altMask = 0;
    m_superMask = 0;
    if (!m_keySymbols)
        return;
    const xcb_setup_t *setup = xcb_get_setup(m_x11.connection());
    for (int code = setup->min_keycode; code <= setup->max_keycode; ++code) {
        const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_keySymbols, xcb_keycode_t(code), 0);
        if (const auto modifier = modifierForKeySym(sym))
            m_modifierKeys.insert(quint8(code), *modifier);
    }
    // Which of Mod1…Mod5 carries Alt and which Super, for the pointer's modifier mask.
    auto mapping = owned(xcb_get_modifier_mapping_reply(m_x11.connection(), xcb_get_modifier_mapping(m_x11.connection()), nullptr));
    if (!mapping)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int index = 3; index < 8; ++index) {
        for (int i = 0; i < perModifier; ++i) {
            const auto it = m_modifierKeys.constFind(codes[index * perModifier + i]);
            if (it == m_modifierKeys.cend())
                continue;
            if (*it == Modifier::Alt)
                m_altMask |= quint16(1u << index);
            else if (*it == Modifier::Super)
                m_superMask |= quint16(1u << index);
        }
    }
}

InputMonitor::Modifiers XInputMonitor::modifiersFromMask(quint16 mask) const
{
    Modifiers modifiers;
    if (mask & XCB_MOD_MASK_SHIFT)
        modifiers |= Modifier::Shift;
    if (mask & XCB_MOD_MASK_CONTROL)
        modifiers |= Modifier::Control;
    if (mask & m_altMask)
        modifiers |= Modifier::Alt;
    if (mask & m_superMask)
        modifiers |= Modifier::Super;
    return modifiers;
}

XInputMonitor::Pointer XInputMonitor::queryPointer(bool lookForOwnWindow)
{
    Pointer pointer;
    xcb_connection_t *c = m_x11.connection();
    auto reply = owned(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x11.root()), nullptr));
    if (!reply)
        return pointer;
    pointer.position = X11Connection::toLogical(QPointF(reply->root_x, reply->root_y));
    pointer.modifiers = modifiersFromMask(reply->mask);
    // Walk down the window tree under the pointer: a window manager's frame holds the
    // application's window, which may hold more.
    xcb_window_t window = reply->child;
    for (int depth = 0; lookForOwnWindow && window != XCB_NONE && depth < 8; ++depth) {
        if (m_x11.isOwnWindow(window)) {
            pointer.overOwnWindow = true;
            break;
        }
        auto inner = owned(xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr));
        window = inner ? inner->child : XCB_NONE;
    }
    return pointer;
}

bool XInputMonitor::focusIsOwn()
{
    xcb_connection_t *c = m_x11.connection();
    auto reply = owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply && m_x11.isOwnWindow(reply->focus);
}

QPointF XInputMonitor::pointerPosition()
{
    return queryPointer(false).position;
}

void XInputMonitor::onEvent(const xcb_generic_event_t *event)
{
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        auto *mapping = const_cast<xcb_mapping_notify_event_t *>(reinterpret_cast<const xcb_mapping_notify_event_t *>(event));
        if (m_keySymbols)
            xcb_refresh_keyboard_mapping(m_keySymbols, mapping);
        loadKeyboard();
        return;
    }
    if (!m_running || type != XCB_GE_GENERIC)
        return;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != m_x11.xinputOpcode())
        return;
    const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);

    switch (generic->event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS: {
        if (raw->detail >= 4 && raw->detail <= 7) {
            if (!queryPointer(true).overOwnWindow)
                Q_EMIT scrolled();
            return;
        }
        if (raw->detail != 1)
            return;
        const Pointer pointer = queryPointer(true);
        const int clicks = m_clicks.press(raw->time, pointer.position);
        // A press on one of our windows (the Send button, the balloon) and its release
        // belong to us.
        m_pressIsOurs = pointer.overOwnWindow;
        if (!m_pressIsOurs)
            Q_EMIT leftButtonPressed({pointer.position, clicks, pointer.modifiers});
        return;
    }
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        if (raw->detail != 1 || m_pressIsOurs)
            return;
        const Pointer pointer = queryPointer(false);
        Q_EMIT leftButtonReleased({pointer.position, qMax(1, m_clicks.count()), pointer.modifiers});
        return;
    }
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        const bool press = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
        const quint8 code = quint8(raw->detail);
        if (const auto modifier = m_modifierKeys.constFind(code); modifier != m_modifierKeys.cend()) {
            if (press)
                m_heldModifierKeys.insert(code);
            else
                m_heldModifierKeys.remove(code);
            Modifiers held;
            for (const quint8 heldCode : std::as_const(m_heldModifierKeys))
                held |= m_modifierKeys.value(heldCode);
            if (held == m_held)
                return;
            m_held = held;
            if (!focusIsOwn())
                Q_EMIT modifiersChanged(held);
            return;
        }
        if (!press)
            return;
        const quint32 sym = m_keySymbols ? xcb_key_symbols_get_keysym(m_keySymbols, code, 0) : 0;
        if (isLockOrLevelKey(sym))
            return;
        if (!focusIsOwn())
            Q_EMIT keyPressed({code, sym});
        return;
    }
    default:
        return;
    }
}

std::optional<bool> XInputMonitor::textCursorShown()
{
    xcb_connection_t *c = m_x11.connection();
    auto reply = owned(xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c), nullptr));
    if (!reply)
        return std::nullopt;
    // The same cursor as last time gives the same answer.
    if (m_cursorKnown && reply->cursor_serial == m_cursorSerial)
        return m_cursorAnswer;
    const QByteArray name(xcb_xfixes_get_cursor_image_and_name_name(reply.get()),
                          xcb_xfixes_get_cursor_image_and_name_name_length(reply.get()));
    std::optional<bool> answer = textCursorFromName(name);
    if (!answer) {
        const int pixels = xcb_xfixes_get_cursor_image_and_name_cursor_image_length(reply.get());
        if (pixels >= reply->width * reply->height)
            answer = textCursorFromImage(reply->width, reply->height, reply->xhot, reply->yhot,
                                         xcb_xfixes_get_cursor_image_and_name_cursor_image(reply.get()));
    }
    m_cursorKnown = true;
    m_cursorSerial = reply->cursor_serial;
    m_cursorAnswer = answer;
    return answer;
}

std::optional<bool> XInputMonitor::textCursorFromName(const QByteArray &name)
{
    if (name.isEmpty())
        return std::nullopt;
    return name == "xterm" || name == "text" || name == "ibeam";
}

std::optional<bool> XInputMonitor::textCursorFromImage(int width, int height, int hotX, int hotY, const quint32 *pixels)
{
    if (width <= 0 || height <= 0 || !pixels)
        return std::nullopt;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((pixels[y * width + x] >> 24) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return std::nullopt;
    const double boxWidth = right - left + 1;
    const double boxHeight = bottom - top + 1;
    return boxWidth / boxHeight < 0.62 && qAbs((hotX - left) / boxWidth - 0.5) < 0.22
        && qAbs((hotY - top) / boxHeight - 0.5) < 0.22;
}
