#pragma once

#include <QList>
#include <QString>

// The applications running now with a window the user works in (the ones a task bar
// shows), for the Settings window's add menus. Main thread only.
class RunningApps
{
public:
    struct App
    {
        // The desktop-file id (AppIdentity); empty when nothing names the application.
        QString appId;
        // The name to show: the desktop entry's, else what the window says.
        QString name;
        // The desktop entry's Icon (a theme name or an absolute path); empty when none.
        QString iconName;
        qint64 pid = 0;

        friend bool operator==(const App &, const App &) = default;
    };

    virtual ~RunningApps() = default;

    // One entry per process, in the order the desktop reports their windows; empty
    // when there is no desktop to ask.
    virtual QList<App> list() = 0;
};
