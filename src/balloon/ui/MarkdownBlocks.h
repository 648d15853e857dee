#pragma once

#include "balloon/ui/BlockWidget.h"

#include <QList>

// Blocks one under another with a fixed spacing, each block identified by its
// position. Given a new list of blocks (the answer grew), it keeps the widget of
// every block that did not change, lets a widget of the same kind take a changed
// block (so a code block keeps its wrap state and an animation its web view), and
// makes new widgets only where the kind changed or the list grew.
class MarkdownBlocks : public BlockWidget
{
    Q_OBJECT

public:
    MarkdownBlocks(int spacing, const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    // `unchangedBefore`: how many leading blocks the caller knows to be the same as before.
    void setBlocks(const QList<MDBlock> &blocks, qsizetype unchangedBefore = 0);
    const QList<MDBlock> &blocks() const { return m_blocks; }
    const QList<BlockWidget *> &blockWidgets() const { return m_widgets; }
    int spacing() const { return m_spacing; }

    void restyle() override;
    int firstBaseline() const override;

protected:
    int measureHeight(int width) const override;
    int naturalWidth() const override;
    void layoutChildren() override;

private:
    BlockWidget *make(const MDBlock &block);

    int m_spacing;
    QList<MDBlock> m_blocks;
    QList<BlockWidget *> m_widgets;
};
