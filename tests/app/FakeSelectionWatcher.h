/*
 * Holds the running state and the double-tap modifier in fields and counts the calls that set
 * them; it watches no input by itself.
 */
#pragma once

#include "app/services/SelectionWatcherService.h"

// A watcher that runs when told and reports what the test makes it report.
class FakeSelectionWatcher final : public SelectionWatcherService
{
public:
    bool running = false;
    int starts = 0;
    int stops = 0;
    std::optional<InputMonitor::Modifiers> modifier;
    int modifierSets = 0;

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
    void setDoubleTapModifier(std::optional<InputMonitor::Modifiers> value) override
    {
        // Counts calls, not changes: setting the same value twice adds two.
        ++modifierSets;
        modifier = value;
    }
    std::optional<InputMonitor::Modifiers> doubleTapModifier() const override { return modifier; }
};
