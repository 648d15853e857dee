#pragma once

#include "balloon/ui/BlockWidget.h"

class MotionPlaceholder;
class MotionWebView;
class PlainButton;

// An animated explanation in an answer: a framed card with the animation area
// (4:3, the full width) over a footer with its title and a Replay button. While
// the block's closing fence has not arrived the area shows a placeholder and
// Replay is disabled; once it is closed, the web view (made then, kept while the
// block lives) shows the document. Each Replay loads the page again.
class MotionBlock : public BlockWidget
{
    Q_OBJECT

public:
    MotionBlock(QString html, bool isOpen, const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    bool take(const MDBlock &block) override;
    void restyle() override;

    const QString &html() const { return m_html; }
    bool isOpen() const { return m_isOpen; }
    int replayCount() const { return m_replay; }
    void replay();

    MotionPlaceholder *placeholder() const { return m_placeholder; }
    MotionWebView *webView() const { return m_web; }
    PlainButton *replayButton() const { return m_replayButton; }

    static constexpr int radius = 16;

protected:
    int measureHeight(int width) const override;
    void layoutChildren() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showState();
    int footerHeight() const;
    int areaHeight(int width) const;
    QFont titleFont() const;

    QString m_html;
    bool m_isOpen = true;
    int m_replay = 0;
    MotionPlaceholder *m_placeholder = nullptr;
    MotionWebView *m_web = nullptr;
    PlainButton *m_replayButton = nullptr;
};
