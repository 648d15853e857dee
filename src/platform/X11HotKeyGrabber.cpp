#include "platform/X11HotKeyGrabber.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#define explicit explicit_ // a field of xkb.h bears a C++ keyword's name
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

const Logger &grabLog()
{
    static const Logger logger(QStringLiteral("hotkeys"));
    return logger;
}

// The eight modifier bits of a key event's state; the keyboard group lives above them.
constexpr quint16 realModifierBits = 0xff;

} // namespace

X11HotKeyGrabber::X11HotKeyGrabber(QObject *parent)
    : HotKeyGrabber(parent)
{
    m_regrabTimer.setSingleShot(true);
    m_regrabTimer.setInterval(0); // one regrab for a burst of mapping events
    connect(&m_regrabTimer, &QTimer::timeout, this, &X11HotKeyGrabber::regrabAll);
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &X11HotKeyGrabber::checkGrabs);

    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->connection())
        return;
    m_connection = app->connection();

    int screen = 0;
    char *host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screen && it.rem > 1; ++i)
        xcb_screen_next(&it);
    m_root = it.data ? it.data->root : 0;
    if (!m_root) {
        m_connection = nullptr;
        return;
    }

    if (const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(m_connection, &xcb_xkb_id);
        xkb && xkb->present)
        m_xkbEventBase = xkb->first_event;
    // The answers are taken in by the first grab: the start goes on meanwhile.
    askKeyboard();
    enableDetectableAutoRepeat();
}

X11HotKeyGrabber::~X11HotKeyGrabber()
{
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // The connection belongs to Qt and goes with the application object.
    if (m_connection && qGuiApp) {
        for (Grab &grab : m_grabs)
            releaseKeys(grab);
        if (m_autoRepeatAnswer)
            xcb_discard_reply(m_connection, *m_autoRepeatAnswer);
        if (m_keyboardAsked) {
            xcb_discard_reply(m_connection, m_keyboardAsked->modifiers);
            xcb_discard_reply(m_connection, m_keyboardAsked->mapping);
            if (m_keyboardAsked->symbols)
                xcb_key_symbols_free(m_keyboardAsked->symbols);
        }
        xcb_flush(m_connection);
    }
}

quint16 X11HotKeyGrabber::toX11Modifiers(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & HotKeyModifier::Control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyModifier::Option)
        mask |= XCB_MOD_MASK_1; // Alt
    if (modifiers & HotKeyModifier::Command)
        mask |= XCB_MOD_MASK_4; // Super
    if (modifiers & HotKeyModifier::Shift)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

quint32 X11HotKeyGrabber::fromX11Modifiers(quint16 mask)
{
    quint32 modifiers = 0;
    if (mask & XCB_MOD_MASK_CONTROL)
        modifiers |= HotKeyModifier::Control;
    if (mask & XCB_MOD_MASK_1)
        modifiers |= HotKeyModifier::Option;
    if (mask & XCB_MOD_MASK_4)
        modifiers |= HotKeyModifier::Command;
    if (mask & XCB_MOD_MASK_SHIFT)
        modifiers |= HotKeyModifier::Shift;
    return modifiers;
}

quint32 X11HotKeyGrabber::keySymFor(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + quint32(key - Qt::Key_A); // the unshifted symbol names the key
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + quint32(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return XK_F1 + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_PageUp: return XK_Page_Up;
    case Qt::Key_PageDown: return XK_Page_Down;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    default: return 0;
    }
}

int X11HotKeyGrabber::grab(quint32 id, const Combination &combination)
{
    ungrab(id);
    if (!m_connection)
        return NoDisplay;
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    Grab grab{combination, {}};
    if (const int status = grabKeys(grab))
        return status;
    m_grabs.insert(id, grab);
    return 0;
}

void X11HotKeyGrabber::ungrab(quint32 id)
{
    m_down.remove(id);
    const auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    if (m_connection) {
        releaseKeys(*it);
        xcb_flush(m_connection);
    }
    m_grabs.erase(it);
}

quint32 X11HotKeyGrabber::heldModifiers() const
{
    if (!m_connection)
        return 0;
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    return reply ? fromX11Modifiers(reply->mask) : 0;
}

bool X11HotKeyGrabber::anyKeyHeld()
{
    if (!m_connection)
        return false;
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    if (!keymap)
        return false;
    quint8 keys[sizeof keymap->keys];
    std::memcpy(keys, keymap->keys, sizeof keys);
    // Lock keys are states the user switches, not keys a combination is held with.
    takeKeyboard();
    for (const quint32 lock : {XK_Caps_Lock, XK_Shift_Lock, XK_Num_Lock, XK_Scroll_Lock})
        for (const quint8 code : m_keycodes.value(lock))
            keys[code / 8] &= quint8(~(1u << (code % 8)));
    return std::any_of(std::begin(keys), std::end(keys), [](quint8 byte) { return byte != 0; });
}

QList<X11HotKeyGrabber::Key> X11HotKeyGrabber::keysFor(const Combination &combination)
{
    takeKeyboard();
    const quint32 sym = keySymFor(combination.key);
    const QList<quint8> keycodes = sym ? m_keycodes.value(sym) : QList<quint8>();
    QList<Key> keys;
    if (keycodes.isEmpty())
        return keys;

    const quint16 mask = toX11Modifiers(combination.modifiers);
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask && m_numLockMask != XCB_MOD_MASK_LOCK)
        variants << m_numLockMask << quint16(m_numLockMask | XCB_MOD_MASK_LOCK);
    for (const quint8 keycode : keycodes) {
        for (const quint16 variant : std::as_const(variants))
            keys.append({keycode, quint16(mask | variant)});
    }
    return keys;
}

void X11HotKeyGrabber::grabKey(Grab &grab, Key key)
{
    grab.unchecked.append(xcb_grab_key_checked(m_connection, 0, m_root, key.second, key.first, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC)
                              .sequence);
    grab.grabbed.append(key);
}

int X11HotKeyGrabber::grabKeys(Grab &grab)
{
    grab.grabbed.clear();
    const QList<Key> keys = keysFor(grab.combination);
    if (keys.isEmpty())
        return UnknownKey;
    for (const Key &key : keys)
        grabKey(grab, key);
    xcb_flush(m_connection);
    m_checkTimer.start();
    return 0;
}

void X11HotKeyGrabber::checkGrabs()
{
    if (!m_connection)
        return;
    // The first check waits for the server; the answers to every earlier request come with it.
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        int status = 0;
        for (const unsigned int sequence : std::as_const(it->unchecked)) {
            if (XcbReply<xcb_generic_error_t> error{xcb_request_check(m_connection, xcb_void_cookie_t{sequence})}) {
                if (status == 0)
                    status = error->error_code;
            }
        }
        it->unchecked.clear();
        if (status == 0) {
            ++it;
            continue;
        }
        // Half a combination is worse than none: the variants we did get go too.
        const quint32 id = it.key();
        releaseKeys(*it);
        m_down.remove(id);
        it = m_grabs.erase(it);
        Q_EMIT lost(id, status);
    }
    xcb_flush(m_connection);
    if (m_autoRepeatAnswer) {
        XcbReply<xcb_xkb_per_client_flags_reply_t> flags(
            xcb_xkb_per_client_flags_reply(m_connection, xcb_xkb_per_client_flags_cookie_t{*m_autoRepeatAnswer}, nullptr));
        m_autoRepeatAnswer.reset();
        if (!flags || !(flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT))
            grabLog().error(QStringLiteral("detectable auto-repeat is not available: held hot keys stop repeating early"));
    }
}

void X11HotKeyGrabber::releaseKeys(Grab &grab)
{
    // Answers nobody will read are let go.
    for (const unsigned int sequence : std::as_const(grab.unchecked))
        xcb_discard_reply(m_connection, sequence);
    grab.unchecked.clear();
    for (const auto &[keycode, mask] : grab.grabbed)
        xcb_ungrab_key(m_connection, keycode, m_root, mask);
}

void X11HotKeyGrabber::readKeyboard()
{
    // Answers still out were asked before the change that brings us here.
    takeKeyboard();
    askKeyboard();
    takeKeyboard();
}

void X11HotKeyGrabber::askKeyboard()
{
    if (m_keyboardAsked)
        return;
    // Every question goes out before the first answer is waited for.
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    KeyboardQuestions questions;
    questions.modifiers = xcb_get_modifier_mapping(m_connection).sequence;
    questions.symbols = xcb_key_symbols_alloc(m_connection);
    questions.mapping =
        xcb_get_keyboard_mapping(m_connection, setup->min_keycode, quint8(setup->max_keycode - setup->min_keycode + 1))
            .sequence;
    xcb_flush(m_connection);
    m_keyboardAsked = questions;
}

void X11HotKeyGrabber::takeKeyboard()
{
    if (!m_keyboardAsked)
        return;
    const KeyboardQuestions questions = *m_keyboardAsked;
    m_keyboardAsked.reset();
    xcb_key_symbols_t *symbols = questions.symbols;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode;
    const int last = setup->max_keycode;
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping_cookie_t{questions.mapping}, nullptr));
    m_keycodes.clear();
    if (symbols && mapping) {
        // Column by column, as xcb's own lookup goes, so each symbol's codes keep its order.
        for (int column = 0; column < mapping->keysyms_per_keycode; ++column) {
            for (int code = first; code <= last; ++code) {
                if (const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, xcb_keycode_t(code), column)) {
                    QList<quint8> &codes = m_keycodes[sym];
                    if (!codes.contains(quint8(code)))
                        codes.append(quint8(code));
                }
            }
        }
    }
    if (symbols)
        xcb_key_symbols_free(symbols);

    // NumLock sits on whichever modifier the keyboard's modifier map gives it.
    m_numLockMask = 0;
    const QList<quint8> numLockCodes = m_keycodes.value(XK_Num_Lock);
    XcbReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping_cookie_t{questions.modifiers}, nullptr));
    if (numLockCodes.isEmpty() || !map)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !m_numLockMask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == XCB_NO_SYMBOL)
                continue;
            if (numLockCodes.contains(code))
                m_numLockMask = quint16(1u << modifier);
        }
    }
}

void X11HotKeyGrabber::enableDetectableAutoRepeat()
{
    if (!m_xkbEventBase)
        return;
    // Without it the server turns a held key into release/press pairs, and the
    // first fake release would end the repetition. The server takes both requests
    // in order; the answer is read with the grabs'.
    xcb_discard_reply(m_connection,
                      xcb_xkb_use_extension(m_connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION).sequence);
    m_autoRepeatAnswer =
        xcb_xkb_per_client_flags(m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0)
            .sequence;
    xcb_flush(m_connection);
    m_checkTimer.start();
}

void X11HotKeyGrabber::regrabAll()
{
    if (!m_connection)
        return;
    // The server announces a new keyboard at every switch between keyboard devices
    // (a second keyboard, XTest), mostly with the same map. The grabs stay in place
    // throughout: a hot key pressed meanwhile must not reach the focused window.
    // Only a combination whose keys really changed is grabbed on its new keys first,
    // and its old keys let go after, in one batch the server takes in order.
    readKeyboard();
    QSet<Key> held;    // every key a grab keeps
    QList<Key> stale;  // keys of ours no grab wants any more
    QList<quint32> gone;
    bool asked = false;
    for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
        const QList<Key> keys = keysFor(it->combination);
        const QSet<Key> now(keys.cbegin(), keys.cend());
        const QSet<Key> before(it->grabbed.cbegin(), it->grabbed.cend());
        held += now;
        if (now == before)
            continue;
        m_down.remove(it.key());
        const QList<Key> old = std::exchange(it->grabbed, {});
        for (const Key &key : keys) {
            if (before.contains(key)) {
                it->grabbed.append(key);
            } else {
                grabKey(*it, key);
                asked = true;
            }
        }
        for (const Key &key : old) {
            if (!now.contains(key))
                stale.append(key);
        }
        if (keys.isEmpty())
            gone.append(it.key());
    }
    for (const Key &key : std::as_const(stale)) {
        if (!held.contains(key))
            xcb_ungrab_key(m_connection, key.first, m_root, key.second);
    }
    xcb_flush(m_connection);
    if (asked)
        m_checkTimer.start();
    for (const quint32 id : std::as_const(gone)) {
        releaseKeys(m_grabs[id]);
        m_grabs.remove(id);
        Q_EMIT lost(id, UnknownKey);
    }
}

bool X11HotKeyGrabber::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_connection)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    switch (type) {
    case XCB_KEY_PRESS: {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (key->event == m_root)
            keyPressed(key->detail, key->state, key->time);
        break;
    }
    case XCB_KEY_RELEASE: {
        const auto *key = reinterpret_cast<const xcb_key_release_event_t *>(event);
        keyReleased(key->detail, key->time);
        break;
    }
    case XCB_MAPPING_NOTIFY: {
        const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
        if (mapping->request != XCB_MAPPING_POINTER && !m_grabs.isEmpty())
            m_regrabTimer.start();
        break;
    }
    default:
        if (m_xkbEventBase && type == m_xkbEventBase) {
            // Every XKB event shares one event code; the second byte tells them apart.
            const quint8 xkbType = reinterpret_cast<const quint8 *>(event)[1];
            if ((xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) && !m_grabs.isEmpty())
                m_regrabTimer.start();
        }
        break;
    }
    // Qt goes on with the event and takes its time as the user's last action.
    return false;
}

void X11HotKeyGrabber::keyPressed(quint8 keycode, quint16 state, quint32 time)
{
    // The grab variants already carry the lock bits, so the state matches one as it is.
    const QPair<quint8, quint16> key(keycode, state & realModifierBits);
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (!it->grabbed.contains(key))
            continue;
        if (m_down.contains(it.key()))
            return; // the keyboard's auto-repeat: one press while the key stays down
        m_down.insert(it.key(), keycode);
        Q_EMIT pressed(it.key(), time);
        return;
    }
}

void X11HotKeyGrabber::keyReleased(quint8 keycode, quint32 time)
{
    // The modifiers may be up already: a release is matched by its key alone.
    for (auto it = m_down.begin(); it != m_down.end();) {
        if (it.value() == keycode) {
            const quint32 id = it.key();
            it = m_down.erase(it);
            Q_EMIT released(id, time);
        } else {
            ++it;
        }
    }
}
