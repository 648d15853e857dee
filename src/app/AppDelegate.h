#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

class AppModel;
class Clock;

// The outermost layer of the running program: starts the controller once the
// application is up, opens the Settings window by itself when nothing else would
// show the program, answers the program being launched again while it runs
// (the single-instance message), hands sign-in links to the account and saves
// the history on the way out. Main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // Reopens closer together than this are one reopen.
    static constexpr qint64 reopenIgnoreMs = 500;
    // The command-line switch that the login item's entry adds.
    static constexpr const char *autostartArgument = "--autostart";

    AppDelegate(AppModel &model, const Clock &clock, QObject *parent = nullptr);

    // Starts the controller. Then, when the program shows no icon (the setting is
    // off, or the desktop has no tray) and it was not started at log-in, opens
    // the Settings window on its General page.
    void launch(bool launchedAtLogin, bool trayAvailable);
    // The program was opened again while running: shows the Settings window.
    void reopen();
    // Sign-in links from the browser ("brindlark://activate?code=…"); others are ignored.
    void openUrls(const QList<QUrl> &urls);
    // What a second launch handed over (its arguments without the program): links
    // go to openUrls; no link at all means "opened again".
    void handleLaunchArguments(const QStringList &arguments);
    // Aborts the requests still in flight and writes the whole history at once.
    void willTerminate();

    // The text is a sign-in link by its exact letters: "brindlark://activate", then
    // nothing or a query, path or fragment.
    static bool isExactSignInLinkText(const QString &text);
    // The arguments that are links (they have a scheme); switches are left out, and so
    // are "brindlark" links whose scheme or host is not written exactly.
    static QList<QUrl> linksIn(const QStringList &arguments);
    // The login item starts the program with --autostart.
    static bool launchedAsLoginItem(const QStringList &arguments);
    // The code of a sign-in link: the value of the first "code" item of the query;
    // none when the link is not one, has no such item, or that item has no value.
    static std::optional<QString> signInCode(const QUrl &url);

private:
    bool iconShown() const;

    AppModel &m_model;
    const Clock &m_clock;
    bool m_trayAvailable = true;
    std::optional<qint64> m_lastReopenMs;
};
