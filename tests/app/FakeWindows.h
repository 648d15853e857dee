/*
 * Logs window requests in call order instead of opening anything. Only the history window has an
 * open state, set by showHistory() and cleared by closeHistory().
 */
#pragma once

#include "app/services/WindowService.h"

#include <QList>

// The Settings and history windows: records what was opened and closed.
class FakeWindows final : public WindowService
{
public:
    struct HistoryRequest
    {
        std::optional<QUuid> card;
        std::optional<QString> topic;
        // Lets a test compare a recorded request with the expected card and topic in one check.
        bool operator==(const HistoryRequest &) const = default;
    };

    QList<std::optional<SettingsTab>> settingsShown;
    QList<HistoryRequest> historyShown;
    bool historyOpen = false;
    int historyCloses = 0;

    void showSettings(const std::optional<SettingsTab> &tab) override { settingsShown.append(tab); }
    void showHistory(const std::optional<QUuid> &card, const std::optional<QString> &topic) override
    {
        historyShown.append({card, topic});
        historyOpen = true;
    }
    void closeHistory() override
    {
        ++historyCloses;
        historyOpen = false;
    }
};
