#pragma once

#include <QColor>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

struct BlockContext;

// Shows an animation the model wrote as a small HTML document. The page itself
// plays in the animation process (see MotionHost), inside a native window of
// this widget: its profile is off the record and its own, every request other
// than data:, blob: and about: is blocked, and exactly one main-frame navigation
// (the load of the document) passes after each load.
//
// Nothing is asked of the animation process until the widget is shown; hidden, it
// gives its page back, and shown again it loads afresh. When no page can be had
// (the process cannot start, ends, or loses the page), a still picture stands in.
class MotionWebView : public QWidget
{
    Q_OBJECT

public:
    MotionWebView(const BlockContext &context, qreal opacity, QWidget *parent = nullptr);
    ~MotionWebView() override;

    // What to show: loads when the markup, the replay count or the appearance
    // differs from what was loaded last, and does nothing otherwise.
    void setContent(const QString &html, int replay, bool dark);
    // The area the page may draw in (the card's rounded corners).
    void setShape(const QRegion &shape);
    // Colours changed (the appearance): repaints the still picture.
    void restyle();

    // The page's id in the animation process while one is held, else 0.
    qint64 pageId() const { return m_id; }
    // The key of the document last handed over (empty before the first load).
    const QString &loadedKey() const { return m_loaded; }
    bool showsFallback() const { return m_failed; }
    // The native window the page is placed in (null before the first show).
    QWidget *socket() const { return m_socket; }

Q_SIGNALS:
    // A document was handed to the animation process.
    void documentLoaded(const QString &key);
    // The animation process finished loading it (or could not).
    void pageLoaded(const QString &key, bool ok);
    // The page took a new size.
    void pageSized(QSize size);
    // The still picture replaced the page.
    void fellBack();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void detach();
    void apply();
    void fallBack();
    void followAncestors();
    void placeSocket();
    QColor background() const;

    const BlockContext &m_context;
    qreal m_opacity;
    QString m_html;
    int m_replay = 0;
    bool m_dark = false;
    bool m_hasContent = false;
    bool m_failed = false;
    qint64 m_id = 0;
    QString m_loaded;
    QRegion m_shape;
    QWidget *m_socket = nullptr;
    QList<QPointer<QWidget>> m_ancestors; // watched for moves (scrolling) and resizes
};
