// Composition root: builds the real objects and hands them to the controller.
#include "core/AccentColors.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"
#include "platform/Symbols.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlark"));
    QApplication::setOrganizationName(QStringLiteral("Brindlark"));
    QApplication::setDesktopFileName(QStringLiteral("app.brindlark.Brindlark"));
    QApplication::setQuitOnLastWindowClosed(false);
    Translations::install(app);
    // Ctrl+C in the terminal of `make run`, or a logout, quits the way the menu does.
    QuitSignals::install();

    appLogger().info(QStringLiteral("starting"));

    QSystemTrayIcon tray;
    QMenu menu;
    menu.addAction(QObject::tr("Quit Brindlark"), &app, &QApplication::quit);
    tray.setContextMenu(&menu);
    // The accent colour reads on light and dark panels alike.
    tray.setIcon(Symbols::icon(QStringLiteral("highlighter"), markerYellow()));
    tray.setToolTip(QStringLiteral("Brindlark"));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
    else
        appLogger().info(QStringLiteral("no system tray available"));

    return app.exec();
}
