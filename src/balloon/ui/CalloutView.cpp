/*
 * Shows a callout as two child text views over a box and a symbol that the widget paints itself.
 * render() rebuilds both texts from m_callout and the context, then contentChanged() has the
 * heights measured and the children placed again. Measuring, placing and painting share the same
 * padding and symbol size, so a change to the geometry has to reach all three.
 */
#include "balloon/ui/CalloutView.h"

#include "balloon/ui/RichTextView.h"
#include "engines/CalloutLabels.h"
#include "platform/Symbols.h"

#include <QPainter>
#include <QStyle>
#include <QTextCharFormat>

#include <cmath>

namespace {

constexpr int kLabelGap = 5;   // between the label and the body
constexpr int kSymbolTop = 1;  // the symbol sits a little lower than the label

} // namespace

CalloutView::CalloutView(const Callout &callout, const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
    , m_callout(callout)
    , m_label(new RichTextView(context, opacity, this))
    , m_body(new RichTextView(context, opacity, this))
{
    render();
}

bool CalloutView::take(const MDBlock &block)
{
    if (block.kind != MDBlock::Kind::Paragraph)
        return false;
    const auto callout = Callout::detect(block.text);
    // Text that no longer opens with a callout label is refused, and m_callout stays as it was.
    if (!callout)
        return false;
    // An equal callout skips render(), which would otherwise drop the kept heights here and in
    // every enclosing block.
    if (*callout != m_callout) {
        m_callout = *callout;
        render();
    }
    return true;
}

void CalloutView::restyle()
{
    render();
    update();
}

void CalloutView::render()
{
    const qreal s = context().scale;
    // The label is plain text: capitals, bold, tracked out.
    StyledText label;
    label.text = m_callout.label.toUpper();
    QTextCharFormat labelFormat;
    labelFormat.setFont(AnswerFonts::font(11.5 * s, QFont::Bold), QTextCharFormat::FontPropertiesAll);
    // Tracking would pull apart the joined letters of a cursive script.
    if (!isMostlyRightToLeft(m_callout.label)) {
        labelFormat.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        labelFormat.setFontLetterSpacing(0.8);
    }
    labelFormat.setForeground(color(Palette::accent()));
    // The length is taken after toUpper(), which can lengthen a text: "ß" becomes "SS".
    label.formats.append({0, int(label.text.size()), labelFormat});
    m_label->setContent(label, RichTextView::Options{});

    RichTextView::Options body;
    body.lineSpacing = 5 * s;
    body.selectable = true;
    const InlineColors colors{color(Palette::ink()), color(Palette::link()), color(Palette::codeSpan())};
    m_body->setContent(inlineMarkdown(m_callout.body, 17 * s, QFont::Medium, AnswerFonts::Design::Default, colors),
                       body);
    // Also reached from the constructor. The layout is only posted there, so layoutChildren() runs
    // once the object is complete.
    contentChanged();
}

int CalloutView::symbolSize() const
{
    // A symbol drawn at a font size of 14 fills about that many pixels and a little more.
    return int(std::lround(14 * context().scale * 1.15));
}

int CalloutView::textWidth(int width) const
{
    // At scale 1 a width of 300 leaves 300 - 28 - 16 - 11 = 245 for the text. The floor of 1 keeps
    // very narrow widths from going to zero or below.
    return qMax(1, width - 2 * padding - symbolSize() - spacing);
}

int CalloutView::measureHeight(int width) const
{
    const int text = textWidth(width);
    const int column = m_label->heightForWidth(text) + kLabelGap + m_body->heightForWidth(text);
    return 2 * padding + qMax(column, kSymbolTop + symbolSize());
}

int CalloutView::naturalWidth() const
{
    return 2 * padding + symbolSize() + spacing + qMax(m_label->sizeHint().width(), m_body->sizeHint().width());
}

int CalloutView::firstBaseline() const
{
    return padding + m_label->firstBaseline();
}

void CalloutView::layoutChildren()
{
    const int text = textWidth(width());
    const int x = padding + symbolSize() + spacing;
    const int labelHeight = m_label->heightForWidth(text);
    // Both rectangles are worked out left to right and mirrored afterwards. At width 300 and scale
    // 1 the label is at x 41, 245 wide; right to left it moves to x 14, and the symbol takes the
    // other side.
    const QRect labelRect(x, padding, text, labelHeight);
    const QRect bodyRect(x, padding + labelHeight + kLabelGap, text, m_body->heightForWidth(text));
    m_label->setGeometry(QStyle::visualRect(layoutDirection(), rect(), labelRect));
    m_body->setGeometry(QStyle::visualRect(layoutDirection(), rect(), bodyRect));
}

void CalloutView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QColor fill = color(Palette::highlight());
    // Multiplied rather than set, so that the opacity already in the colour survives: an opaque
    // highlight at opacity 0.6 ends at 0.3.
    fill.setAlphaF(fill.alphaF() * 0.5f);
    fillRoundedBox(painter, box, 14, fill);
    QColor border = color(Palette::marker());
    border.setAlphaF(border.alphaF() * 0.35f);
    outlineRoundedBox(painter, box, 14, border);

    const int size = symbolSize();
    const QRect symbolRect = QStyle::visualRect(layoutDirection(), rect(),
                                                QRect(padding, padding + kSymbolTop, size, size));
    const QPixmap symbol = Symbols::pixmap(m_callout.symbol, QSize(size, size), devicePixelRatioF(),
                                           color(Palette::accent()));
    painter.drawPixmap(symbolRect, symbol);
}
