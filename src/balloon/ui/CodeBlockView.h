#pragma once

#include "balloon/ui/BlockWidget.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class HorizontalScroller;
class PlainButton;
class RichTextView;
class Timer;

// One fenced code block: a rounded card with a header (the language, a button
// that switches between wrapping and sideways scrolling of long lines, and a
// Copy button) over the highlighted code. Always laid out left to right, also
// in a right-to-left answer. The wrap choice and the copy confirmation belong
// to the widget: they survive new text streaming into the same block.
class CodeBlockView : public BlockWidget
{
    Q_OBJECT

public:
    CodeBlockView(std::optional<QString> language, QString code, bool isOpen, const BlockContext &context,
                  qreal opacity, QWidget *parent = nullptr);
    ~CodeBlockView() override;

    bool take(const MDBlock &block) override;
    void restyle() override;
    int firstBaseline() const override;
    int naturalWidth() const override;

    const std::optional<QString> &language() const { return m_language; }
    const QString &code() const { return m_code; }
    bool isOpen() const { return m_isOpen; }
    bool wraps() const { return m_wrap; }
    bool showsCopied() const { return m_copied; }
    // The header's label: the language, or "code" when there is none.
    QString label() const;

    void setWrap(bool wrap);
    // Puts the code on the clipboard as the program's own write.
    void copy();

    PlainButton *wrapButton() const { return m_wrapButton; }
    PlainButton *copyButton() const { return m_copyButton; }
    RichTextView *codeView() const { return m_codeView; }
    HorizontalScroller *scroller() const { return m_scroller; }

    static constexpr qint64 copiedFeedbackMs = 1600;
    static constexpr int radius = 14;
    static constexpr int codePadding = 14;

protected:
    int measureHeight(int width) const override;
    void layoutChildren() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void renderCode();
    void renderHeader();
    int headerHeight() const;
    QFont labelFont() const;
    int codeContentWidth(int width) const;

    std::optional<QString> m_language;
    QString m_code;
    bool m_isOpen = false;
    bool m_wrap = false;
    bool m_copied = false;
    PlainButton *m_wrapButton = nullptr;
    PlainButton *m_copyButton = nullptr;
    HorizontalScroller *m_scroller = nullptr;
    RichTextView *m_codeView = nullptr;
    // One per press of Copy: the first to run out ends the confirmation.
    std::vector<std::unique_ptr<Timer>> m_copiedTimers;
};
