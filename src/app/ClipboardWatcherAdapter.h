#pragma once

#include "app/services/ClipboardWatcherService.h"

class ClipboardWatcher;

// The clipboard watcher (capture/ClipboardWatcher) as the controller's
// ClipboardWatcherService; its reports and questions are passed on to this object.
class ClipboardWatcherAdapter final : public ClipboardWatcherService
{
public:
    explicit ClipboardWatcherAdapter(ClipboardWatcher &watcher);

    void setWantsEveryCopy(bool wants) override;
    bool wantsEveryCopy() const override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

private:
    ClipboardWatcher &m_watcher;
};
