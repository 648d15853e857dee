/*
 * Draws and operates a two-line clickable row: an elided line, a smaller elided second line and a
 * rounded background. The fonts chosen in the constructor serve both the size hint and the
 * painting, so the height a layout reserves matches the text drawn into it. Input goes through
 * QAbstractButton, and the key handler adds Return and Enter by calling click(), so keyboard and
 * mouse reach the same clicked signal.
 */
#include "balloon/ui/ConnectionRow.h"

#include "balloon/ui/BalloonStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace {
constexpr int paddingX = 10;
constexpr int paddingY = 6;
constexpr int lineSpacing = 2;
} // namespace

// The row starts outside the focus order; setFocusable() opts it in.
ConnectionRow::ConnectionRow(const QString &line, const QString &meta, bool compact, QWidget *parent)
    : QAbstractButton(parent)
    , m_line(line)
    , m_meta(meta)
    , m_lineFont(AnswerFonts::font(compact ? 12 : 12.5, QFont::Medium, AnswerFonts::Design::Serif))
    , m_metaFont(BalloonStyle::systemFont(10.5))
{
    setText(line);
    setAccessibleName(line);
    setToolTip(tr("Open this earlier answer"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ConnectionRow::setFocusable(bool focusable)
{
    setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
}

void ConnectionRow::keyPressEvent(QKeyEvent *event)
{
    // A button outside a dialog answers Space only; the row opens on Return too.
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit is masked off before asking for no
    // modifiers. Auto-repeat is excluded so a held key opens the row once.
    if (opens && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QSize ConnectionRow::sizeHint() const
{
    const qreal h = 2 * paddingY + QFontMetricsF(m_lineFont).height() + lineSpacing + QFontMetricsF(m_metaFont).height();
    // Rounded up so a fractional font height is not cut: 12 of padding, text heights of 17 and
    // 13.5 and a gap of 2 make 44.5, hence 45.
    return {200, int(std::ceil(h))};
}

QSize ConnectionRow::minimumSizeHint() const
{
    return {2 * paddingX, sizeHint().height()};
}

void ConnectionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 9, 9);
    // The history window's "surface" is the answer palette's raised fill.
    painter.fillPath(back, BalloonStyle::color(Palette::raised(), isDown() ? 1.0 : 0.7));
    if (hasFocus()) {
        QPainterPath ring;
        // Inset by half of the 1.5 pen width, so the stroke stays inside the widget.
        ring.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 9, 9);
        painter.setPen(QPen(BalloonStyle::color(Palette::accent()), 1.5));
        painter.drawPath(ring);
    }

    const qreal textWidth = width() - 2 * paddingX;
    const QFontMetricsF lineMetrics(m_lineFont);
    const QFontMetricsF metaMetrics(m_metaFont);
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    const QRect lineRect(paddingX, paddingY, int(textWidth), int(std::ceil(lineMetrics.height())));
    painter.setFont(m_lineFont);
    painter.setPen(BalloonStyle::color(Palette::ink()));
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), lineRect), align,
                     lineMetrics.elidedText(m_line, Qt::ElideRight, textWidth));
    // QRect::bottom() is top + height - 1, so the 1 is added back before the gap.
    const QRect metaRect(paddingX, lineRect.bottom() + 1 + lineSpacing, int(textWidth),
                         int(std::ceil(metaMetrics.height())));
    painter.setFont(m_metaFont);
    painter.setPen(BalloonStyle::color(Palette::muted()));
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), metaRect), align,
                     metaMetrics.elidedText(m_meta, Qt::ElideRight, textWidth));
}
