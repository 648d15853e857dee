// Composition root: builds the real objects and hands them to the controller.
#include "app/AppDelegate.h"
#include "app/AppModel.h"
#include "app/ClipboardWatcherAdapter.h"
#include "app/HotKeysAdapter.h"
#include "app/LinkServerAdapter.h"
#include "app/SelectionReaderAdapter.h"
#include "app/SelectionWatcherAdapter.h"
#include "app/HostedAccountAdapter.h"
#include "app/RemoteConfigAdapter.h"
#include "app/StandardEngineFactory.h"
#include "app/Startup.h"
#include "app/WindowHandlers.h"
#include "balloon/ui/BalloonWiring.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/ScrollAreaAccessible.h"
#include "capture/ClipboardWatcher.h"
#include "capture/HotKeys.h"
#include "capture/SelectionReader.h"
#include "capture/SelectionWatcher.h"
#include "capture/ui/BubblePanel.h"
#include "capture/ui/ConfirmBubble.h"
#include "capture/ui/KeyPanel.h"
#include "capture/ui/TellPanel.h"
#include "capture/ui/TellView.h"
#include "companion/LinkServer.h"
#include "library/LibraryWindowController.h"
#include "menubar/ui/MenuWindow.h"
#include "menubar/ui/ModeHUD.h"
#include "menubar/ui/TrayIcon.h"
#include "platform/AccessibilityPermission.h"
#include "platform/Appearance.h"
#include "platform/AppIdentity.h"
#include "platform/AtspiBackend.h"
#include "platform/AutostartLoginItem.h"
#include "platform/BuildInfo.h"
#include "platform/AvahiAdvertiser.h"
#include "platform/Clock.h"
#include "platform/LibsecretStore.h"
#include "platform/Log.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/TimerSource.h"
#include "platform/UrlOpener.h"
#include "platform/Translations.h"
#include "platform/UserDefaults.h"
#include "platform/WindowActivations.h"
#include "platform/X11ClipboardReader.h"
#include "platform/X11Connection.h"
#include "platform/X11FrontmostApp.h"
#include "platform/X11HotKeyGrabber.h"
#include "platform/X11RunningApps.h"
#include "platform/XInputMonitor.h"
#include "platform/XTestKeySender.h"
#include "service/BrindlarkAccount.h"
#include "service/RemoteConfigStore.h"
#include "service/ServiceConfig.h"
#include "settings/SettingsWindowController.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QSettings>

#include <future>
#include <memory>
#include <thread>

namespace {

// Stands in for the X11 input monitor where there is no X11 display: never starts,
// so the selection watcher stays stopped and the controller says why.
class NoInputMonitor final : public InputMonitor
{
public:
    bool start() override { return false; }
    void stop() override {}
    bool isRunning() const override { return false; }
    QPointF pointerPosition() override { return QCursor::pos(); }
    std::optional<bool> textCursorShown() override { return std::nullopt; }
};

// The X connections opened while Qt starts.
struct DisplaysAhead
{
    X11Display watcher;
    std::unique_ptr<X11ClipboardReader> clipboard;
};

// Without an X11 display no window is known to be active.
class NoFrontmostApp final : public FrontmostApp
{
public:
    std::optional<Info> current() override { return std::nullopt; }
};

// The one-time question before switching the desktop's accessibility interface on.
void askToSwitchAccessibilityOn(std::function<void(bool)> answer)
{
    const QMessageBox::StandardButton choice = QMessageBox::question(
        nullptr, QStringLiteral("Brindlark"),
        QCoreApplication::translate("Brindlark",
                                    "Brindlark reads the text you select through the desktop's accessibility "
                                    "interface. Switch it on now?"));
    answer(choice == QMessageBox::Yes);
}

} // namespace

int main(int argc, char *argv[])
{
    LibsecretStore secrets;
    // Our own X connections (the watcher's, and the clipboard reader's) open on a
    // worker while Qt opens its own.
    std::future<DisplaysAhead> ahead = std::async(std::launch::async, [] {
        DisplaysAhead displays;
        displays.watcher = X11Connection::connectAhead();
        if (displays.watcher.connection)
            displays.clipboard = X11ClipboardReader::open();
        return displays;
    });
    QApplication app(argc, argv);
    // Before any window: a screen reader may ask a scroll area for a child it no longer has.
    ScrollAreaAccessible::install();
    // The keyring is asked what the controller needs when it is made (whether a key is
    // stored) while the rest starts.
    secrets.prepareInBackground({QString::fromLatin1(AppModel::apiKeyAccount)});
    // The session and system buses connect on a worker while the rest starts: the tray
    // icon, the accessibility check and the link's advertising each need one soon. The
    // start-up's accessibility question goes out as soon as the session bus is there.
    AtspiAccessibilityPermission accessibility;
    const std::jthread busConnector([&accessibility] {
        QDBusConnection::sessionBus();
        accessibility.askAhead();
        QDBusConnection::systemBus();
    });
    QApplication::setApplicationName(QStringLiteral("Brindlark"));
    QApplication::setOrganizationName(QStringLiteral("Brindlark"));
    QApplication::setDesktopFileName(QStringLiteral("app.brindlark.Brindlark"));
    QApplication::setQuitOnLastWindowClosed(false);
    Translations::install(app);

    // One running program per user: a second launch hands over its arguments (a
    // sign-in link, or nothing: "opened again") and ends here.
    const QStringList launchArguments = app.arguments().mid(1);
    SingleInstance instance;
    switch (instance.claim(launchArguments)) {
    case SingleInstance::Role::Secondary:
        // The X connections made ahead are not wanted after all.
        if (const DisplaysAhead displays = ahead.get(); displays.watcher.connection)
            xcb_disconnect(displays.watcher.connection);
        return 0;
    case SingleInstance::Role::Failed:
        appLogger().error(QStringLiteral("another launch could not be reached or awaited: running anyway"));
        break;
    case SingleInstance::Role::Primary:
        break;
    }
    // Ctrl+C in the terminal of `make run`, or a logout, quits the way the menu does.
    QuitSignals::install();
    appLogger().info(QStringLiteral("starting"));
    // The application's palette follows the desktop's appearance before any window is made.
    Appearance::shared();

    // The desktop: X11 when there is a display, otherwise nothing can be watched.
    DisplaysAhead displays = ahead.get();
    std::unique_ptr<X11Connection> x11 = X11Connection::open(displays.watcher);
    if (!x11)
        appLogger().error(QStringLiteral("no X11 display: selections, copies and hot keys cannot be watched"));
    AppIdentity identity;
    std::unique_ptr<FrontmostApp> frontmost;
    std::unique_ptr<InputMonitor> input;
    if (x11) {
        frontmost = std::make_unique<X11FrontmostApp>(*x11, identity);
        input = std::make_unique<XInputMonitor>(*x11);
    } else {
        frontmost = std::make_unique<NoFrontmostApp>();
        input = std::make_unique<NoInputMonitor>();
    }

    UserDefaults defaults(QString(), app.arguments());
    AutostartLoginItem loginItem;
    QtPasteboard pasteboard(x11.get(), x11 ? std::move(displays.clipboard) : nullptr);
    OwnClipboard ownClipboard(pasteboard);
    AtspiBackend accessibilityTree;
    XTestKeySender keySender;
    TimerSource &timers = TimerSource::system();

    SelectionWatcher watcher(*input, pasteboard, timers);
    SelectionWatcherAdapter watcherService(watcher);
    SelectionReader reader({accessibilityTree, pasteboard, ownClipboard, keySender, *frontmost});
    SelectionReaderAdapter readerService(reader);
    ClipboardWatcher clipboard(pasteboard, timers);
    ClipboardWatcherAdapter clipboardService(clipboard);
    X11HotKeyGrabber grabber;
    HotKeys hotKeys(grabber, timers);
    HotKeysAdapter hotKeyService(hotKeys);
    ConfirmBubble bubble(timers);
    TellPanel tellPanel(timers);

    AvahiAdvertiser advertiser;
    LinkServer linkServer(&advertiser);
    LinkServerAdapter link(linkServer);
    Balloons balloons(timers, Clock::system());
    // The hosted service, when this build (or the environment, for tests) names one.
    const ServiceConfig service = ServiceConfig::fromBuild(BuildInfo::current(), QProcessEnvironment::systemEnvironment());
    DesktopUrlOpener browser;
    BrindlarkAccount brindlarkAccount(service, secrets, browser, Clock::system(), timers, Startup::machineName());
    HostedAccountAdapter account(brindlarkAccount);
    StandardEngineFactory engines(&account);
    // Before the controller: it reads the default model while it is made.
    RemoteConfigStore remoteConfigStore(service, defaults, Clock::system(), timers);
    RemoteConfigAdapter remoteConfig(remoteConfigStore);
    ModeHUD modePanel(timers, [&input]() -> std::optional<QPoint> { return input->pointerPosition().toPoint(); });
    modePanel.keysHeld = [&grabber] { return grabber.anyKeyHeld(); };
    // The window behind a hot key goes inactive while the key is down: the panel's
    // notice waits until it is heard back.
    WindowActivations windowActivations;
    modePanel.followWindows = [&windowActivations] { windowActivations.listen(); };
    QObject::connect(&windowActivations, &WindowActivations::activated, &modePanel, &ModeHUD::windowActivated);
    QObject::connect(&windowActivations, &WindowActivations::deactivated, &modePanel, &ModeHUD::windowDeactivated);
    WindowHandlers windows;
    LibraryWindowController history;

    AppModel model(AppServices{
        .defaults = defaults,
        .secrets = secrets,
        .loginItem = loginItem,
        .accessibility = accessibility,
        .frontmost = *frontmost,
        .pasteboard = pasteboard,
        .clock = Clock::system(),
        .timers = timers,
        .link = link,
        .balloons = balloons,
        .account = account,
        .engines = engines,
        .remoteConfig = remoteConfig,
        .modePanel = modePanel,
        .windows = windows,
        .tellPanel = tellPanel,
        .hotKeys = hotKeyService,
        .watcher = watcherService,
        .reader = readerService,
        .clipboard = clipboardService,
        .bubble = bubble,
        .historyInBackground = true,
        .pointerLocation = [&input]() -> std::optional<QPointF> { return input->pointerPosition(); },
        .requestAccessibility =
            [&accessibility] {
                QSettings settings(UserDefaults::defaultFilePath(), QSettings::IniFormat);
                AccessibilityPermission::requestOnce(accessibility, settings, askToSwitchAccessibilityOn);
            },
    });

    connectBalloons(balloons, model, windows, &ownClipboard);
    history.attach(model, &ownClipboard);
    windows.history = [&history](const std::optional<QUuid> &card, const std::optional<QString> &topic) {
        history.show(card, topic);
    };
    windows.historyClose = [&history] { history.close(); };
    // The Settings window, made on its first show; its Quit ends the program the way the tray does.
    SettingsEnvironment settingsEnvironment = SettingsEnvironment::standard([] { QApplication::quit(); });
    settingsEnvironment.clipboard = &ownClipboard;
    // The Apps section names applications from the installed entries and offers the running ones.
    X11RunningApps runningApps(x11.get(), identity, QCoreApplication::applicationPid());
    settingsEnvironment.appIdentity = &identity;
    settingsEnvironment.runningApps = &runningApps;
    SettingsWindowController settingsWindow(model, settingsEnvironment);
    windows.settings = [&settingsWindow](const std::optional<SettingsTab> &tab) { settingsWindow.show(tab); };
    tellPanel.onAsk = [&model](const QString &text) { model.askTyped(text); };

    AppDelegate delegate(model, Clock::system());
    TrayIcon tray(model);
    QObject::connect(&tray, &TrayIcon::quitRequested, &app, &QApplication::quit);
    // The menu window is made on the first click, then only hidden and shown.
    std::unique_ptr<MenuWindow> menuWindow;
    QObject::connect(&tray, &TrayIcon::clicked, &tray, [&](const QRect &icon, const QPoint &pointer) {
        if (!menuWindow)
            menuWindow = std::make_unique<MenuWindow>(model, &QApplication::quit,
                                                      [&browser](const QUrl &url) { return browser.open(url); });
        menuWindow->toggle(icon, pointer);
    });
    QObject::connect(&instance, &SingleInstance::received, &delegate, &AppDelegate::handleLaunchArguments);
    // On every way out (the menu, a logout's SIGTERM, Ctrl+C) the whole history is written.
    QObject::connect(&app, &QApplication::aboutToQuit, &delegate, &AppDelegate::willTerminate);

    delegate.launch(AppDelegate::launchedAsLoginItem(launchArguments), TrayIcon::available());
    // A first launch by the browser carries its sign-in link.
    if (const QList<QUrl> links = AppDelegate::linksIn(launchArguments); !links.isEmpty())
        delegate.openUrls(links);

    return app.exec();
}
