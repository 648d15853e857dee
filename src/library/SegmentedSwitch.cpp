#include "library/SegmentedSwitch.h"

#include "balloon/ui/BalloonStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int switchHeight = 26;
}

SegmentedSwitch::SegmentedSwitch(const QStringList &labels, QWidget *parent)
    : QWidget(parent), m_labels(labels)
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(BalloonStyle::systemFont(12, QFont::Medium));
    setFixedHeight(switchHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(labels.join(QLatin1Char('/')));
}

void SegmentedSwitch::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    m_current = index;
    update();
}

void SegmentedSwitch::choose(int index)
{
    if (index < 0 || index >= m_labels.size())
        return;
    const bool changed = index != m_current;
    m_current = index;
    update();
    if (changed)
        Q_EMIT chosen(index);
}

QRect SegmentedSwitch::segmentRect(int index) const
{
    const int count = int(m_labels.size());
    if (count == 0)
        return {};
    const int width = this->width() / count;
    // Segments follow the reading direction.
    const int visual = layoutDirection() == Qt::RightToLeft ? count - 1 - index : index;
    return {visual * width, 0, index == count - 1 ? this->width() - width * (count - 1) : width, height()};
}

QSize SegmentedSwitch::sizeHint() const
{
    int width = 0;
    for (const QString &label : m_labels)
        width = std::max(width, fontMetrics().horizontalAdvance(label) + 24);
    return {width * int(m_labels.size()), switchHeight};
}

void SegmentedSwitch::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_labels.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint()))
            choose(i);
}

void SegmentedSwitch::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        choose(m_current + (rtl ? 1 : -1));
        return;
    case Qt::Key_Right:
        choose(m_current + (rtl ? -1 : 1));
        return;
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(int(m_labels.size()) - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath track;
    track.addRoundedRect(area, 7, 7);
    painter.fillPath(track, BalloonStyle::color(Palette::raised()));
    const QRectF chosenBox = QRectF(segmentRect(m_current)).adjusted(2, 2, -2, -2);
    QPainterPath knob;
    knob.addRoundedRect(chosenBox, 5, 5);
    painter.fillPath(knob, BalloonStyle::color(Palette::surface()));
    painter.setPen(QPen(BalloonStyle::color(Palette::hairline()), 1));
    painter.drawPath(knob);
    if (hasFocus()) {
        painter.setPen(QPen(BalloonStyle::color(Palette::accent()), 1.5));
        painter.drawPath(track);
    }
    painter.setFont(font());
    for (int i = 0; i < m_labels.size(); ++i) {
        painter.setPen(BalloonStyle::color(i == m_current ? Palette::ink() : Palette::secondary()));
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_labels.at(i));
    }
}
