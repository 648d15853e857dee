#pragma once

#include "balloon/MDBlock.h"
#include "balloon/ui/BlockContext.h"

class BlockWidget;
class QWidget;

// The widget that draws one block of an answer, by the block's kind: a heading or
// paragraph (a callout when the paragraph opens with a callout label), a code
// card, an animation, a quote, a list, a table or a rule.
namespace BlockView {

BlockWidget *make(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent);

} // namespace BlockView
