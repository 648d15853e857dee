#pragma once

#include "balloon/ui/BlockWidget.h"

#include <QFont>

class MarkdownBlocks;

// A bullet or numbered list: one row per item, the marker (accent-coloured "•" or
// "3.") standing on the first baseline of the item's blocks. Items are identified
// by their position, so an item's code block keeps its state as the list grows.
class ListBlock : public BlockWidget
{
    Q_OBJECT

public:
    ListBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    bool take(const MDBlock &block) override;
    void restyle() override;
    int firstBaseline() const override;

    // The marker text of the item at `index`: "•", or the number and "." whatever
    // delimiter the answer used.
    QString marker(int index) const;
    const QList<MarkdownBlocks *> &items() const { return m_items; }

    static constexpr int markerGap = 9;

protected:
    int measureHeight(int width) const override;
    int naturalWidth() const override;
    void layoutChildren() override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Row
    {
        int markerWidth = 0;
        int markerTop = 0;   // from the row's top
        int contentTop = 0;  // from the row's top
        int height = 0;
    };

    void setItems(const QList<QList<MDBlock>> &items);
    QFont markerFont() const;
    Row row(int index, int width) const;
    int itemSpacing() const;

    bool m_ordered = false;
    int m_start = 1;
    QList<MarkdownBlocks *> m_items;
};
