/*
 * Turns start-up facts, arguments from a second launch and links into calls on the controller.
 * launch comes first, because it records whether a tray exists and reopen later picks the Settings
 * page by that. Arguments pass from handleLaunchArguments through linksIn to openUrls, where
 * signInCode extracts the code handed to the account. Without a usable link the same path may end
 * in reopen.
 */
#include "app/AppDelegate.h"

#include "app/AppModel.h"
#include "app/services/AccountService.h"
#include "app/services/WindowService.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <QPointer>

AppDelegate::AppDelegate(AppModel &model, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_clock(clock)
{
}

bool AppDelegate::iconShown() const
{
    return m_model.showMenuBarIcon() && m_trayAvailable;
}

void AppDelegate::launch(bool launchedAtLogin, bool trayAvailable)
{
    m_trayAvailable = trayAvailable;
    m_model.start();
    if (iconShown() || launchedAtLogin)
        return;
    m_model.services().windows.showSettings(SettingsTab(SettingsTab::General));
}

void AppDelegate::reopen()
{
    const qint64 now = m_clock.monotonicMs();
    // With a first reopen at 1000 ms, one at 1500 is ignored and one at 1501 is served. Ignored
    // calls leave the recorded time alone, so steady repeats cannot hold the window back for good.
    if (m_lastReopenMs && now - *m_lastReopenMs <= reopenIgnoreMs)
        return;
    m_lastReopenMs = now;
    appLogger().info(QStringLiteral("opened again while running: showing Settings"));
    if (iconShown())
        m_model.services().windows.showSettings(std::nullopt);
    else
        m_model.services().windows.showSettings(SettingsTab(SettingsTab::General));
}

std::optional<QString> AppDelegate::signInCode(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("brindlark") || url.host() != QLatin1String("activate"))
        return std::nullopt;
    if (!url.hasQuery())
        return std::nullopt;
    // Read by hand: "code=" (an empty value) and a bare "code" (no value) differ here.
    const QString query = url.query(QUrl::FullyEncoded);
    // The query is split while still encoded, so "code=a%26b&x=1" gives "a&b"; decoding first
    // would cut the value at the ampersand.
    for (const QString &item : query.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (name != QLatin1String("code"))
            continue;
        // A bare "code" ends the search, even if a later item has a value.
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

void AppDelegate::openUrls(const QList<QUrl> &urls)
{
    AccountService &account = m_model.account();
    if (!account.apiBaseURL())
        return;
    for (const QUrl &url : urls) {
        const std::optional<QString> code = signInCode(url);
        if (!code)
            continue;
        // Never log the link or the code: the code signs in.
        appLogger().info(QStringLiteral("sign-in link received"));
        // The guarded pointer lets the callback do nothing if the controller is gone by the time
        // the exchange reports.
        QPointer<AppModel> model(&m_model);
        account.completeSignIn(*code, [model](bool exchanged) {
            if (!model || !exchanged)
                return;
            const AccountService &signedIn = model->account();
            if (signedIn.hostedAnswersEnabled() && signedIn.hasInfo())
                model->setEngineKind(AppSettings::EngineKind::Brindlark);
        });
    }
}

bool AppDelegate::isExactSignInLinkText(const QString &text)
{
    // QUrl lowercases scheme and host, so the letter case is judged on the text.
    const QLatin1String prefix("brindlark://activate");
    if (!text.startsWith(prefix))
        return false;
    const qsizetype next = prefix.size();
    return next == text.size() || text.at(next) == QLatin1Char('?') || text.at(next) == QLatin1Char('/')
           || text.at(next) == QLatin1Char('#');
}

QList<QUrl> AppDelegate::linksIn(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (url.scheme() == QLatin1String("brindlark") && !isExactSignInLinkText(argument))
            continue; // "BRINDLARK://Activate…" is not the sign-in link
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    return urls;
}

void AppDelegate::handleLaunchArguments(const QStringList &arguments)
{
    const QList<QUrl> urls = linksIn(arguments);
    if (!urls.isEmpty()) {
        openUrls(urls);
        return;
    }
    // A link that is not taken is still no "opened again".
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (!argument.startsWith(QLatin1Char('-')) && url.isValid() && !url.scheme().isEmpty())
            return;
    }
    reopen();
}

void AppDelegate::willTerminate()
{
    // Aborting comes before saving, so anything the abort changes in the history is still written.
    m_model.abortRequestsInFlight();
    m_model.store().save();
}

bool AppDelegate::launchedAsLoginItem(const QStringList &arguments)
{
    return arguments.contains(QLatin1String(autostartArgument));
}
