#include "app/StandInModePanel.h"

#include "platform/Log.h"

StandInModePanel::StandInModePanel()
{
    appLogger().info(QStringLiteral("mode panel not built in: modes are named in the log"));
}

void StandInModePanel::show(const QString &name, const QString &, const QString &)
{
    appLogger().info(QStringLiteral("mode panel: %1"), {Logger::priv(name)});
}
