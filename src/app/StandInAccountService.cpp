#include "app/StandInAccountService.h"

#include "platform/Log.h"

StandInAccountService::StandInAccountService(QObject *parent)
    : AccountService(parent)
{
    appLogger().info(QStringLiteral("hosted service not built in: answers come from the user's own key"));
}

void StandInAccountService::completeSignIn(const QString &, std::function<void(bool)> done)
{
    if (done)
        done(false);
}
