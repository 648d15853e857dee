#include "balloon/ui/ElidedLabel.h"

#include "balloon/ui/BalloonStyle.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

ElidedLabel::ElidedLabel(const QFont &font, const Palette::Color &color, QWidget *parent)
    : QWidget(parent), m_font(font), m_color(color)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setKeepsWholeText(bool keep)
{
    m_keepsWholeText = keep;
    setSizePolicy(keep ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                  keep ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    int width = int(std::ceil(metrics.horizontalAdvance(m_text)));
    // As wide as a plain label would ask for, so the row stands as it always did.
    if (m_keepsWholeText)
        width = std::max(width, QFontMetrics(m_font).boundingRect(QRect(0, 0, 2000, 2000), 0, m_text).width());
    return {width, int(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (m_keepsWholeText)
        return sizeHint();
    return {0, sizeHint().height()};
}

QString ElidedLabel::shownText() const
{
    const QFontMetricsF metrics(m_font);
    const qreal room = width();
    QString shown = metrics.elidedText(m_text, Qt::ElideRight, room);
    // Qt's cut may run a fraction of a pixel past the room (letter spacing): cut
    // again a little shorter, so the last letter is never clipped by the edge.
    for (qreal less = 1; shown != m_text && metrics.horizontalAdvance(shown) > room && less < room; ++less)
        shown = metrics.elidedText(m_text, Qt::ElideRight, room - less);
    return shown;
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(BalloonStyle::color(m_color));
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter, shownText());
}
