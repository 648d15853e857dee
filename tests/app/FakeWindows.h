#pragma once

#include "app/services/WindowService.h"

#include <QList>

// The Settings and history windows: records what was opened and closed.
class FakeWindows final : public WindowService
{
public:
    QList<std::optional<SettingsTab>> settingsShown;
    bool historyOpen = false;
    int historyCloses = 0;

    void showSettings(const std::optional<SettingsTab> &tab) override { settingsShown.append(tab); }
    void closeHistory() override
    {
        ++historyCloses;
        historyOpen = false;
    }
};
