/*
 * Turns one Markdown heading or paragraph into styled rich text. The block is kept in m_block, so
 * construction, an accepted new block and a restyle all end in the same render step, which reads
 * the scale and the colours afresh. A refused block leaves the view as it was.
 */
#include "balloon/ui/TextBlock.h"

#include "balloon/ui/Callout.h"

TextBlock::TextBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent)
    : RichTextView(context, opacity, parent)
    , m_block(block)
{
    render();
}

qreal TextBlock::headingSize(int level)
{
    switch (level) {
    case 1:
        return 23;
    case 2:
        return 20.5;
    case 3:
        return 18.5;
    default:
        return 17;
    }
}

bool TextBlock::take(const MDBlock &block)
{
    if (block.kind != m_block.kind)
        return false;
    // Checked before m_block changes: a paragraph whose new text makes it a callout is refused,
    // since this view has no drawing for one.
    if (block.kind == MDBlock::Kind::Paragraph && Callout::detect(block.text))
        return false;
    m_block = block;
    render();
    return true;
}

void TextBlock::restyle()
{
    render();
}

void TextBlock::render()
{
    const qreal s = context().scale;
    const InlineColors colors{color(Palette::ink()), color(Palette::link()), color(Palette::codeSpan())};
    Options options;
    if (m_block.kind == MDBlock::Kind::Heading) {
        // Levels 1 and 2 get 5 pixels above, deeper ones 1. Unlike the font size, this margin is
        // not multiplied by the scale.
        setContentsMargins(0, m_block.level <= 2 ? 5 : 1, 0, 0);
        options.selectable = false;
        setContent(inlineMarkdown(m_block.text, headingSize(m_block.level) * s, QFont::DemiBold,
                                  AnswerFonts::Design::Default, colors),
                   options);
        return;
    }
    setContentsMargins(0, 0, 0, 0);
    options.selectable = true;
    options.lineSpacing = 5 * s;
    setContent(inlineMarkdown(m_block.text, 17 * s, QFont::Normal, AnswerFonts::Design::Default, colors), options);
}
