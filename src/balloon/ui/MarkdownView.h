#pragma once

#include "balloon/IncrementalMarkdown.h"
#include "balloon/MDBlock.h"
#include "balloon/ui/BlockContext.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class MarkdownBlocks;
class OwnClipboard;
class TimerSource;

// Shows the Markdown text of one answer: parsed into blocks, drawn one under
// another with the answer palette at the current text scale, laid out right to
// left when the text is mostly written in a right-to-left script.
//
// Give it the whole current text every time the answer changes (setText): only
// the blocks that changed are drawn again, and code blocks and animations keep
// their widgets (and their wrap choice, their web view) while text streams in.
// Its height follows its width (height-for-width), so put it in a layout or a
// resizable scroll area.
//
// The text scale is the TextScale of the nearest ancestor that sets one (or of
// the view itself, setTextScale); it is read again on every setText. Colours follow
// the desktop's appearance (Appearance::shared()) on their own.
class MarkdownView : public QWidget
{
    Q_OBJECT

public:
    explicit MarkdownView(QWidget *parent = nullptr);
    ~MarkdownView() override;

    void setText(const QString &text);
    const QString &text() const { return m_text; }

    void setTextScale(qreal scale);
    qreal textScale() const { return m_context.scale; }

    // Where the code blocks' Copy writes (as the program's own write, so that it is
    // never taken for the user's copy). Without one, Copy is disabled.
    void setClipboard(OwnClipboard *clipboard);
    // The timers of copy confirmations (tests pass a fake); the real ones by default.
    void setTimerSource(TimerSource *timers);

    // Whether the current text is laid out right to left.
    bool isRightToLeftAnswer() const { return layoutDirection() == Qt::RightToLeft; }

    const QList<MDBlock> &blocks() const;
    MarkdownBlocks *blockStack() const { return m_blocks; }

    // Links in answers open in the desktop's browser or mail program; other kinds
    // of address (files, programs, custom schemes) are not opened.
    static bool opensLink(const QUrl &url);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A link the view did not open (it is not a web or mail address).
    void linkRefused(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyleAll();
    void layoutBlocks();
    void followAppearance(bool dark);

    QString m_text;
    IncrementalMarkdown m_parse;
    BlockContext m_context;
    MarkdownBlocks *m_blocks = nullptr;
};
