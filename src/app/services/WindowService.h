#pragma once

#include "app/services/SettingsTab.h"

#include <optional>

// The Settings and history windows, as the controller opens and closes them.
class WindowService
{
public:
    virtual ~WindowService() = default;

    // Opens the Settings window on `tab` (none: the page it last showed) and brings it forward.
    virtual void showSettings(const std::optional<SettingsTab> &tab) = 0;
    // Closes the history window when it is open.
    virtual void closeHistory() = 0;
};
