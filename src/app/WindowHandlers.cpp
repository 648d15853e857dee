#include "app/WindowHandlers.h"

#include "platform/Log.h"

void WindowHandlers::showSettings(const std::optional<SettingsTab> &tab)
{
    if (settings) {
        settings(tab);
        return;
    }
    appLogger().info(QStringLiteral("settings window asked for (%1): not built in"),
                     {Logger::pub(tab ? tab->rawValue() : QStringLiteral("last page"))});
}

void WindowHandlers::showHistory(const std::optional<QUuid> &card, const std::optional<QString> &topic)
{
    if (history) {
        history(card, topic);
        return;
    }
    appLogger().info(QStringLiteral("history window asked for: not built in"));
}

void WindowHandlers::closeHistory()
{
    if (historyClose)
        historyClose();
}
