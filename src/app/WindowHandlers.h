#pragma once

#include "app/services/WindowService.h"

#include <functional>

// The window service the program hands around: each operation calls the handler that
// main.cpp sets once the window exists. A handler left unset logs one line, so a
// window that is not built yet is visible in the log instead of failing silently.
class WindowHandlers final : public WindowService
{
public:
    std::function<void(const std::optional<SettingsTab> &tab)> settings;
    std::function<void(const std::optional<QUuid> &card, const std::optional<QString> &topic)> history;
    std::function<void()> historyClose;

    void showSettings(const std::optional<SettingsTab> &tab) override;
    void showHistory(const std::optional<QUuid> &card, const std::optional<QString> &topic) override;
    void closeHistory() override;
};
