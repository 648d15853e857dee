#pragma once

#include "platform/ClickCounter.h"
#include "platform/InputMonitor.h"
#include "platform/X11Connection.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <optional>

struct _XCBKeySymbols;

// Desktop input from XInput2 raw events on the root window (all master devices):
// left button, wheel buttons 4–7, keys. Raw events carry no position, so the pointer
// is asked for at each button event. The text cursor comes from XFixes: the cursor's
// name when it has one, else the shape of its image.
class XInputMonitor final : public InputMonitor
{
    Q_OBJECT

public:
    explicit XInputMonitor(X11Connection &x11, QObject *parent = nullptr);
    ~XInputMonitor() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    QPointF pointerPosition() override;
    std::optional<bool> textCursorShown() override;

    // A named cursor: "xterm", "text" and "ibeam" are text cursors, other names are
    // not; none for no name.
    static std::optional<bool> textCursorFromName(const QByteArray &name);
    // An unnamed cursor: a tall, narrow shape with the hot spot near its middle,
    // measured on the box around the image's visible pixels (ARGB, row by row).
    static std::optional<bool> textCursorFromImage(int width, int height, int hotX, int hotY, const quint32 *pixels);

private:
    struct Pointer
    {
        QPointF position;
        Modifiers modifiers;
        bool overOwnWindow = false;
    };

    void onEvent(const xcb_generic_event_t *event);
    Pointer queryPointer(bool lookForOwnWindow);
    bool focusIsOwn();
    void loadKeyboard();
    Modifiers modifiersFromMask(quint16 mask) const;

    X11Connection &m_x11;
    bool m_running = false;
    _XCBKeySymbols *m_keySymbols = nullptr;
    QHash<quint8, Modifier> m_modifierKeys; // key code → the modifier it is
    QSet<quint32> m_ignoredKeySyms;
    quint16 m_altMask = 0;
    quint16 m_superMask = 0;
    QSet<quint8> m_heldModifierKeys;
    Modifiers m_held;
    ClickCounter m_clicks;
    bool m_pressIsOurs = false;
    quint32 m_cursorSerial = 0;
    std::optional<bool> m_cursorAnswer;
    bool m_cursorKnown = false;
};
