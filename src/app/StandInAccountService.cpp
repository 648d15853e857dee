#include "app/StandInAccountService.h"

#include "platform/Log.h"

#include <QCoreApplication>

StandInAccountService::StandInAccountService(QObject *parent)
    : AccountService(parent)
{
    appLogger().info(QStringLiteral("hosted service not built in: answers come from the user's own key"));
}

QString StandInAccountService::statusLine() const
{
    return QCoreApplication::translate("Brindlark", "Not signed in");
}

void StandInAccountService::completeSignIn(const QString &, std::function<void(bool)> done)
{
    if (done)
        done(false);
}
