#pragma once

#include "app/services/SettingsTab.h"

#include <QString>
#include <QUuid>

#include <optional>

// The Settings and history windows, as the controller and the other windows open
// and close them.
class WindowService
{
public:
    virtual ~WindowService() = default;

    // Opens the Settings window on `tab` (none: the page it last showed) and brings it forward.
    virtual void showSettings(const std::optional<SettingsTab> &tab) = 0;
    // Opens the history window and brings it forward, showing `card` when given and
    // listing only `topic` (a topic key or display name) when given.
    virtual void showHistory(const std::optional<QUuid> &card, const std::optional<QString> &topic) = 0;
    // Closes the history window when it is open.
    virtual void closeHistory() = 0;
};
