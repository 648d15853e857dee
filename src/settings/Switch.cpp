#include "settings/Switch.h"

#include "core/AccentColors.h"
#include "settings/SettingsLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace {

constexpr int trackWidth = 38;
constexpr int trackHeight = 22;
constexpr int margin = 2;

} // namespace

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const
{
    return {trackWidth + 2 * margin, trackHeight + 2 * margin};
}

void Switch::setCheckedQuietly(bool on)
{
    if (isChecked() == on)
        return;
    const QSignalBlocker blocker(this);
    setChecked(on);
    update();
}

bool Switch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF track(margin, margin, trackWidth, trackHeight);
    const qreal radius = trackHeight / 2.0;
    const bool on = isChecked();
    const QPalette &pal = palette();

    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // In the margin round the track.
        SettingsLook::paintFocusRing(painter, pal, track.adjusted(-margin, -margin, margin, margin), radius + 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(52, 199, 89) : SettingsLook::textColor(pal, isDown() ? 0.25 : 0.16));
    painter.drawRoundedRect(track, radius, radius);

    // The knob sits at the trailing end when on (the leading end in right to left).
    const qreal knob = trackHeight - 4;
    const bool atRight = on != (layoutDirection() == Qt::RightToLeft);
    const qreal x = atRight ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
