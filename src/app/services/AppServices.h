#pragma once

#include <QLocale>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AccessibilityPermission;
class AccountService;
class BalloonService;
class ClipboardWatcherService;
class Clock;
class EngineFactory;
class FrontmostApp;
class HotKeyService;
class LinkService;
class LoginItem;
class ModePanelService;
class Pasteboard;
class RemoteConfigService;
class SecretStore;
class SelectionReaderService;
class SelectionWatcherService;
class SendBubbleService;
class TellPanelService;
class TimerSource;
class UserDefaults;
class WindowService;

// Everything the controller talks to, handed in once at construction: main.cpp
// fills it with the real objects, tests with fakes. Every object outlives the
// controller. Fields in the order a designated initializer must name them.
struct AppServices
{
    // The settings file with its argument and default layers.
    UserDefaults &defaults;
    // The secret store (API key, pairing code).
    SecretStore &secrets;
    LoginItem &loginItem;
    AccessibilityPermission &accessibility;
    FrontmostApp &frontmost;
    Pasteboard &pasteboard;
    const Clock &clock;
    TimerSource &timers;

    LinkService &link;
    BalloonService &balloons;
    AccountService &account;
    EngineFactory &engines;
    RemoteConfigService &remoteConfig;
    ModePanelService &modePanel;
    WindowService &windows;
    TellPanelService &tellPanel;
    HotKeyService &hotKeys;
    SelectionWatcherService &watcher;
    SelectionReaderService &reader;
    ClipboardWatcherService &clipboard;
    SendBubbleService &bubble;

    // The history file's folder; empty: the standard one.
    QString historyDirectory = {};
    // Start-up reads the history on a worker thread and goes on without waiting for
    // it (the program); false: it reads it before going on (most tests).
    bool historyInBackground = false;
    // The user's languages, first preferred first; they choose the default answer language.
    QStringList uiLanguages = QLocale::system().uiLanguages();
    // The pointer on the desktop (logical pixels from the top left); none without a
    // screen. Empty: the cursor position Qt reports.
    std::function<std::optional<QPointF>()> pointerLocation = {};
    // Asks the user to let Brindlark read other applications (the send key while
    // access is missing). Empty: only logged.
    std::function<void()> requestAccessibility = {};
};
