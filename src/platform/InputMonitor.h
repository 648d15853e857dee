#pragma once

#include <QFlags>
#include <QObject>
#include <QPointF>

#include <optional>

// Mouse, key, modifier and scroll activity anywhere on the desktop, seen without
// taking anything away from the application that receives it. Events over or into
// this program's own windows are never reported. Positions are in logical pixels
// from the top left of the virtual desktop. Main thread only.
class InputMonitor : public QObject
{
    Q_OBJECT

public:
    // The modifier keys that count for gestures and double taps; left and right keys
    // count alike, lock keys never.
    enum class Modifier : quint32 {
        Shift = 0x20000,
        Control = 0x40000,
        Alt = 0x80000,
        Super = 0x100000,
    };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    struct ButtonEvent
    {
        QPointF position;
        // 1 for a single click, 2 for the second press of a double click, and so on;
        // a release carries the count of its press.
        int clickCount = 1;
        // Modifiers held when the event was seen.
        Modifiers modifiers;

        friend bool operator==(const ButtonEvent &, const ButtonEvent &) = default;
    };

    struct KeyEvent
    {
        quint16 keyCode = 0; // the hardware key code
        quint32 keySym = 0;  // the key's symbol in the first group, unshifted (0 when unknown)

        friend bool operator==(const KeyEvent &, const KeyEvent &) = default;
    };

    static constexpr quint32 escapeKeySym = 0xff1b;

    using QObject::QObject;

    // Starts reporting; false when the desktop's input cannot be watched.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Where the pointer is now.
    virtual QPointF pointerPosition() = 0;
    // Whether the pointer shows a text cursor now: true, false, or none when its
    // shape does not allow a decision.
    virtual std::optional<bool> textCursorShown() = 0;

Q_SIGNALS:
    void leftButtonPressed(const InputMonitor::ButtonEvent &event);
    void leftButtonReleased(const InputMonitor::ButtonEvent &event);
    // Every key that is not a modifier.
    void keyPressed(const InputMonitor::KeyEvent &event);
    // The set of held modifiers changed (a modifier key went down or up).
    void modifiersChanged(InputMonitor::Modifiers held);
    // One step of a wheel or touchpad scroll, in any direction.
    void scrolled();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(InputMonitor::Modifiers)
