#pragma once

#include "app/services/WindowService.h"

// Stands in for the Settings and history windows until they are built: opens nothing.
// Says so once in the log.
class StandInWindows final : public WindowService
{
public:
    StandInWindows();

    void showSettings(const std::optional<SettingsTab> &tab) override;
    void closeHistory() override {}
};
