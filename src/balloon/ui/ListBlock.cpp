/*
 * Shows a list as one child widget per item and paints the markers itself beside them. Content
 * enters through setItems(), at construction and again from take(). Measuring, placing the
 * children, finding the first baseline and painting all take their geometry from row(), so they
 * agree as long as each walks the rows with the same width and spacing.
 */
#include "balloon/ui/ListBlock.h"

#include "platform/AnswerFonts.h"
#include "balloon/ui/MarkdownBlocks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

ListBlock::ListBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
    , m_ordered(block.ordered)
    , m_start(block.start)
{
    setItems(block.items);
}

bool ListBlock::take(const MDBlock &block)
{
    // Refused before any state is touched, so the caller can drop this widget and make one of the
    // right kind.
    if (block.kind != MDBlock::Kind::List)
        return false;
    if (block.ordered != m_ordered || block.start != m_start) {
        m_ordered = block.ordered;
        m_start = block.start;
        // The markers are painted here, not by the items, so a new start number needs a repaint
        // even if no item changed.
        update();
    }
    setItems(block.items);
    contentChanged();
    return true;
}

void ListBlock::setItems(const QList<QList<MDBlock>> &items)
{
    // Widgets are matched to items by index: existing ones take the new blocks, missing ones are
    // appended, and surplus ones are deleted from the end.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == m_items.size()) {
            m_items.append(new MarkdownBlocks(8, context(), opacity(), this));
            m_items.back()->show();
        }
        m_items[i]->setBlocks(items[i]);
    }
    while (m_items.size() > items.size())
        delete m_items.takeLast();
}

void ListBlock::restyle()
{
    for (MarkdownBlocks *item : std::as_const(m_items))
        item->restyle();
    contentChanged();
    update();
}

QString ListBlock::marker(int index) const
{
    if (!m_ordered)
        return QStringLiteral("\u2022");
    // Widened before adding, so a start of 2147483647 gives "2147483648." for the second item
    // instead of overflowing.
    return QString::number(qint64(m_start) + index) + u'.';
}

QFont ListBlock::markerFont() const
{
    const qreal s = context().scale;
    // The digits of the fonts used here are all equally wide.
    return m_ordered ? AnswerFonts::font(16 * s, QFont::Medium) : AnswerFonts::font(17 * s, QFont::Bold);
}

int ListBlock::itemSpacing() const
{
    return int(std::lround(8 * context().scale));
}

ListBlock::Row ListBlock::row(int index, int width) const
{
    const qreal s = context().scale;
    const QFontMetricsF metrics(markerFont());
    Row r;
    const int minimum = int(std::lround((m_ordered ? 22 : 12) * s));
    // Worked out per row: a number wider than the minimum indents only its own item's text.
    r.markerWidth = qMax(minimum, int(std::ceil(metrics.horizontalAdvance(marker(index)))));
    const MarkdownBlocks *item = m_items[index];
    const int contentWidth = qMax(1, width - r.markerWidth - markerGap);
    const int contentHeight = item->heightForWidth(contentWidth);
    // Marker and text stand on one baseline.
    const int ascent = int(std::lround(metrics.ascent()));
    // An item without blocks reports baseline 0; using the marker's own ascent leaves both offsets
    // at 0.
    const int baseline = item->blocks().isEmpty() ? ascent : item->firstBaseline();
    // Whichever baseline is higher moves down. With an ascent of 15, a text baseline of 20 puts
    // the marker at 5 and the text at 0; a baseline of 12 puts the marker at 0 and the text at 3.
    r.markerTop = qMax(0, baseline - ascent);
    r.contentTop = qMax(0, ascent - baseline);
    const int markerHeight = int(std::ceil(metrics.height()));
    // Counting the marker keeps an empty item one marker tall.
    r.height = qMax(r.contentTop + contentHeight, r.markerTop + markerHeight);
    return r;
}

int ListBlock::firstBaseline() const
{
    if (m_items.isEmpty())
        return 0;
    const Row first = row(0, width());
    return first.contentTop + m_items.first()->firstBaseline();
}

int ListBlock::measureHeight(int width) const
{
    int height = 0;
    for (int i = 0; i < m_items.size(); ++i)
        height += row(i, width).height;
    // Gaps lie only between rows: three items at scale 1 add 16.
    if (!m_items.isEmpty())
        height += itemSpacing() * int(m_items.size() - 1);
    return height;
}

int ListBlock::naturalWidth() const
{
    int width = 0;
    for (const MarkdownBlocks *item : m_items)
        width = qMax(width, item->sizeHint().width());
    return width + int(std::lround(22 * context().scale)) + markerGap;
}

void ListBlock::layoutChildren()
{
    int y = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const Row r = row(i, width());
        const int x = r.markerWidth + markerGap;
        // Must match the width row() measured with, or the text could wrap to a height the row did
        // not reserve.
        const int contentWidth = qMax(1, width() - x);
        const QRect content(x, y + r.contentTop, contentWidth, m_items[i]->heightForWidth(contentWidth));
        // Positions are computed left to right and mirrored here: in a list 300 wide with a 22
        // wide marker, the text spans 31 to 300, or 0 to 269 when right to left.
        m_items[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), content));
        y += r.height + itemSpacing();
    }
}

void ListBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(markerFont());
    painter.setPen(color(Palette::accent()));
    const QFontMetricsF metrics(painter.font());
    int y = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        // Steps through the rows exactly as layoutChildren() does, which keeps markers beside
        // their items.
        const Row r = row(i, width());
        const QRect box = QStyle::visualRect(layoutDirection(), rect(),
                                             QRect(0, y + r.markerTop, r.markerWidth, int(std::ceil(metrics.height()))));
        // Numbers stand against the text (trailing edge); bullets in the middle.
        const Qt::Alignment alignment = m_ordered ? (Qt::AlignTrailing | Qt::AlignTop) : (Qt::AlignHCenter | Qt::AlignTop);
        painter.drawText(box, int(QStyle::visualAlignment(layoutDirection(), alignment)), marker(i));
        y += r.height + itemSpacing();
    }
}
