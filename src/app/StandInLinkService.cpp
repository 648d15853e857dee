#include "app/StandInLinkService.h"

#include "platform/Log.h"

StandInLinkService::StandInLinkService(QObject *parent)
    : LinkService(parent)
{
    appLogger().info(QStringLiteral("companion link not built in: companions cannot link"));
}

