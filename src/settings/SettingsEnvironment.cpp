/*
 * Supplies the callbacks that let the settings pages act on the real desktop. The
 * language-settings search yields a command as a list, program first and arguments after, which is
 * the shape startDetached takes apart.
 */
#include "settings/SettingsEnvironment.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>

std::optional<QStringList> SettingsEnvironment::findLanguageSettings()
{
    const QList<QStringList> known = {
        {QStringLiteral("gnome-control-center"), QStringLiteral("region")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_regionandlang")},
        {QStringLiteral("lxqt-config-locale")},
    };
    // List order is preference: with both gnome-control-center and systemsettings installed, the
    // first wins.
    for (const QStringList &command : known) {
        const QString program = QStandardPaths::findExecutable(command.first());
        if (!program.isEmpty()) {
            QStringList found = command;
            found[0] = program;
            return found;
        }
    }
    return std::nullopt;
}

SettingsEnvironment SettingsEnvironment::standard(std::function<void()> quit)
{
    // The members not named here keep the defaults from their declarations, so both application
    // pointers stay null.
    return SettingsEnvironment{
        .quit = std::move(quit),
        .trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        .languageSettingsCommand = [] { return findLanguageSettings(); },
        .startDetached =
            [](const QStringList &command) {
                // first() needs at least one element.
                if (command.isEmpty())
                    return false;
                return QProcess::startDetached(command.first(), command.mid(1));
            },
        .openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); },
    };
}
