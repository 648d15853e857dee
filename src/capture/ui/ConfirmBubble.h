#pragma once

#include "app/services/SendBubbleService.h"
#include "platform/ScreenArea.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class BubblePanel;
class Timer;
class TimerSource;

// The Send bubble: a small "Send" button shown beside the pointer once a
// selection has been read, when each selection waits for the user's
// confirmation. One click sends; unclicked, it goes away when it expires.
// It never takes the keyboard, so the other application keeps its selection.
class ConfirmBubble : public QObject, public SendBubbleService
{
    Q_OBJECT

public:
    explicit ConfirmBubble(TimerSource &timers, QObject *parent = nullptr);
    ~ConfirmBubble() override;

    // onExpire (set once by the controller) runs when the bubble expires unclicked.

    // Shows a new bubble beside the pointer (global logical coordinates),
    // replacing any bubble already shown. onConfirm runs on a click.
    void show(const QPointF &pointer, double expirySeconds, std::function<void()> onConfirm) override;
    // Takes the bubble away; neither callback runs.
    void dismiss() override;
    bool isShown() const override { return m_panel != nullptr; }

    // The bubble's window while it is shown.
    BubblePanel *panel() const { return m_panel; }

    // Where a bubble of the given size goes for a pointer: its top-left corner.
    // Its bottom-left corner sits 10 right of and 12 above the pointer, kept 4
    // inside the available area of the screen under the pointer (else the main
    // screen); when it does not fit, its right and top edges stay inside.
    static QPoint placement(const QPoint &pointer, const QSize &size, const QList<ScreenArea> &screens);

    static constexpr int fadeInMs = 120;

private:
    void click();
    void expire();

    QPointer<BubblePanel> m_panel;
    std::unique_ptr<Timer> m_expiry;
    std::function<void()> m_onConfirm;
};
