#include "app/StandInTellPanel.h"

#include "platform/Log.h"

StandInTellPanel::StandInTellPanel()
{
    appLogger().info(QStringLiteral("typed-question panel not built in"));
}
