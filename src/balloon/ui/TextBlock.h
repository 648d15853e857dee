#pragma once

#include "balloon/ui/RichTextView.h"

// A heading or a paragraph of an answer (a paragraph that is a callout is drawn
// by CalloutView instead). Paragraphs are selectable, headings are not.
class TextBlock : public RichTextView
{
    Q_OBJECT

public:
    TextBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    bool take(const MDBlock &block) override;
    void restyle() override;

    // Base size in points of a heading of `level`, before the text scale.
    static qreal headingSize(int level);

private:
    void render();

    MDBlock m_block;
};
