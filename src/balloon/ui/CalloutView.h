/*
 * Declares the block widget for callouts, which holds its own copy of the Callout and shows it
 * through two child text views. New values come in through take() and new appearance through
 * restyle().
 */
#pragma once

#include "balloon/ui/BlockWidget.h"
#include "balloon/ui/Callout.h"

class RichTextView;

// A callout paragraph: the kind's symbol beside its label in capitals and the
// body, on a softly highlighted rounded box.
class CalloutView : public BlockWidget
{
    Q_OBJECT

public:
    CalloutView(const Callout &callout, const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    bool take(const MDBlock &block) override;
    void restyle() override;
    int firstBaseline() const override;

    const Callout &callout() const { return m_callout; }
    RichTextView *labelView() const { return m_label; }
    RichTextView *bodyView() const { return m_body; }

    // Fixed pixels: unlike the symbol and the text, these do not grow with the context's scale.
    static constexpr int padding = 14;
    static constexpr int spacing = 11;

protected:
    int measureHeight(int width) const override;
    int naturalWidth() const override;
    void layoutChildren() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    int symbolSize() const;
    int textWidth(int width) const;

    Callout m_callout;
    // Both views are created in the constructor as children of this widget, so Qt's parent
    // ownership deletes them.
    RichTextView *m_label = nullptr;
    RichTextView *m_body = nullptr;
};
