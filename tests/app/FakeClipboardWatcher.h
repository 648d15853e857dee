#pragma once

#include "app/services/ClipboardWatcherService.h"

#include <QList>

// Polling as a flag; the test reports copies.
class FakeClipboardWatcher final : public ClipboardWatcherService
{
public:
    bool wants = true;
    bool running = false;
    QList<bool> starts; // the fast flag of each start
    int stops = 0;

    void setWantsEveryCopy(bool value) override { wants = value; }
    bool wantsEveryCopy() const override { return wants; }
    void start(bool fast) override
    {
        starts.append(fast);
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
        if (wants && onCopy)
            onCopy(text);
    }
};
