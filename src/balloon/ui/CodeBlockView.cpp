/*
 * Draws a code card from a painted header with two buttons and a highlighted text view inside a
 * sideways scroller. New text goes through take() to renderCode(), while the wrap and copied
 * states are shown by renderHeader(). headerHeight() and codeContentWidth() feed both measuring
 * and placing, so the height reported matches the space the children are given.
 */
#include "balloon/ui/CodeBlockView.h"

#include "balloon/SyntaxHighlighter.h"
#include "balloon/ui/HorizontalScroller.h"
#include "balloon/ui/PlainButton.h"
#include "balloon/ui/RichTextView.h"
#include "platform/OwnClipboard.h"
#include "platform/TimerSource.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHeaderLeading = 14;
constexpr int kHeaderTrailing = 12;
constexpr int kHeaderVertical = 9;
constexpr int kHeaderSpacing = 14;
// Extra pixels on each side of a button's geometry; paintEvent() takes them back out when it works
// out where the label must end.
constexpr int kRingRoom = 4;

} // namespace

CodeBlockView::CodeBlockView(std::optional<QString> language, QString code, bool isOpen, const BlockContext &context,
                             qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
    , m_language(std::move(language))
    , m_code(std::move(code))
    , m_isOpen(isOpen)
    , m_wrapButton(new PlainButton(this))
    , m_copyButton(new PlainButton(this))
    , m_scroller(new HorizontalScroller(this))
    , m_codeView(new RichTextView(context, opacity, m_scroller->viewport()))
{
    // Code reads left to right whatever the answer's direction.
    setLayoutDirection(Qt::LeftToRight);
    m_scroller->setWidget(m_codeView);
    // setWidget switches the fill on, which paints the desktop palette over the block's own colours.
    m_codeView->setAutoFillBackground(false);
    m_codeView->setContentsMargins(codePadding, codePadding, codePadding, codePadding);
    connect(m_wrapButton, &QAbstractButton::clicked, this, [this] { setWrap(!m_wrap); });
    connect(m_copyButton, &QAbstractButton::clicked, this, &CodeBlockView::copy);
    // renderHeader() ends in layoutChildren(), which uses the buttons, the scroller and the code
    // view, so all of them must exist by now.
    renderHeader();
    renderCode();
}

// Defined here, where Timer is a complete type; the header only declares it, and destroying the
// unique_ptrs needs the full definition.
CodeBlockView::~CodeBlockView() = default;

QString CodeBlockView::label() const
{
    return m_language && !m_language->isEmpty() ? *m_language : QStringLiteral("code");
}

bool CodeBlockView::take(const MDBlock &block)
{
    if (block.kind != MDBlock::Kind::Code)
        return false;
    // Compared before the members are overwritten. When only isOpen differs, the flag is stored
    // and the highlighting is not run again.
    const bool codeChanged = block.code != m_code || block.language != m_language;
    m_isOpen = block.isOpen;
    if (!codeChanged)
        return true;
    const bool labelChanged = block.language != m_language;
    m_language = block.language;
    m_code = block.code;
    // The label is painted by this widget and not by a child, so a new language needs a repaint of
    // its own.
    if (labelChanged)
        update();
    renderCode();
    return true;
}

void CodeBlockView::restyle()
{
    renderHeader();
    renderCode();
    update();
}

QFont CodeBlockView::labelFont() const
{
    // The header's fonts ignore the context's scale; only the code text grows with it.
    return AnswerFonts::font(11.5, QFont::DemiBold, AnswerFonts::Design::Monospaced);
}

void CodeBlockView::renderHeader()
{
    const QColor secondary = color(Palette::secondary());
    m_wrapButton->setLabelFont(AnswerFonts::font(13, QFont::Medium));
    m_wrapButton->setColor(secondary);
    m_wrapButton->setSymbol(m_wrap ? QStringLiteral("arrow.left.and.right") : QStringLiteral("text.append"));
    // The name says what a press does.
    const QString wrapName = m_wrap ? tr("Scroll long lines") : tr("Wrap long lines");
    // Setting the name notifies assistive technology, so a call that changes nothing leaves it
    // alone.
    if (m_wrapButton->accessibleName() != wrapName)
        m_wrapButton->setAccessibleName(wrapName);
    m_wrapButton->setToolTip(wrapName);

    m_copyButton->setLabelFont(AnswerFonts::font(12, QFont::Medium));
    m_copyButton->setColor(secondary);
    m_copyButton->setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    m_copyButton->setLabel(m_copied ? tr("Copied") : tr("Copy"));
    // Heard apart from the answer's own Copy under the balloon.
    if (const QString copyName = m_copied ? tr("Code copied") : tr("Copy code"); m_copyButton->accessibleName() != copyName)
        m_copyButton->setAccessibleName(copyName);
    m_copyButton->setEnabled(context().clipboard != nullptr);
    // "Copied" and "Copy" differ in width, so both buttons have to be placed again from the right
    // edge.
    layoutChildren();
}

void CodeBlockView::renderCode()
{
    const qreal s = context().scale;
    // An empty block keeps one line of height.
    const QString shown = m_code.isEmpty() ? QStringLiteral(" ") : m_code;
    // The colours depend on the appearance, which is why restyle() highlights again instead of
    // only repainting.
    const HighlightedCode coloured = SyntaxHighlighter::highlight(shown, m_language, context().dark);
    const QFont font = AnswerFonts::font(13.5 * s, QFont::Normal, AnswerFonts::Design::Monospaced);

    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    QList<HighlightedCode::Run> colors = coloured.runs;
    // The highlighter is not given the block's opacity, so it is multiplied into each run here. At
    // full opacity the loop is skipped and the runs are used as they came.
    if (opacity() < 1.0) {
        for (HighlightedCode::Run &run : colors) {
            QColor ink = run.color();
            ink.setAlphaF(float(ink.alphaF() * opacity()));
            run.rgba = ink.rgba();
        }
    }
    RichTextView::Options options;
    options.lineSpacing = 3.5;
    options.selectable = true;
    options.wrap = m_wrap;
    // Four spaces wide: if a space advances 8 pixels, a tab stop comes every 32.
    options.tabWidth = 4 * QFontMetricsF(font).horizontalAdvance(u' ');
    m_codeView->setColoredText(coloured.text, format, colors, options);
}

void CodeBlockView::setWrap(bool wrap)
{
    if (wrap == m_wrap)
        return;
    m_wrap = wrap;
    renderHeader();
    // The text and its colours stay the same, so only the options are replaced and nothing is
    // highlighted again.
    RichTextView::Options options = m_codeView->options();
    options.wrap = wrap;
    m_codeView->setOptions(options);
    m_scroller->horizontalScrollBar()->setValue(0);
    // The card's width may be unchanged while its height is not, so the height kept for that width
    // must be forgotten.
    contentChanged();
}

void CodeBlockView::copy()
{
    OwnClipboard *clipboard = context().clipboard;
    // copy() is public and can be called without the button, so the disabled button alone would
    // not cover a missing clipboard.
    if (!clipboard)
        return;
    clipboard->setText(m_code);
    m_copied = true;
    renderHeader();
    TimerSource &timers = context().timers ? *context().timers : TimerSource::system();
    QPointer<CodeBlockView> self(this);
    auto timer = timers.makeTimer([self] {
        // The QPointer turns null if the view is destroyed first. With presses at 0 and 1000 ms,
        // the first timer ends the confirmation at 1600 and the second finds m_copied already
        // false at 2600.
        if (!self || !self->m_copied)
            return;
        self->m_copied = false;
        self->renderHeader();
    });
    timer->start(copiedFeedbackMs, false);
    // Finished timers are removed at the next press and not in their own callback, so a timer is
    // never destroyed while its callback is running.
    std::erase_if(m_copiedTimers, [](const std::unique_ptr<Timer> &t) { return !t->isActive(); });
    m_copiedTimers.push_back(std::move(timer));
}

int CodeBlockView::headerHeight() const
{
    const QFontMetricsF metrics(labelFont());
    const int content = std::max({int(std::ceil(metrics.height())), m_wrapButton->sizeHint().height(),
                              m_copyButton->sizeHint().height()});
    return kHeaderVertical + content + kHeaderVertical;
}

int CodeBlockView::codeContentWidth(int width) const
{
    // Unwrapped code is as wide as its longest line but at least as wide as the card: a 500-pixel
    // line in a 300-pixel card gives 500, and the scroller shows 300 of it.
    return m_wrap ? width : qMax(width, m_codeView->naturalWidth());
}

int CodeBlockView::measureHeight(int width) const
{
    // The extra pixel is the line under the header, which layoutChildren() skips and paintEvent()
    // fills.
    return headerHeight() + 1 + m_codeView->heightForWidth(codeContentWidth(width));
}

int CodeBlockView::naturalWidth() const
{
    return m_codeView->naturalWidth();
}

int CodeBlockView::firstBaseline() const
{
    const QFontMetricsF metrics(labelFont());
    const int content = headerHeight() - 2 * kHeaderVertical;
    // Follows the vertical centring of the painted label: with a content height of 20, a font
    // height of 14 and an ascent of 11, the baseline is at 9 + 3 + 11 = 23.
    return kHeaderVertical + int(std::lround((content - metrics.height()) / 2 + metrics.ascent()));
}

void CodeBlockView::layoutChildren()
{
    const int header = headerHeight();
    const QSize copy = m_copyButton->sizeHint();
    const QSize wrap = m_wrapButton->sizeHint();
    const int content = header - 2 * kHeaderVertical;
    // Placed from the right edge inwards. At width 400, with Copy 60 wide and the wrap button 20,
    // Copy starts at 400 - 12 - 60 = 328 and the wrap button at 328 - 14 - 20 = 294.
    int x = width() - kHeaderTrailing - copy.width();
    // Each button reaches a few pixels into the header's padding, where its focus
    // ring shows round its symbol and text rather than over them.
    const QMargins ringRoom(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
    m_copyButton->setGeometry(
        QRect(x, kHeaderVertical + (content - copy.height()) / 2, copy.width(), copy.height()) + ringRoom);
    x -= kHeaderSpacing + wrap.width();
    m_wrapButton->setGeometry(
        QRect(x, kHeaderVertical + (content - wrap.height()) / 2, wrap.width(), wrap.height()) + ringRoom);

    const int top = header + 1;
    const int codeWidth = codeContentWidth(width());
    const int codeHeight = m_codeView->heightForWidth(codeWidth);
    // A card shorter than its header gives the scroller a height of zero instead of a negative
    // one.
    m_scroller->setGeometry(0, top, width(), qMax(0, height() - top));
    m_scroller->setContentSize(QSize(codeWidth, codeHeight));
}

void CodeBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    fillRoundedBox(painter, box, radius, color(Palette::codeBackground()));

    const int header = headerHeight();
    painter.fillRect(QRectF(0, header, width(), 1), color(Palette::hairline()));

    painter.setFont(labelFont());
    painter.setPen(color(Palette::muted()));
    // Relies on layoutChildren() having placed the button. With the button at 294 its geometry
    // starts at 290, so the label may reach 290 + 4 - 14 = 280 before it is elided.
    const int labelRight = m_wrapButton->geometry().left() + kRingRoom - kHeaderSpacing;
    const QRect labelRect(kHeaderLeading, kHeaderVertical, qMax(0, labelRight - kHeaderLeading),
                          header - 2 * kHeaderVertical);
    const QString elided = QFontMetricsF(painter.font()).elidedText(label(), Qt::ElideRight, labelRect.width());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, elided);

    outlineRoundedBox(painter, box, radius, color(Palette::hairline()));
}
