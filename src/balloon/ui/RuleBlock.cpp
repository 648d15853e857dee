/*
 * Draws a one-pixel line across the width at y 4, in a block whose fixed height of 9 leaves four
 * pixels on either side.
 */
#include "balloon/ui/RuleBlock.h"

#include <QPainter>

RuleBlock::RuleBlock(const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
{
}

bool RuleBlock::take(const MDBlock &block)
{
    return block.kind == MDBlock::Kind::Rule;
}

int RuleBlock::measureHeight(int) const
{
    return 4 + 1 + 4;
}

void RuleBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 4, width(), 1), color(Palette::hairline()));
}
