#include "platform/UrlOpener.h"

#include "platform/Log.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

bool DesktopUrlOpener::open(const QUrl &url)
{
    const Logger logger(QStringLiteral("browser"));
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && QDesktopServices::openUrl(url))
        return true;
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        logger.error(QStringLiteral("the browser could not be opened: xdg-open is not installed"));
        return false;
    }
    if (!QProcess::startDetached(xdgOpen, {url.toString(QUrl::FullyEncoded)})) {
        logger.error(QStringLiteral("the browser could not be opened: xdg-open did not start"));
        return false;
    }
    return true;
}
