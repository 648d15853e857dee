#pragma once

#include "balloon/ui/BlockWidget.h"

#include <QList>
#include <QStringList>

class HorizontalScroller;
class RichTextView;

// A table: a header row and body rows in a rounded box, each column as wide as
// its widest cell up to a limit (longer cells wrap), the whole box scrolling
// sideways when it is wider than the answer. Every row has as many cells as
// the header: missing cells are empty, extra ones are not shown. Cells are not
// selectable.
class TableBlock : public BlockWidget
{
    Q_OBJECT

public:
    TableBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    bool take(const MDBlock &block) override;
    void restyle() override;
    int firstBaseline() const override;

    int columnCount() const { return int(qMax<qsizetype>(1, m_header.size())); }
    // Row 0 is the header.
    RichTextView *cell(int row, int column) const { return m_cells.value(row).value(column); }
    int rowCount() const { return int(m_cells.size()); }
    // The widest a cell's text may be before it wraps (230 points at scale 1).
    int maxTextWidth() const;
    QWidget *grid() const { return m_grid; }
    HorizontalScroller *scroller() const { return m_scroller; }

    static constexpr int cellPaddingX = 12;
    static constexpr int cellPaddingY = 9;
    static constexpr int radius = 12;

    // Where the columns and rows are, for drawing the grid.
    struct Geometry
    {
        QList<int> columnWidths;
        QList<int> rowTops;     // each row's top; body rows start after their divider
        QList<int> rowHeights;
        int width = 0;
        int height = 0;
    };
    Geometry geometry() const;

protected:
    int measureHeight(int width) const override;
    int naturalWidth() const override;
    void layoutChildren() override;

private:
    void setTable(const QStringList &header, const QList<QStringList> &rows);
    void setCell(int row, int column, const QString &text, bool force);

    QStringList m_header;
    QList<QStringList> m_rows;
    QList<QList<RichTextView *>> m_cells;
    HorizontalScroller *m_scroller = nullptr;
    QWidget *m_grid = nullptr;
};
