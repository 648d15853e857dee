/*
 * Stacks block widgets vertically and updates them in place when a new list of blocks arrives. The
 * block list and the widget list run parallel by index: setBlocks() compares against the old
 * blocks to decide which widgets stay, and reports a content change only if something differed.
 */
#include "balloon/ui/MarkdownBlocks.h"

#include "balloon/ui/BlockView.h"

#include <algorithm>

MarkdownBlocks::MarkdownBlocks(int spacing, const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
    , m_spacing(spacing)
{
    // Draws nothing itself: the blocks repaint themselves where they change.
    setAttribute(Qt::WA_StaticContents);
}

void MarkdownBlocks::setBlocks(const QList<MDBlock> &blocks, qsizetype unchangedBefore)
{
    bool changed = false;
    // Clamped to both lists: with 5 claimed unchanged, 3 widgets and 4 blocks, work starts at 3.
    // Blocks before the start are not compared, so a wrong claim would leave an outdated widget
    // showing.
    for (qsizetype i = std::min({unchangedBefore, m_widgets.size(), blocks.size()}); i < blocks.size(); ++i) {
        if (i < m_widgets.size()) {
            if (m_blocks[i] == blocks[i])
                continue;
            changed = true;
            // A widget that returns false cannot show the new block and is replaced at the same
            // index.
            if (m_widgets[i]->take(blocks[i]))
                continue;
            delete m_widgets[i];
            m_widgets[i] = make(blocks[i]);
        } else {
            changed = true;
            m_widgets.append(make(blocks[i]));
        }
        m_widgets[i]->show();
    }
    while (m_widgets.size() > blocks.size()) {
        changed = true;
        delete m_widgets.takeLast();
    }
    // Stored last, since the loop above still needs the old blocks for comparison.
    m_blocks = blocks;
    if (changed)
        contentChanged();
}

BlockWidget *MarkdownBlocks::make(const MDBlock &block)
{
    BlockWidget *widget = BlockView::make(block, context(), opacity(), this);
    // Shown empty until the layout places it: at the default place it would mark the
    // top of the answer for repainting for nothing.
    widget->setGeometry(QRect());
    return widget;
}

void MarkdownBlocks::restyle()
{
    for (BlockWidget *widget : std::as_const(m_widgets))
        widget->restyle();
    contentChanged();
}

int MarkdownBlocks::firstBaseline() const
{
    // The first block sits at the top, so its baseline needs no offset. The 0 for an empty list is
    // no real baseline; ListBlock checks for that case itself.
    return m_widgets.isEmpty() ? 0 : m_widgets.first()->firstBaseline();
}

int MarkdownBlocks::measureHeight(int width) const
{
    int height = 0;
    for (const BlockWidget *widget : m_widgets)
        height += widget->heightForWidth(width);
    if (!m_widgets.isEmpty())
        height += m_spacing * int(m_widgets.size() - 1);
    return height;
}

int MarkdownBlocks::naturalWidth() const
{
    int width = 0;
    for (const BlockWidget *widget : m_widgets)
        width = qMax(width, widget->sizeHint().width());
    return width;
}

void MarkdownBlocks::layoutChildren()
{
    const int w = width();
    int y = 0;
    for (BlockWidget *widget : std::as_const(m_widgets)) {
        // Same width and heights as in measureHeight(), so the last block ends exactly at the
        // measured height.
        const int h = widget->heightForWidth(w);
        widget->setGeometry(0, y, w, h);
        y += h + m_spacing;
    }
}
