/*
 * Shows a table as a grid of RichTextView cells inside a horizontal scroller. The constructor and
 * take() pass header and rows to setTable(), which reuses the cells it has and fills them through
 * setCell(). geometry() derives all sizes from the cells, and measuring, placing and painting each
 * ask it, so they agree. Row 0 of m_cells is the header, so m_rows[n] is shown in m_cells[n + 1].
 */
#include "balloon/ui/TableBlock.h"

#include "balloon/ui/HorizontalScroller.h"
#include "balloon/ui/RichTextView.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace {

// The table's box: surface fill, header fill, row dividers and outline. The
// cells are its children and draw only their text.
class TableGrid : public QWidget
{
public:
    TableGrid(TableBlock *table, QWidget *parent)
        : QWidget(parent)
        , m_table(table)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TableBlock::Geometry g = m_table->geometry();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(0, 0, g.width, g.height);
        QPainterPath shape;
        shape.addRoundedRect(box, TableBlock::radius, TableBlock::radius);
        painter.setClipPath(shape);
        painter.fillRect(box, m_table->color(Palette::surface()));
        if (!g.rowHeights.isEmpty())
            painter.fillRect(QRectF(0, 0, g.width, g.rowHeights.first()), m_table->color(Palette::raised()));
        const QColor hairline = m_table->color(Palette::hairline());
        // Each line fills the pixel that geometry() leaves free above a body row.
        for (int row = 1; row < g.rowTops.size(); ++row)
            painter.fillRect(QRectF(0, g.rowTops[row] - 1, g.width, 1), hairline);
        // The clip only rounds the fills; left on, it would cut into the outline at its edge.
        painter.setClipping(false);
        BlockWidget::outlineRoundedBox(painter, box, TableBlock::radius, hairline);
    }

private:
    TableBlock *m_table;
};

} // namespace

TableBlock::TableBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
    , m_scroller(new HorizontalScroller(this))
{
    m_grid = new TableGrid(this, m_scroller->viewport());
    m_scroller->setWidget(m_grid);
    // setWidget switches the fill on, which paints the desktop palette over the block's own colours.
    m_grid->setAutoFillBackground(false);
    // Comes last because the cells are created as children of m_grid.
    setTable(block.header, block.rows);
}

bool TableBlock::take(const MDBlock &block)
{
    if (block.kind != MDBlock::Kind::Table)
        return false;
    setTable(block.header, block.rows);
    return true;
}

void TableBlock::restyle()
{
    // Forced, as the text is the same and setCell() would skip it, while the colours and font size
    // are fixed in each cell's formats.
    for (int row = 0; row < m_cells.size(); ++row)
        for (int column = 0; column < m_cells[row].size(); ++column)
            setCell(row, column, row == 0 ? m_header.value(column) : m_rows[row - 1].value(column), true);
    m_grid->update();
    contentChanged();
}

int TableBlock::maxTextWidth() const
{
    // At a scale of 1.5 this is 345.
    return int(std::lround(230 * context().scale));
}

void TableBlock::setTable(const QStringList &header, const QList<QStringList> &rows)
{
    m_header = header;
    m_rows = rows;
    const int columns = columnCount();
    const int wanted = 1 + int(rows.size());
    // At least the header row is always wanted, so this never empties the list.
    while (m_cells.size() > wanted)
        qDeleteAll(m_cells.takeLast());
    for (int row = 0; row < wanted; ++row) {
        if (row == m_cells.size())
            m_cells.append(QList<RichTextView *>());
        // Taken only after the append above, which may move the rows in memory and leave an
        // earlier reference dangling.
        QList<RichTextView *> &cells = m_cells[row];
        while (cells.size() > columns)
            delete cells.takeLast();
        for (int column = 0; column < columns; ++column) {
            const bool fresh = column == cells.size();
            if (fresh) {
                auto *view = new RichTextView(context(), opacity(), m_grid);
                view->setContentsMargins(cellPaddingX, cellPaddingY, cellPaddingX, cellPaddingY);
                // A child added to a parent that is already visible stays hidden until it is
                // shown.
                view->show();
                cells.append(view);
            }
            // value() gives an empty string where a row is shorter than the table is wide.
            const QString text = row == 0 ? header.value(column) : rows[row - 1].value(column);
            setCell(row, column, text, fresh);
        }
    }
    contentChanged();
}

void TableBlock::setCell(int row, int column, const QString &text, bool force)
{
    RichTextView *view = m_cells[row][column];
    // An empty cell keeps the height of a line.
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    // Skipping an unchanged cell saves parsing and layout and keeps its natural width cached,
    // which counts when a table is set again with each added row.
    if (!force && view->property("cellSource").toString() == shown)
        return;
    // The source is kept on the view because the view itself holds only the parsed text.
    view->setProperty("cellSource", shown);
    const InlineColors colors{color(Palette::ink()), color(Palette::link()), color(Palette::codeSpan())};
    RichTextView::Options options;
    options.lineSpacing = 3;
    view->setContent(inlineMarkdown(shown, 14.5 * context().scale, row == 0 ? QFont::DemiBold : QFont::Normal,
                                    AnswerFonts::Design::Default, colors),
                     options);
}

TableBlock::Geometry TableBlock::geometry() const
{
    Geometry g;
    const int columns = columnCount();
    const int limit = maxTextWidth();
    g.columnWidths.fill(0, columns);
    for (const QList<RichTextView *> &cells : m_cells)
        for (int column = 0; column < cells.size(); ++column) {
            // The natural width includes the cell's margins, so the padding comes off before the
            // limit and goes back on after. At scale 1 a text 300 wide is held to 230 and wraps.
            const int text = qMin(cells[column]->naturalWidth() - 2 * cellPaddingX, limit);
            g.columnWidths[column] = qMax(g.columnWidths[column], text + 2 * cellPaddingX);
        }
    for (int width : std::as_const(g.columnWidths))
        g.width += width;
    int y = 0;
    // Heights depend on the final column widths, so this needs the loop above finished. Rows of
    // 30, 20 and 20 get tops 0, 31 and 52 and a total of 72.
    for (int row = 0; row < m_cells.size(); ++row) {
        if (row > 0)
            y += 1;  // the divider above every body row
        int height = 0;
        for (int column = 0; column < m_cells[row].size(); ++column)
            height = qMax(height, m_cells[row][column]->heightForWidth(g.columnWidths[column]));
        g.rowTops.append(y);
        g.rowHeights.append(height);
        y += height;
    }
    g.height = y;
    return g;
}

int TableBlock::measureHeight(int) const
{
    return geometry().height;
}

int TableBlock::naturalWidth() const
{
    return geometry().width;
}

int TableBlock::firstBaseline() const
{
    // The first row starts at 0 and the cell counts its own top padding, so nothing is added.
    return m_cells.isEmpty() || m_cells.first().isEmpty() ? 0 : m_cells.first().first()->firstBaseline();
}

void TableBlock::layoutChildren()
{
    const Geometry g = geometry();
    m_scroller->setGeometry(0, 0, width(), height());
    // The content may be wider than the block; the scroller then shows part of it.
    m_scroller->setContentSize(QSize(g.width, g.height));
    const QRect gridRect(0, 0, g.width, g.height);
    for (int row = 0; row < m_cells.size(); ++row) {
        int x = 0;
        for (int column = 0; column < m_cells[row].size(); ++column) {
            // Worked out from left to right and mirrored below: in a grid 300 wide, a first column
            // of 100 moves from x 0 to x 200.
            const QRect cell(x, g.rowTops[row], g.columnWidths[column], g.rowHeights[row]);
            // Columns run from the leading edge: right to left in a right-to-left answer.
            m_cells[row][column]->setGeometry(QStyle::visualRect(layoutDirection(), gridRect, cell));
            x += g.columnWidths[column];
        }
    }
    // The dividers can move while the grid keeps its size, which alone would not repaint it.
    m_grid->update();
}
