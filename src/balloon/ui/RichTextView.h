#pragma once

#include "balloon/HighlightedCode.h"
#include "balloon/ui/BlockWidget.h"
#include "balloon/ui/InlineMarkdown.h"

#include <QTextDocument>

// Read-only styled text: an answer's paragraph, heading, table cell, callout or
// code. Wraps to its width (or not at all, for code that scrolls), and, where
// the text is meant to be selectable, lets the user select it with the mouse
// and the keyboard and copy it. Links are followed with a click.
class RichTextView : public BlockWidget
{
    Q_OBJECT

public:
    struct Options
    {
        qreal lineSpacing = 0;       // added between lines, in logical pixels
        bool wrap = true;            // false: one line per line feed, as wide as it takes
        bool selectable = false;
        // Tab stops, in logical pixels; 0 keeps the default.
        qreal tabWidth = 0;

        friend bool operator==(const Options &, const Options &) = default;
    };

    RichTextView(const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    void setContent(const StyledText &text, const Options &options);
    // Plain text in one format with colours laid over it (code). The colours never
    // change where the text goes, so when the new text only adds to the end of
    // the old one it is appended and laid out again only where it grew, and
    // only the lines whose colours changed are coloured again: a long code block
    // stays cheap to stream.
    void setColoredText(const QString &text, const QTextCharFormat &format, const QList<HighlightedCode::Run> &colors,
                        const Options &options);
    void setOptions(const Options &options);
    // The text as shown, without formats.
    QString plainText() const { return m_text.text; }
    // Styled text as given to setContent(); after setColoredText() its formats are empty.
    const StyledText &styledText() const { return m_text; }
    // The text's format and colours as given to setColoredText().
    const QTextCharFormat &baseFormat() const { return m_baseFormat; }
    const QList<HighlightedCode::Run> &colors() const { return m_colors; }
    // The colour the text at `position` is drawn in.
    QColor colorAt(int position) const;
    const Options &options() const { return m_options; }
    const QTextDocument &document() const { return m_document; }

    // What assistive technology reads as its name: the text, up to 2000 characters.
    // Asking counts as reading: from then on each change of it is announced.
    QString spokenName() const;

    // The selected text (line and paragraph separators as line feeds).
    QString selectedText() const;
    bool hasSelection() const { return m_anchor != m_position; }
    void selectAll();
    void clearSelection();

    int firstBaseline() const override;
    int naturalWidth() const override;

Q_SIGNALS:
    void linkActivated(const QString &href);

protected:
    int measureHeight(int width) const override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fill();
    void setSpokenName(const QString &text);
    void fillColored(const QString &previous);
    void applyColors(int from) const;
    QTextOption textOption(Qt::Alignment alignment) const;
    // Lays the document out for `width` of text, when it is not already.
    void layOutFor(int textWidth) const;
    int documentHeight() const;
    int positionAt(const QPoint &point) const;
    QString anchorAt(const QPoint &point) const;
    QPoint textOrigin() const;
    void copySelection() const;

    StyledText m_text;
    Options m_options;
    bool m_colored = false;
    QTextCharFormat m_baseFormat;
    QList<HighlightedCode::Run> m_colors;
    mutable QTextDocument m_document;
    mutable int m_laidOutWidth = -2;
    mutable int m_naturalWidth = -1;
    int m_anchor = 0;
    int m_position = 0;
    bool m_selecting = false;
    QString m_pressedLink;
    QPoint m_pressPoint;
    QString m_spokenName;
    mutable bool m_nameRead = false;
};
