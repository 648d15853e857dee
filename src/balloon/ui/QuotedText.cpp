/*
 * Wraps a text into lines, optionally cut to a limit, and paints each over its own highlight.
 * Height, line counts and painting all take their lines from one cached layout, so they agree on
 * the breaks. The setters for text, size and limit go through changed, which drops that cache; the
 * direction isn't part of the layout and only needs a repaint.
 */
#include "balloon/ui/QuotedText.h"

#include "balloon/ui/BalloonStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {
constexpr qreal lineSpacing = 3;
} // namespace

// m_points is declared before m_font, so it already has its default when the font is made from it.
QuotedText::QuotedText(QWidget *parent)
    : QWidget(parent), m_font(quoteFont(m_points))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the size policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont QuotedText::quoteFont(qreal points)
{
    return AnswerFonts::font(points, QFont::Medium, AnswerFonts::Design::Serif);
}

void QuotedText::changed()
{
    // No real width is -1, so the next call to lines lays the text out again.
    m_cache.width = -1;
    updateGeometry();
    update();
}

void QuotedText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    changed();
}

void QuotedText::setPointSize(qreal points)
{
    if (qFuzzyCompare(m_points, points))
        return;
    m_points = points;
    m_font = quoteFont(points);
    changed();
}

void QuotedText::setLineLimit(std::optional<int> lines)
{
    if (m_lineLimit == lines)
        return;
    m_lineLimit = lines;
    changed();
}

void QuotedText::setRightToLeft(bool rtl)
{
    // The balloon sets it again at every streamed piece: only a change repaints.
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    // The attribute tells a direction set here from an inherited one. The first call sets it even
    // when both are equal, so that a later change of the parent's direction doesn't carry over.
    if (direction == layoutDirection() && testAttribute(Qt::WA_SetLayoutDirection))
        return;
    setLayoutDirection(direction);
    update();
}

// Holds one result, keyed by width and by whether the limit applies. A call to lineCount, which
// ignores the limit, therefore replaces the lines that painting uses, and the next paint lays them
// out again.
QList<QuotedText::Line> QuotedText::lines(int width, bool limited) const
{
    if (m_cache.width != width || m_cache.limited != limited) {
        m_cache.lines = layOut(width, limited);
        m_cache.width = width;
        m_cache.limited = limited;
    }
    return m_cache.lines;
}

// Each paragraph between line breaks is wrapped on its own, and the lines are collected in one
// list. Once only one allowed line is left, all the remaining text goes into it and the work ends
// there.
QList<QuotedText::Line> QuotedText::layOut(int width, bool limited) const
{
    QList<Line> result;
    const qreal available = std::max(width, 1);
    const QFontMetricsF metrics(m_font);
    // -1 stands for no limit; the tests below treat only values above 0 as one.
    const int limit = limited && m_lineLimit ? *m_lineLimit : -1;
    const QStringList paragraphs = m_text.split(u'\n');
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, m_font);
        QTextOption option;
        // Breaks inside a word when it alone is wider than the line, so a long address doesn't run
        // out of the widget.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The line has no length until its width is set, so this must come before textLength
            // is read.
            line.setLineWidth(available);
            if (limit > 0 && result.size() == limit - 1) {
                // The last line allowed: the rest of the text, cut short when it does not fit.
                QString rest = paragraph.mid(line.textStart());
                // Later paragraphs join with a space, as a line break can't be shown within one
                // line. With a limit of 2, the paragraphs "a", "b" and "c" give "a" and then, if
                // there is room, "b c…".
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q)
                    rest += u' ' + paragraphs.at(q);
                // False when the text ends on this very line, which is then shown whole, without
                // an ellipsis.
                const bool more = line.textStart() + line.textLength() < paragraph.size() || p + 1 < paragraphs.size();
                QString shown = rest;
                if (more) {
                    shown = metrics.elidedText(rest, Qt::ElideRight, available);
                    if (shown == rest) // fits, yet lines follow: mark the cut
                        shown = metrics.elidedText(rest + QStringLiteral("…"), Qt::ElideRight, available);
                }
                result.append({shown, metrics.horizontalAdvance(shown)});
                layout.endLayout();
                return result;
            }
            QString text = paragraph.mid(line.textStart(), line.textLength());
            result.append({text, line.naturalTextWidth()});
        }
        layout.endLayout();
        if (paragraph.isEmpty() && result.size() < (limit > 0 ? limit : INT_MAX) && layout.lineCount() == 0)
            result.append({QString(), 0});
    }
    return result;
}

int QuotedText::lineCount(int width) const
{
    return int(lines(width, false).size());
}

int QuotedText::shownLineCount() const
{
    return int(lines(width(), true).size());
}

int QuotedText::heightForWidth(int width) const
{
    const qsizetype n = lines(width, true).size();
    if (n == 0)
        return 0;
    const qreal lineHeight = QFontMetricsF(m_font).height();
    // The spacing lies between lines only: three lines of 20 take 60 + 2 * 3 = 66. paintEvent
    // steps by the same line height and spacing.
    return int(std::ceil(n * lineHeight + (n - 1) * lineSpacing));
}

QSize QuotedText::sizeHint() const
{
    const int w = width() > 0 ? width() : 352;
    return {w, heightForWidth(w)};
}

QSize QuotedText::minimumSizeHint() const
{
    // One line: the real height follows the width (heightForWidth), and a minimum
    // taken at some narrower width would make the column taller than its text.
    return {0, m_text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(m_font).height()))};
}

void QuotedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const qreal lineHeight = metrics.height();
    const QColor highlight = BalloonStyle::color(Palette::highlight());
    const QColor ink = BalloonStyle::color(Palette::ink());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal y = 0;
    for (const Line &line : lines(width(), true)) {
        // The highlight is as wide as the line's text, so from right to left it starts further in:
        // a line of 120 in a width of 300 begins at 180.
        const qreal x = rtl ? width() - line.width : 0;
        const QRectF box(x, y, line.width, lineHeight);
        painter.fillRect(box, highlight);
        painter.setPen(ink);
        QTextOption option(rtl ? Qt::AlignRight : Qt::AlignLeft);
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The line was already broken by layOut; wrapping it again could push its end out of the
        // one-line rectangle.
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QRectF(0, y, width(), lineHeight), line.text, option);
        y += lineHeight + lineSpacing;
    }
}

void QuotedText::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the widget before its release doesn't count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}
