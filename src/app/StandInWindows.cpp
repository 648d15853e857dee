#include "app/StandInWindows.h"

#include "platform/Log.h"

StandInWindows::StandInWindows()
{
    appLogger().info(QStringLiteral("settings and history windows not built in"));
}

void StandInWindows::showSettings(const std::optional<SettingsTab> &tab)
{
    appLogger().info(QStringLiteral("settings window asked for (%1): not built in"),
                     {Logger::pub(tab ? tab->rawValue() : QStringLiteral("last page"))});
}
