#include "app/StandInBalloonService.h"

#include "platform/Log.h"

StandInBalloonService::StandInBalloonService()
{
    appLogger().info(QStringLiteral("answer balloons not built in: answers are kept in the history only"));
}
