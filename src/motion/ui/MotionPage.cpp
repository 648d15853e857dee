/*
 * Shuts a web page in with the document it was given. The policy works in layers: the profile's
 * interceptor blocks requests by scheme, the settings switch off engine features, and the page
 * itself turns down navigations, windows, dialogs and permissions. show() opens the one gap by
 * setting allowNext, which acceptNavigationRequest() uses up on the next main-frame navigation.
 * The counters blocked and refused record what was turned away and do not influence any decision.
 */
#include "motion/ui/MotionPage.h"

#include <QAuthenticator>
#include <QColor>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

// --- RequestFilter ---------------------------------------------------------

bool MotionPage::RequestFilter::allows(const QUrl &url)
{
    // These schemes carry their content along or refer to something inside the engine; https, file
    // and the rest fail the test.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
}

void MotionPage::RequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (allows(info.requestUrl()))
        return;
    ++blocked;
    info.block(true);
}

// --- MotionPage --------------------------------------------------------------

QWebEngineProfile *MotionPage::makeProfile(RequestFilter *filter, QObject *parent)
{
    // A profile without a storage name is off the record: nothing is written to disk.
    auto *profile = new QWebEngineProfile(parent);
    // The profile does not take ownership of the filter, so the caller must keep it alive as long
    // as the profile.
    profile->setUrlRequestInterceptor(filter);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    // Without this a link or script could start a download; cancelling it at once leaves no file
    // behind.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest *download) { download->cancel(); });

    QWebEngineSettings *settings = profile->settings();
    // Scripts stay on because the animations may be driven by them; the attributes below take away
    // what a script could reach beyond its page.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    return profile;
}

MotionPage::MotionPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    setBackgroundColor(Qt::transparent);
    // Nothing the page asks for is granted.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                // The engine waits for an answer to each request, so the refusal has to be given
                // explicitly.
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // Assigning an empty authenticator is how Qt cancels a login; otherwise the request would go
    // on with whatever the object holds.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator, const QString &) { *authenticator = QAuthenticator(); });
}

void MotionPage::show(const QString &document)
{
    // Must come before setHtml(), whose own load passes through acceptNavigationRequest() and
    // would be refused without it.
    allowNext = true;
    setHtml(document, QUrl());
}

bool MotionPage::acceptNavigationRequest(const QUrl &, NavigationType, bool isMainFrame)
{
    // A frame inside the page is refused without using up the permission, so it cannot take the
    // place of the document's own load.
    if (allowNext && isMainFrame) {
        allowNext = false;
        return true;
    }
    ++refused;
    return false;
}

QWebEnginePage *MotionPage::createWindow(WebWindowType)
{
    // Counted together with refused navigations, as window.open() and links to a new window end up
    // here.
    ++refused;
    return nullptr;
}

// An empty body drops the message, so a script that calls alert() carries on without a dialog
// appearing.
void MotionPage::javaScriptAlert(const QUrl &, const QString &)
{
}

bool MotionPage::javaScriptConfirm(const QUrl &, const QString &)
{
    // The script sees the same answer as when a user presses Cancel.
    return false;
}

bool MotionPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    // The result is left untouched; false makes prompt() return null in the script.
    return false;
}

void MotionPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // The model's scripts are not ours to log.
}

QStringList MotionPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    // An empty list means no file was chosen, so no file dialog ever opens for the page.
    return {};
}
