/*
 * Breaks a text into lines by hand and draws them, with an optional limit on their number.
 * linesAt() does the breaking for both the height and the painting, so the room asked for at a
 * width matches what is drawn there. Nothing is cached: each call breaks the text again from the
 * current font, width and limit.
 */
#include "menubar/ui/WrappedText.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

WrappedText::WrappedText(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString &text)
{
    QString shown = text.size() > characterLimit ? text.left(characterLimit) : text;
    // The pair goes first; taken singly, its two characters would become two line breaks with an
    // empty paragraph between them.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &c : shown)
        if (c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u'\n';
    if (shown == m_text)
        return;
    m_text = shown;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void WrappedText::setMaxLines(int lines)
{
    // 0 or less means no limit; 1 is handled apart in linesAt(), which puts all the text on one
    // elided line.
    m_maxLines = lines;
    updateGeometry();
    update();
}

void WrappedText::setLevel(MenuLook::Level level)
{
    m_level = level;
    // The level and an explicit colour replace each other: the last one set counts, and an invalid
    // colour falls back to the level.
    m_colour = QColor();
    update();
}

void WrappedText::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

QStringList WrappedText::linesAt(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font());
    if (m_maxLines == 1) {
        QString flat = m_text;
        flat.replace(u'\n', u' ');
        lines.append(metrics.elidedText(flat, Qt::ElideRight, width));
        return lines;
    }
    const QStringList paragraphs = m_text.split(u'\n');
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            const bool last = m_maxLines > 0 && lines.size() + 1 == m_maxLines;
            // Text is left over if this paragraph goes on past the line or another paragraph
            // follows.
            const bool more = line.textStart() + line.textLength() < paragraph.size() || p + 1 < paragraphs.size();
            if (last && more) {
                // The rest of the text on one elided line.
                QString rest = paragraph.mid(line.textStart());
                // Later paragraphs are joined with spaces: "a", "b", "c" with a limit of 2 give
                // "a" and "b c…". Some 1000 characters are enough to fill a line, so a long text
                // is not measured whole.
                for (qsizetype q = p + 1; q < paragraphs.size() && rest.size() < 1000; ++q)
                    rest += u' ' + paragraphs.at(q);
                // The ellipsis is added by hand because elidedText() adds none when the joined
                // rest fits the width.
                lines.append(metrics.elidedText(rest.left(1000) + QChar(0x2026), Qt::ElideRight, width));
                layout.endLayout();
                return lines;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            if (m_maxLines > 0 && lines.size() >= m_maxLines) {
                layout.endLayout();
                return lines;
            }
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
    }
    return lines;
}

int WrappedText::heightForWidth(int width) const
{
    // An empty text still takes the height of one line.
    const qsizetype count = std::max<qsizetype>(1, linesAt(width).size());
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * count));
}

QSize WrappedText::sizeHint() const
{
    const QFontMetrics metrics(font());
    int natural = 0;
    for (const QString &paragraph : m_text.left(600).split(u'\n'))
        natural = std::max(natural, metrics.horizontalAdvance(paragraph));
    // The widest paragraph within the first 600 characters sets the width, up to 320: 119 gives
    // 120, while 500 gives 320 and a height for the wrapped lines.
    const int width = std::min(natural + 1, 320);
    return {width, heightForWidth(std::max(width, 1))};
}

QSize WrappedText::minimumSizeHint() const
{
    // Allows narrowing to 40 pixels; the text then wraps into more lines.
    return {std::min(sizeHint().width(), 40), QFontMetrics(font()).lineSpacing()};
}

void WrappedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_colour.isValid() ? m_colour : MenuLook::text(palette(), m_level));
    const QFontMetricsF metrics(font());
    // Turns left into right for right-to-left layouts, as drawText() is given a plain side here.
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft);
    qreal y = 0;
    for (const QString &line : linesAt(width())) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()), int(alignment | Qt::AlignVCenter), line);
        y += metrics.lineSpacing();
    }
}

void WrappedText::changeEvent(QEvent *event)
{
    // A new font changes where lines break and how high they are, so the layout has to ask for the
    // size again.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
