#include "app/StandInRemoteConfig.h"

#include "platform/Log.h"

StandInRemoteConfig::StandInRemoteConfig(QObject *parent)
    : RemoteConfigService(parent)
{
    appLogger().info(QStringLiteral("remote configuration not built in: no notices or default model"));
}
