#pragma once

#include "SettingsRig.h"

#include "FakeRunningApps.h"
#include "platform/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utime.h>

// A Settings rig whose installed applications are entry files in a scratch folder and
// whose running applications are the test's.
struct AppsRig : SettingsRig
{
    QTemporaryDir scratch;
    QString applications = scratch.filePath(QStringLiteral("applications"));
    AppIdentity identity{QStringList{applications}};
    FakeRunningApps running;

    AppsRig()
    {
        QDir().mkpath(applications);
        install(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("[Desktop Entry]\nName=Text Editor\n"));
        install(QStringLiteral("firefox-esr"), QStringLiteral("[Desktop Entry]\nName=Firefox ESR\nIcon=firefox-esr\n"));
        install(QStringLiteral("org.keepassxc.KeePassXC"),
                QStringLiteral("[Desktop Entry]\nName=KeePassXC (installed)\nIcon=keepassxc\n"));
    }

    // Writes applications/<id>.desktop.
    void install(const QString &appId, const QString &contents)
    {
        QFile file(applications + u'/' + appId + QStringLiteral(".desktop"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(contents.toUtf8());
    }

    // Moves the folder's time stamp on, as a later change would.
    void touchFolder(int secondsLater)
    {
        struct utimbuf later{};
        later.actime = later.modtime = time(nullptr) + secondsLater;
        utime(QFile::encodeName(applications).constData(), &later);
    }

    SettingsEnvironment environment()
    {
        SettingsEnvironment environment = SettingsRig::environment();
        environment.appIdentity = &identity;
        environment.runningApps = &running;
        return environment;
    }
};
