#pragma once

#include "capture/DoubleTapDetector.h"
#include "platform/Clock.h"
#include "platform/InputMonitor.h"
#include "platform/Pasteboard.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Watches the mouse, keys, modifiers and scrolling anywhere on the desktop and turns
// them into three reports for the controller: a trigger shortly after every left
// press and after every click or selection gesture has settled, an activity report
// for each key press and scroll, and a double tap of the chosen modifier. It settles
// timing and geometry only; what a trigger leads to is the controller's decision.
// Main thread only; the callbacks are called there.
class SelectionWatcher : public QObject
{
    Q_OBJECT

public:
    struct Trigger
    {
        enum class Kind { Press, Click, Gesture };

        Kind kind = Kind::Press;
        // A text cursor was seen at the press or the release; none when its shape
        // gave no decision; always none for a press.
        std::optional<bool> textCursor;
        // The clipboard's change count at the mouse press (for a press: when the
        // report is made).
        qint64 clipboardAtPress = 0;

        friend bool operator==(const Trigger &, const Trigger &) = default;
    };

    struct Activity
    {
        enum class Kind { Key, Scroll };

        Kind kind = Kind::Scroll;
        quint16 keyCode = 0; // for a key: its hardware key code
        quint32 keySym = 0;  // for a key: its symbol

        static Activity key(quint16 keyCode, quint32 keySym) { return {Kind::Key, keyCode, keySym}; }
        static Activity scroll() { return {Kind::Scroll, 0, 0}; }
        bool isEscape() const { return kind == Kind::Key && keySym == InputMonitor::escapeKeySym; }

        friend bool operator==(const Activity &, const Activity &) = default;
    };

    static constexpr qint64 pressDelayMs = 45;
    static constexpr qint64 settleDelayMs = 120;
    static constexpr qint64 doubleClickSettleDelayMs = 320;
    // A move of more than this many logical pixels between press and release is a drag.
    static constexpr double clickSlop = 4.0;

    SelectionWatcher(InputMonitor &input, Pasteboard &pasteboard, TimerSource &timers = TimerSource::system(),
                     const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~SelectionWatcher() override;

    std::function<void(const Trigger &)> onTrigger;
    std::function<void(const Activity &)> onActivity;
    std::function<void()> onDoubleTap;

    // The modifier whose double tap is reported; none switches that report off.
    void setDoubleTapModifier(std::optional<InputMonitor::Modifiers> modifier);
    std::optional<InputMonitor::Modifiers> doubleTapModifier() const { return m_doubleTap.doubleTapModifier(); }

    // Starts watching; does nothing while running. When the desktop's input cannot be
    // watched the watcher stays stopped.
    void start();
    // Stops watching and drops the reports not yet made. The double-tap state stays.
    void stop();
    bool isRunning() const { return !m_monitors.isEmpty(); }

private:
    void handleMouseDown(const InputMonitor::ButtonEvent &event);
    void handleMouseUp(const InputMonitor::ButtonEvent &event);
    void handleKeyDown(const InputMonitor::KeyEvent &event);
    void handleScroll();
    void handleFlagsChanged(InputMonitor::Modifiers held);
    void report(const Trigger &trigger);

    InputMonitor &m_input;
    Pasteboard &m_pasteboard;
    DoubleTapDetector m_doubleTap;
    QList<QMetaObject::Connection> m_monitors;
    QPointF m_downPoint;
    std::optional<bool> m_downTextCursor;
    qint64 m_downClipboard = 0;
    // The click or gesture report waiting for its settle time, and the press report.
    std::unique_ptr<Timer> m_pending;
    Trigger m_pendingTrigger;
    std::unique_ptr<Timer> m_pressProbe;
};
