/*
 * Paints a sweeping bar with a caption and runs its animation only while the widget is visible and
 * motion is not reduced. Showing the widget and a change of the motion setting both lead to
 * followMotionSetting, which starts or stops the sweep. The animation writes m_offset and asks for
 * a repaint; paintEvent turns that offset into a position for either reading direction.
 */
#include "balloon/ui/MotionPlaceholder.h"

#include "platform/AnswerFonts.h"
#include "balloon/ui/BlockContext.h"
#include "platform/Appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kSpacing = 14;  // between the track and the text

// Each half of the loop (there and back) eases in and out on its own.
qreal easeEachWay(qreal progress)
{
    const QEasingCurve inOut(QEasingCurve::InOutSine);
    // The far end is reached at progress 0.5, where a single curve over the whole loop would be at
    // its fastest. Here 0.25 gives 0.25, and 0.5 gives 0.5 with the speed down to zero, so the bar
    // slows before it turns.
    if (progress < 0.5)
        return inOut.valueForProgress(progress * 2) / 2;
    return 0.5 + inOut.valueForProgress(progress * 2 - 1) / 2;
}

QFont captionFont()
{
    return AnswerFonts::font(13, QFont::Medium);
}

} // namespace

// The context is held by reference, so it must outlive this widget; changed colours show at the
// next paint.
MotionPlaceholder::MotionPlaceholder(const BlockContext &context, qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_opacity(opacity)
{
    connect(&Appearance::shared(), &Appearance::reducesMotionChanged, this, &MotionPlaceholder::followMotionSetting);
}

bool MotionPlaceholder::isSweeping() const
{
    return m_sweep && m_sweep->state() == QAbstractAnimation::Running;
}

void MotionPlaceholder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followMotionSetting();
}

void MotionPlaceholder::followMotionSetting()
{
    if (Appearance::shared().reducesMotion()) {
        // The bar rests at the leading end.
        if (m_sweep)
            m_sweep->stop();
        m_offset = 0;
        update();
        return;
    }
    // A hidden widget starts nothing, as showEvent comes back here. A sweep already running is
    // left alone so that it does not jump back to the start.
    if (!isVisible() || isSweeping())
        return;
    if (!m_sweep) {
        // Slides from end to end and back, easing at both ends, for as long as it shows.
        m_sweep = new QVariantAnimation(this);
        m_sweep->setStartValue(0.0);
        // Halfway, after 900 ms, the bar has moved 120 - 44 = 76 pixels and its end meets the end
        // of the track.
        m_sweep->setKeyValueAt(0.5, qreal(trackWidth - barWidth));
        m_sweep->setEndValue(0.0);
        m_sweep->setDuration(1800);
        QEasingCurve curve;
        curve.setCustomType(&easeEachWay);
        m_sweep->setEasingCurve(curve);
        // Loops without end, so hideEvent has to stop it or it would go on asking for repaints.
        m_sweep->setLoopCount(-1);
        connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_offset = value.toReal();
            update();
        });
    }
    m_sweep->start();
}

void MotionPlaceholder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_sweep)
        m_sweep->stop();
}

void MotionPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = captionFont();
    const QFontMetricsF metrics(font);
    const qreal textHeight = metrics.height();
    const qreal total = thickness + kSpacing + textHeight;
    // Bar, gap and caption are centred as one group: at height 300 with a 16 pixel caption the
    // total is 36 and the top is 132.
    const qreal top = (height() - total) / 2;
    const qreal left = (width() - trackWidth) / 2.0;

    const QRectF track(left, top, trackWidth, thickness);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, thickness / 2.0, thickness / 2.0);
    painter.fillPath(trackPath, m_context.color(Palette::raised(), m_opacity));

    // The bar starts at the leading end of the track.
    qreal x = left + m_offset;
    // Mirrored for right to left: offset 0 puts the bar 76 pixels into the track, at its right
    // end, and offset 76 at its left end.
    if (isRightToLeft())
        x = left + trackWidth - barWidth - m_offset;
    QPainterPath bar;
    bar.addRoundedRect(QRectF(x, top, barWidth, thickness), thickness / 2.0, thickness / 2.0);
    painter.fillPath(bar, m_context.color(Palette::marker(), m_opacity));

    painter.setFont(font);
    painter.setPen(m_context.color(Palette::muted(), m_opacity));
    painter.drawText(QRectF(0, top + thickness + kSpacing, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                     tr("Drawing the animation\u2026"));
}
