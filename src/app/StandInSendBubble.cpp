#include "app/StandInSendBubble.h"

#include "platform/Log.h"

StandInSendBubble::StandInSendBubble()
{
    appLogger().info(QStringLiteral("Send button not built in"));
}
