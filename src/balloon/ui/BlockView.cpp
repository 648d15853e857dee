/*
 * Picks the widget for a parsed block from the block's kind and creates it with the caller's
 * context, opacity and parent. Only paragraphs need a look at their text: Callout::detect decides
 * between a callout box and plain text. CalloutView::take() repeats that test on each new value.
 */
#include "balloon/ui/BlockView.h"

#include "balloon/ui/CalloutView.h"
#include "balloon/ui/CodeBlockView.h"
#include "balloon/ui/ListBlock.h"
#include "balloon/ui/MotionBlock.h"
#include "balloon/ui/QuoteBlock.h"
#include "balloon/ui/RuleBlock.h"
#include "balloon/ui/TableBlock.h"
#include "balloon/ui/TextBlock.h"

namespace BlockView {

BlockWidget *make(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent)
{
    switch (block.kind) {
    case MDBlock::Kind::Paragraph:
        if (const auto callout = Callout::detect(block.text))
            return new CalloutView(*callout, context, opacity, parent);
        return new TextBlock(block, context, opacity, parent);
    case MDBlock::Kind::Heading:
        return new TextBlock(block, context, opacity, parent);
    case MDBlock::Kind::Code:
        return new CodeBlockView(block.language, block.code, block.isOpen, context, opacity, parent);
    case MDBlock::Kind::Motion:
        return new MotionBlock(block.html, block.isOpen, context, opacity, parent);
    case MDBlock::Kind::Quote:
        return new QuoteBlock(block, context, opacity, parent);
    case MDBlock::Kind::List:
        return new ListBlock(block, context, opacity, parent);
    case MDBlock::Kind::Table:
        return new TableBlock(block, context, opacity, parent);
    case MDBlock::Kind::Rule:
        // Leaves the switch rather than returning, so that the last line serves a rule and also
        // any value outside the listed kinds. Every path therefore returns a widget, never null.
        break;
    }
    return new RuleBlock(context, opacity, parent);
}

} // namespace BlockView
