#pragma once

#include "balloon/CaptureHiding.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class AppIdentity;
class RunningApps;

// What the pages reach outside the controller: quitting, the tray, the desktop's
// language settings and the browser. The standard one uses the real desktop; tests
// set their own.
struct SettingsEnvironment
{
    // Ends the program the way the tray menu does (the history is saved).
    std::function<void()> quit;
    // Whether the desktop shows tray icons.
    std::function<bool()> trayAvailable;
    // The command that opens the desktop's language settings; none when none is installed.
    std::function<std::optional<QStringList>()> languageSettingsCommand;
    // Starts a program on its own; false when it could not start.
    std::function<bool(const QStringList &command)> startDetached;
    // Opens an address in the user's browser.
    std::function<void(const QUrl &url)> openUrl;
    // Whether this desktop can keep windows out of screenshots and screen sharing.
    bool captureHidingSupported = CaptureHiding::supported;
    // The installed applications' names and icons, and the running applications, for
    // the Apps section. Null: the installed ones are read from the usual folders and
    // no application is running.
    AppIdentity *appIdentity = nullptr;
    RunningApps *runningApps = nullptr;

    // The real desktop; `quit` as given.
    static SettingsEnvironment standard(std::function<void()> quit);
    // The first installed of the known language-settings programs.
    static std::optional<QStringList> findLanguageSettings();
};
