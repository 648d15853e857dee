#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The real program as the desktop tests run it: against the fake model service, with
// a configuration, history and cache of its own under a scratch folder.
namespace ProgramUnderTest {

inline QProcessEnvironment environment(const QUrl &service, const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ANTHROPIC_BASE_URL"), service.toString());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    return environment;
}

// Capturing switched on through the program's argument domain, then `settings`.
inline QStringList arguments(const QStringList &settings = {})
{
    return QStringList{QStringLiteral("-capturing"), QStringLiteral("true")} + settings;
}

// Asks the program to quit, and ends it when it does not within `graceMs`.
inline void stop(QProcess &program, int graceMs = 5000)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(graceMs)) {
        program.kill();
        program.waitForFinished(3000);
    }
}

} // namespace ProgramUnderTest
