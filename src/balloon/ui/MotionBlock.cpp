/*
 * Draws the animation card and decides which child fills its upper area. The constructor, take and
 * replay change the document, the open flag or the replay count, then call showState, which swaps
 * the placeholder and the web view and ends in layoutChildren. Measuring, layout and painting
 * share areaHeight and footerHeight, so a change to the card's proportions belongs in those two.
 */
#include "balloon/ui/MotionBlock.h"

#include "platform/AnswerFonts.h"
#include "balloon/ui/MotionPlaceholder.h"
#include "balloon/ui/MotionWebView.h"
#include "balloon/ui/PlainButton.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace {

constexpr int kFooterX = 14;
constexpr int kFooterY = 10;
constexpr int kTitleGap = 6;  // between the title's symbol and its text

} // namespace

MotionBlock::MotionBlock(QString html, bool isOpen, const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
    , m_html(std::move(html))
    , m_isOpen(isOpen)
    , m_replayButton(new PlainButton(this))
{
    // The button has to exist before these calls, because restyle and showState both use it
    // unchecked.
    m_replayButton->setAccessibleName(tr("Replay"));
    m_replayButton->setToolTip(tr("Replay"));
    connect(m_replayButton, &QAbstractButton::clicked, this, &MotionBlock::replay);
    restyle();
    showState();
}

// A block of another kind is turned down before anything is changed. The replay count is kept, so
// taking the same closed document again gives the web view the same load key and does not restart
// the animation.
bool MotionBlock::take(const MDBlock &block)
{
    if (block.kind != MDBlock::Kind::Motion)
        return false;
    m_html = block.html;
    m_isOpen = block.isOpen;
    showState();
    return true;
}

void MotionBlock::restyle()
{
    m_replayButton->setSymbol(QStringLiteral("arrow.counterclockwise"));
    m_replayButton->setLabelFont(AnswerFonts::font(14, QFont::Medium));
    m_replayButton->setColor(color(Palette::secondary()));
    // The dark flag is part of the load key, so a change of appearance loads the page again, while
    // a restyle for another reason leaves it running.
    if (m_web) {
        m_web->setContent(m_html, m_replay, context().dark);
        m_web->restyle();
    }
    if (m_placeholder)
        m_placeholder->update();
    contentChanged();
    update();
}

void MotionBlock::replay()
{
    if (m_isOpen)
        return;
    // The count goes into the web view's load key; without a new number the unchanged document
    // would be skipped as already loaded.
    ++m_replay;
    showState();
}

// Can be called again in the same state: children are made only when absent. The placeholder is
// deleted on closing, while the web view is just hidden if the block is open.
void MotionBlock::showState()
{
    m_replayButton->setEnabled(!m_isOpen);
    if (m_isOpen) {
        if (!m_placeholder) {
            m_placeholder = new MotionPlaceholder(context(), opacity(), this);
            m_placeholder->show();
        }
        if (m_web)
            m_web->hide();
    } else {
        delete m_placeholder;
        m_placeholder = nullptr;
        if (!m_web) {
            m_web = new MotionWebView(context(), opacity(), this);
        }
        // Content goes in before show, because the view's showEvent opens a page only if it
        // already has content.
        m_web->setContent(m_html, m_replay, context().dark);
        m_web->show();
    }
    layoutChildren();
}

QFont MotionBlock::titleFont() const
{
    return AnswerFonts::font(12, QFont::DemiBold);
}

int MotionBlock::footerHeight() const
{
    const QFontMetricsF metrics(titleFont());
    return kFooterY + qMax(int(std::ceil(metrics.height())), m_replayButton->sizeHint().height()) + kFooterY;
}

int MotionBlock::areaHeight(int width) const
{
    // For example, a width of 400 gives 300, and 401 gives 300.75, rounded to 301.
    return int(std::lround(width * 3.0 / 4.0));
}

int MotionBlock::measureHeight(int width) const
{
    // The 1 is the pixel row of the hairline between area and footer, which layoutChildren and
    // paintEvent skip as well.
    return areaHeight(width) + 1 + footerHeight();
}

void MotionBlock::layoutChildren()
{
    const QRect area(0, 0, width(), areaHeight(width()));
    if (m_placeholder)
        m_placeholder->setGeometry(area);
    if (m_web) {
        m_web->setGeometry(area);
        // The page stays inside the card's rounded top corners.
        QPainterPath shape;
        // The shape runs on below the area by one radius, so its lower round corners fall outside
        // the view: a 300 pixel area gets a 316 pixel shape, and the bottom edge stays square.
        shape.addRoundedRect(QRectF(0, 0, area.width(), area.height() + radius), radius, radius);
        m_web->setShape(QRegion(shape.toFillPolygon().toPolygon()));
    }
    const int footerTop = area.height() + 1;
    const QSize button = m_replayButton->sizeHint();
    const int inner = footerHeight() - 2 * kFooterY;
    const QRect buttonRect(width() - kFooterX - button.width(), footerTop + kFooterY + (inner - button.height()) / 2,
                           button.width(), button.height());
    // The rectangle is worked out for left to right and then mirrored: in a card 400 wide, a
    // button 28 wide sits at x 358, or at x 14 when right to left.
    m_replayButton->setGeometry(QStyle::visualRect(layoutDirection(), rect(), buttonRect));
}

void MotionBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    fillRoundedBox(painter, box, radius, color(Palette::surface()));

    const int area = areaHeight(width());
    painter.fillRect(QRectF(0, area, width(), 1), color(Palette::hairline()));

    // The title: the sparkles symbol and "Animated explanation" in the accent colour.
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const int symbol = int(std::lround(metrics.height() * 0.95));
    const int footerTop = area + 1;
    // The footer without its padding, the same band in which layoutChildren centres the button, so
    // title and button share a middle line.
    const int inner = footerHeight() - 2 * kFooterY;
    const QColor accent = color(Palette::accent());
    const QString title = tr("Animated explanation");
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(title)));
    const QRect symbolRect = QStyle::visualRect(
        layoutDirection(), rect(), QRect(kFooterX, footerTop + kFooterY + (inner - symbol) / 2, symbol, symbol));
    const QRect textRect = QStyle::visualRect(
        layoutDirection(), rect(), QRect(kFooterX + symbol + kTitleGap, footerTop + kFooterY, textWidth, inner));
    painter.drawPixmap(symbolRect, Symbols::pixmap(QStringLiteral("sparkles"), QSize(symbol, symbol),
                                                   devicePixelRatioF(), accent));
    painter.setFont(font);
    painter.setPen(accent);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, title);

    // The outline comes last so that it lies over the ends of the hairline.
    outlineRoundedBox(painter, box, radius, color(Palette::hairline()));
}
