#include "balloon/ui/MotionWebView.h"

#include "platform/Log.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

namespace {

const Logger &motionLogger()
{
    static const Logger logger(QStringLiteral("motion"));
    return logger;
}

const char *const kLightVariables =
    "--fg:#1A1A1E;--muted:#7C7D84;--surface:#F1EDE5;--accent:#E0A800;--accent2:#1F6FEB;--good:#1E8E3E;--bad:#C5221F;";
const char *const kDarkVariables =
    "--fg:#F3F1EC;--muted:#8F8E89;--surface:#1F2024;--accent:#FFD84D;--accent2:#7AB3FF;--good:#5BD778;--bad:#FF7B72;";

// setHtml() hands the engine a data: address of this form.
const QByteArray kAddressPrefix = QByteArrayLiteral("data:text/html;charset=UTF-8,");

} // namespace

// --- Coordinator -----------------------------------------------------------

MotionWebView::Coordinator::Coordinator(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    setBackgroundColor(Qt::transparent);
    // Nothing the page asks for is granted.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator, const QString &) { *authenticator = QAuthenticator(); });
}

bool MotionWebView::Coordinator::acceptNavigationRequest(const QUrl &, NavigationType, bool isMainFrame)
{
    if (allowNext && isMainFrame) {
        allowNext = false;
        return true;
    }
    ++refused;
    return false;
}

QWebEnginePage *MotionWebView::Coordinator::createWindow(WebWindowType)
{
    ++refused;
    return nullptr;
}

void MotionWebView::Coordinator::javaScriptAlert(const QUrl &, const QString &)
{
}

bool MotionWebView::Coordinator::javaScriptConfirm(const QUrl &, const QString &)
{
    return false;
}

bool MotionWebView::Coordinator::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}

void MotionWebView::Coordinator::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                                          const QString &)
{
    // The model's scripts are not ours to log.
}

QStringList MotionWebView::Coordinator::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    return {};
}

// --- RequestFilter ---------------------------------------------------------

bool MotionWebView::RequestFilter::allows(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
}

void MotionWebView::RequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (allows(info.requestUrl()))
        return;
    ++blocked;
    info.block(true);
}

// --- MotionWebView -----------------------------------------------------------

MotionWebView::MotionWebView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

MotionWebView::~MotionWebView()
{
    // The page goes before its profile.
    delete m_view;
    delete m_page;
    delete m_profile;
    delete m_filter;
}

void MotionWebView::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString MotionWebView::document(const QString &html, bool dark)
{
    static const QRegularExpression doctype(QStringLiteral("<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString markup = html;
    const QRegularExpressionMatch match = doctype.match(markup);
    if (match.hasMatch())
        markup.remove(match.capturedStart(), match.capturedLength());

    QString out;
    out.reserve(markup.size() + 1024);
    out += QStringLiteral("<!doctype html>\n");
    out += QStringLiteral("<meta charset=\"utf-8\">\n");
    out += QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
                          "'unsafe-inline'; script-src 'unsafe-inline'; img-src data: blob:; font-src data:; "
                          "media-src data: blob:\">\n");
    out += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, maximum-scale=1, "
                          "user-scalable=no\">\n");
    out += QStringLiteral("<style>\n");
    out += QStringLiteral(":root{color-scheme:") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
        + u';' + QLatin1String(dark ? kDarkVariables : kLightVariables) + QStringLiteral("}\n");
    out += QStringLiteral("html,body{margin:0;padding:0;width:100%;height:100%;background:transparent;"
                          "color:var(--fg);font:15px -apple-system,system-ui,sans-serif;overflow:hidden;"
                          "-webkit-user-select:none;-webkit-touch-callout:none}\n");
    out += QStringLiteral("body{display:flex;align-items:center;justify-content:center}\n");
    out += QStringLiteral("svg,canvas{display:block;width:100%;height:100%;max-width:100vw;max-height:100vh}\n");
    out += QStringLiteral("</style>\n");
    out += markup;
    return out;
}

QString MotionWebView::loadKey(const QString &html, int replay, bool dark)
{
    return QString::number(replay) + u'|' + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + u'|'
        + QString::number(qHash(html));
}

bool MotionWebView::fitsEngine(const QString &document)
{
    const QByteArray utf8 = document.toUtf8();
    // Cheap bound first: percent-encoding at most triples the bytes.
    if (kAddressPrefix.size() + utf8.size() * 3 <= maxAddressLength)
        return true;
    if (kAddressPrefix.size() + utf8.size() > maxAddressLength)
        return false;
    return kAddressPrefix.size() + utf8.toPercentEncoding().size() <= maxAddressLength;
}

void MotionWebView::setContent(const QString &html, int replay, bool dark)
{
    m_html = html;
    m_replay = replay;
    m_dark = dark;
    m_hasContent = true;
    if (m_view)
        apply();
}

void MotionWebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_view && m_hasContent) {
        ensureView();
        apply();
    }
}

void MotionWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

void MotionWebView::ensureView()
{
    if (m_view)
        return;
    // A profile without a storage name is off the record: nothing is written to disk.
    m_profile = new QWebEngineProfile();
    m_filter = new RequestFilter();
    m_profile->setUrlRequestInterceptor(m_filter);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    QWebEngineSettings *settings = m_profile->settings();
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

    m_page = new Coordinator(m_profile, nullptr);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAcceptDrops(false);
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    m_view->setGeometry(rect());
    m_view->show();
}

void MotionWebView::apply()
{
    const QString key = loadKey(m_html, m_replay, m_dark);
    if (key == m_page->loaded)
        return;
    m_page->loaded = key;
    QString page = document(m_html, m_dark);
    if (!fitsEngine(page)) {
        motionLogger().error(QStringLiteral("animation document too large for the web engine: %1 bytes"),
                             {Logger::pub(qint64(page.toUtf8().size()))});
        page.clear();
    }
    m_page->allowNext = true;
    m_page->setHtml(page, QUrl());
    Q_EMIT documentLoaded(key);
}
