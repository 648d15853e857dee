#pragma once

#include "platform/InputMonitor.h"

// Desktop input that the test scripts: it emits what the test tells it to.
class FakeInputMonitor final : public InputMonitor
{
public:
    bool startable = true;
    bool running = false;
    int starts = 0;
    QPointF pointer;
    std::optional<bool> textCursor;

    bool start() override
    {
        ++starts;
        running = startable;
        return running;
    }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    QPointF pointerPosition() override { return pointer; }
    std::optional<bool> textCursorShown() override { return textCursor; }

    void press(QPointF at, int clickCount = 1, Modifiers modifiers = {})
    {
        pointer = at;
        if (running)
            Q_EMIT leftButtonPressed({at, clickCount, modifiers});
    }
    void release(QPointF at, int clickCount = 1, Modifiers modifiers = {})
    {
        pointer = at;
        if (running)
            Q_EMIT leftButtonReleased({at, clickCount, modifiers});
    }
    void key(quint16 keyCode, quint32 keySym = 0)
    {
        if (running)
            Q_EMIT keyPressed({keyCode, keySym});
    }
    void modifiers(Modifiers held)
    {
        if (running)
            Q_EMIT modifiersChanged(held);
    }
    void scroll()
    {
        if (running)
            Q_EMIT scrolled();
    }
};
