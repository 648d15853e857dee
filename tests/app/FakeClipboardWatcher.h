/*
 * Replaces clipboard polling with plain fields: start() and stop() flip a flag and count their
 * calls, and copy() hands text straight to the onCopy callback.
 */
#pragma once

#include "app/services/ClipboardWatcherService.h"

#include <QList>

// Polling as a flag; the test reports copies.
class FakeClipboardWatcher final : public ClipboardWatcherService
{
public:
    bool wants = true;
    bool running = false;
    int starts = 0;
    int stops = 0;

    void setWantsEveryCopy(bool value) override { wants = value; }
    bool wantsEveryCopy() const override { return wants; }
    void start() override
    {
        ++starts;
        running = true;
    }
    void stop() override
    {
        ++stops;
        running = false;
    }
    bool isRunning() const override { return running; }

    void copy(const QString &text)
    {
        // Not gated by running: a copy reaches the callback even before start().
        if (wants && onCopy)
            onCopy(text);
    }
};
