#pragma once

#include <QString>
#include <QWidget>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;
class QWebEngineView;

// Shows an animation the model wrote as a small HTML document, wrapped in a
// document of our own (a strict content security policy, the balloon's colours
// as CSS variables, a transparent page). The page can reach nothing: its
// profile is off the record and its own, every request other than data:, blob:
// and about: is blocked, and exactly one main-frame navigation (the load of the
// document) passes after each load: links, scripts that set the location,
// meta refreshes, new windows and frames are refused.
//
// The web engine costs hundreds of megabytes, so nothing of it is made until the
// widget is first shown. The engine's sandbox stays on.
class MotionWebView : public QWidget
{
    Q_OBJECT

public:
    // The page and its navigation policy.
    class Coordinator : public QWebEnginePage
    {
    public:
        Coordinator(QWebEngineProfile *profile, QObject *parent);

        QString loaded;          // load key of the document last loaded
        bool allowNext = false;  // the next main-frame navigation may pass
        int refused = 0;         // navigations refused so far

    protected:
        bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
        QWebEnginePage *createWindow(WebWindowType type) override;
        void javaScriptAlert(const QUrl &origin, const QString &message) override;
        bool javaScriptConfirm(const QUrl &origin, const QString &message) override;
        bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                              QString *result) override;
        void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                      const QString &source) override;
        QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                const QStringList &acceptedMimeTypes) override;
    };

    // Lets through only what the document itself holds.
    class RequestFilter : public QWebEngineUrlRequestInterceptor
    {
    public:
        using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
        void interceptRequest(QWebEngineUrlRequestInfo &info) override;
        static bool allows(const QUrl &url);
        int blocked = 0;
    };

    explicit MotionWebView(QWidget *parent = nullptr);
    ~MotionWebView() override;

    // What to show: loads when the markup, the replay count or the appearance
    // differs from what was loaded last, and does nothing otherwise.
    void setContent(const QString &html, int replay, bool dark);

    // The full document for the model's markup.
    static QString document(const QString &html, bool dark);
    static QString loadKey(const QString &html, int replay, bool dark);
    // Whether the engine can load a document this long (it loads documents as
    // data: addresses, which may not exceed 2 MiB once percent-encoded).
    static bool fitsEngine(const QString &document);
    static constexpr qsizetype maxAddressLength = 2 * 1024 * 1024;

    // To be called before the application object is made: the web engine wants
    // OpenGL contexts shared across the process.
    static void prepareApplication();

    // Null until the widget was first shown.
    QWebEngineView *webView() const { return m_view; }
    Coordinator *coordinator() const { return m_page; }
    RequestFilter *requestFilter() const { return m_filter; }
    QWebEngineProfile *profile() const { return m_profile; }

Q_SIGNALS:
    // A document was handed to the engine (tests wait for its load to finish).
    void documentLoaded(const QString &key);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ensureView();
    void apply();

    QString m_html;
    int m_replay = 0;
    bool m_dark = false;
    bool m_hasContent = false;
    QWebEngineProfile *m_profile = nullptr;
    RequestFilter *m_filter = nullptr;
    Coordinator *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
};
