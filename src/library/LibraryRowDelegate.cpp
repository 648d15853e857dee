/*
 * Measures and draws the rows of the history list: a day title, or a card with up to two lines of
 * its snippet above a line of details. sizeHint() and paint() share the fonts, the padding
 * constants and textWidthFor(), and must go on doing so, or the text drawn would not fit the
 * height reserved. sizeHint() only estimates the number of lines and remembers the height, while
 * paint() does the real wrapping through snippetLines().
 */
#include "library/LibraryRowDelegate.h"

#include "balloon/ui/BalloonStyle.h"
#include "core/StrictJson.h"
#include "history/LibraryList.h"
#include "library/LibraryListModel.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 8;
constexpr int lineSpacing = 4;
// This gap is part of the row's height: sizeHint() adds it and paint() takes it off the bottom of
// the box, so neighbouring highlights do not touch.
constexpr int rowSpacing = 2;
constexpr int titleAbove = 12;
constexpr int titleBelow = 4;
// More than two lines of the narrow pane can hold.
constexpr qsizetype shownCharacters = 400;

QString metaBase(const LibraryListModel::Row &row)
{
    QString text = LibraryListModel::oneLine(row.card.source.appName, 200);
    const QString time = LibraryRowDelegate::timeText(row.card.createdAt);
    if (!time.isEmpty())
        text += QStringLiteral(" · ") + time;
    return text;
}

// Rows wrap to one width whether or not the scroll bar shows, so a row's height
// never depends on how many rows there are.
int textWidthFor(const QStyleOptionViewItem &option)
{
    const QWidget *view = option.widget;
    // The 14 stands in when there is no widget to ask; with it, the text gets rowWidth less 34
    // pixels.
    const int scrollBar = view ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) : 14;
    return LibraryRowDelegate::rowWidth - scrollBar - 2 * horizontalPadding;
}

QString metaTopics(const LibraryListModel::Row &row)
{
    // The topics are optional: none set and an empty list both give an empty text, and paint()
    // then leaves out the separator as well. Of three topics only the first two are shown.
    if (!row.card.topics || row.card.topics->isEmpty())
        return {};
    return LibraryListModel::oneLine(row.card.topics->mid(0, 2).join(QStringLiteral(", ")), 200);
}
} // namespace

LibraryRowDelegate::LibraryRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QFont LibraryRowDelegate::snippetFont()
{
    return AnswerFonts::font(13, QFont::Medium, AnswerFonts::Design::Serif);
}

QFont LibraryRowDelegate::metaFont()
{
    return BalloonStyle::systemFont(10.5);
}

QFont LibraryRowDelegate::titleFont()
{
    QFont font = BalloonStyle::systemFont(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QString LibraryRowDelegate::timeText(double createdAt)
{
    return LibraryList::rowTime(createdAt);
}

QStringList LibraryRowDelegate::snippetLines(const QString &snippet, const QFont &font, int width)
{
    const QString text = LibraryListModel::oneLine(snippet, shownCharacters).trimmed();
    QStringList lines;
    // With no width to wrap to, the text comes back as a single line without an ellipsis.
    if (width <= 0)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int start = 0;
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line is broken only when it gets its width, so its start and length must be read
        // after this.
        line.setLineWidth(width);
        start = line.textStart();
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    // Asks for a third line only to learn whether text is left over after the second.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more && !lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        // Elides everything from the start of the last line, not just that line's own words, so it
        // is filled up to the ellipsis.
        lines.last() = metrics.elidedText(text.mid(start), Qt::ElideRight, width);
    }
    // Wrapping leaves the space at a break on the line, which would push right-aligned text away
    // from its edge.
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

int LibraryRowDelegate::snippetLineCount(const QString &snippet, int width)
{
    // One line when the whole text fits, else two (the most a row shows). No glyph
    // is narrower than 2 pixels, so a long text needs no measuring.
    const QString text = LibraryListModel::oneLine(snippet, shownCharacters).trimmed();
    // At a width of 280, a text of 141 characters counts as 282 pixels and takes two lines at
    // once. An empty text goes on to the measuring and counts as one line.
    if (text.size() * 2 > width)
        return 2;
    return QFontMetricsF(snippetFont()).horizontalAdvance(text) > width ? 2 : 1;
}

QSize LibraryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast needs the view to use the model directly; with a proxy in between, this falls back
    // to the default size and paint() draws nothing.
    const auto *model = qobject_cast<const LibraryListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const LibraryListModel::Row &row = model->rowAt(index.row());
    // The fallback affects only the reported width, since the height comes from textWidthFor().
    const int width = option.rect.width() > 0 ? option.rect.width() : 314;
    if (row.isTitle())
        return {width, titleAbove + int(std::ceil(QFontMetricsF(titleFont()).height())) + titleBelow};
    const QString &key = row.key;
    const auto known = m_heights.constFind(key);
    // The snippet is kept beside the height because the key stays the same while a card's text
    // changes; a different snippet is measured again and replaces the entry. The width needs no
    // such check, as it does not follow the row's rectangle.
    if (known != m_heights.constEnd() && known->first == row.card.snippet)
        return {width, known->second};
    const qreal lineHeight = QFontMetricsF(snippetFont()).height();
    // With two snippet lines of 18 pixels and a details line of 13, this is 16 + 36 + 4 + 13 = 69,
    // and 71 with the row spacing.
    const int height = int(std::ceil(2 * verticalPadding + snippetLineCount(row.card.snippet, textWidthFor(option)) * lineHeight
                                     + lineSpacing + QFontMetricsF(metaFont()).height()))
        + rowSpacing;
    m_heights.insert(key, {row.card.snippet, height});
    return {width, height};
}

void LibraryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const LibraryListModel *>(index.model());
    if (!model)
        return;
    const LibraryListModel::Row &row = model->rowAt(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect area = option.rect;
    if (row.isTitle()) {
        painter->setFont(titleFont());
        painter->setPen(BalloonStyle::color(Palette::muted()));
        const QRect text = area.adjusted(horizontalPadding, titleAbove, -horizontalPadding, -titleBelow);
        painter->drawText(text, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute,
                          row.title);
        painter->restore();
        return;
    }
    const QRectF box = QRectF(area).adjusted(0, 0, 0, -rowSpacing);
    // The highlight follows the model's own flag, not the selection state in the style option.
    if (row.selected) {
        QPainterPath path;
        path.addRoundedRect(box, 9, 9);
        painter->fillPath(path, BalloonStyle::color(Palette::raised()));
    }
    if (option.state & QStyle::State_HasFocus) {
        QPainterPath path;
        // Half a pixel inwards keeps the one-pixel outline inside the box and sharp on its
        // straight sides.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        painter->setPen(QPen(BalloonStyle::color(Palette::accent()), 1));
        painter->drawPath(path);
    }
    const int textWidth = area.width() - 2 * horizontalPadding;
    // Wraps to the width sizeHint() measured with, or to less when the row itself is narrower. The
    // lines are still aligned within the full textWidth below.
    const QStringList lines = snippetLines(row.card.snippet, snippetFont(), std::min(textWidth, textWidthFor(option)));
    const qreal lineHeight = QFontMetricsF(snippetFont()).height();
    qreal y = area.top() + verticalPadding;
    painter->setFont(snippetFont());
    painter->setPen(BalloonStyle::color(Palette::ink()));
    for (const QString &line : lines) {
        // Each line stands on the side its own text reads from.
        const Qt::Alignment side = line.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
        painter->drawText(QRectF(area.left() + horizontalPadding, y, textWidth, lineHeight),
                          side | Qt::AlignVCenter | Qt::AlignAbsolute | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    // Keeps the place of one line, the least that snippetLineCount() reserves, so the details stay
    // where the height expects them.
    if (lines.isEmpty())
        y += lineHeight;
    y += lineSpacing;
    const QFontMetricsF meta(metaFont());
    painter->setFont(metaFont());
    const QString topics = metaTopics(row);
    struct Piece
    {
        QString text;
        QColor color;
    };
    QList<Piece> pieces{{metaBase(row), BalloonStyle::color(Palette::muted())}};
    if (!topics.isEmpty()) {
        pieces.append({QStringLiteral("·"), BalloonStyle::color(Palette::muted())});
        pieces.append({topics, BalloonStyle::color(Palette::accent())});
    }
    // Pieces follow the reading direction of the window, each cut short when the line is full.
    qreal used = 0;
    const qreal gap = meta.horizontalAdvance(u' ');
    for (const Piece &piece : std::as_const(pieces)) {
        const qreal room = textWidth - used;
        // A remainder this narrow is left blank, and the pieces after it are dropped too.
        if (room <= 8)
            break;
        const QString shown = meta.elidedText(piece.text, Qt::ElideRight, room);
        const qreal w = std::min(meta.horizontalAdvance(shown), room);
        // With 103 pixels used, a piece starts 113 from the left edge, or in a right-to-left
        // window ends 113 before the right one. The alignment below can stay left because x
        // already places the piece.
        const qreal x = rtl ? area.right() - horizontalPadding - used - w : area.left() + horizontalPadding + used;
        painter->setPen(piece.color);
        painter->drawText(QRectF(x, y, w + 1, meta.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute | Qt::TextSingleLine, shown);
        used += w + gap;
    }
    painter->restore();
}
