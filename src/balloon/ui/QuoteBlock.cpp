/*
 * Insets a nested MarkdownBlocks beside a painted bar and forwards content, restyling and
 * measuring to it. measureHeight and layoutChildren take off the same bar and gap, so the height
 * is measured at the width the content really gets.
 */
#include "balloon/ui/QuoteBlock.h"

#include "balloon/ui/MarkdownBlocks.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

// The fade multiplies the opacity passed in: 0.5 becomes 0.43.
QuoteBlock::QuoteBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
    , m_content(new MarkdownBlocks(9, context, opacity * fade, this))
{
    m_content->setBlocks(block.blocks);
}

// False leaves the present content untouched; another quote is taken over in place, without a new
// widget.
bool QuoteBlock::take(const MDBlock &block)
{
    if (block.kind != MDBlock::Kind::Quote)
        return false;
    m_content->setBlocks(block.blocks);
    return true;
}

void QuoteBlock::restyle()
{
    m_content->restyle();
    update();
}

int QuoteBlock::firstBaseline() const
{
    return m_content->firstBaseline();
}

// A width of 300 leaves 284 for the content; the floor of 1 covers widths of 16 or less.
int QuoteBlock::measureHeight(int width) const
{
    return m_content->heightForWidth(qMax(1, width - barWidth - gap));
}

int QuoteBlock::naturalWidth() const
{
    return barWidth + gap + m_content->sizeHint().width();
}

void QuoteBlock::layoutChildren()
{
    const QRect content(barWidth + gap, 0, qMax(1, width() - barWidth - gap), height());
    // The rectangle is given for left to right; visualRect mirrors it, as it does the bar in
    // paintEvent.
    m_content->setGeometry(QStyle::visualRect(layoutDirection(), rect(), content));
}

void QuoteBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect bar = QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, barWidth, height()));
    QPainterPath path;
    path.addRoundedRect(QRectF(bar), 1.5, 1.5);
    painter.fillPath(path, color(Palette::marker()));
}
