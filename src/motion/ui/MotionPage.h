#pragma once

#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

// The page an animation plays in, and its navigation policy: exactly one
// main-frame navigation (the load of the document) passes after each load; links,
// scripts that set the location, meta refreshes, new windows and frames are
// refused, and nothing the page asks for is granted.
class MotionPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // Lets through only what the document itself holds.
    class RequestFilter : public QWebEngineUrlRequestInterceptor
    {
    public:
        using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
        void interceptRequest(QWebEngineUrlRequestInfo &info) override;
        static bool allows(const QUrl &url);
        int blocked = 0;
    };

    // A profile of its own, off the record (nothing written to disk), with every
    // request outside the document blocked by `filter`.
    static QWebEngineProfile *makeProfile(RequestFilter *filter, QObject *parent = nullptr);

    MotionPage(QWebEngineProfile *profile, QObject *parent);

    // Loads a document; the one navigation it causes is allowed.
    void show(const QString &document);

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
