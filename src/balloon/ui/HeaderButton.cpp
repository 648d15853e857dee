#include "balloon/ui/HeaderButton.h"

#include "balloon/ui/BalloonStyle.h"
#include "platform/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

HeaderButton::HeaderButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(side, side);
    // Tab reaches it once the balloon holds the keyboard; a click never takes the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

void HeaderButton::set(const QString &symbol, const QString &help, bool active)
{
    if (m_symbol == symbol && toolTip() == help && m_active == active)
        return;
    m_symbol = symbol;
    m_active = active;
    setToolTip(help);
    if (!isCheckable())
        setAccessibleName(help);
    update();
}

void HeaderButton::setSwitch(const QString &name, bool on)
{
    setCheckable(true);
    if (accessibleName() != name)
        setAccessibleName(name);
    // A press has already turned it; this only follows what the press did, and is
    // no turn of its own.
    const QSignalBlocker quiet(this);
    setChecked(on);
}

void HeaderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovering) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(back, BalloonStyle::color(Palette::raised()));
    }
    if (hasFocus())
        BalloonStyle::drawFocusRing(painter, QRectF(rect()), 6);
    QColor tint = BalloonStyle::color(m_active ? Palette::accent() : Palette::secondary());
    if (isDown())
        tint.setAlphaF(tint.alphaF() * 0.6f);
    constexpr int symbolSide = 13; // an 11-point semibold symbol
    const QRect target((width() - symbolSide) / 2, (height() - symbolSide) / 2, symbolSide, symbolSide);
    painter.drawPixmap(target, Symbols::pixmap(m_symbol, target.size(), devicePixelRatioF(), tint));
}

void HeaderButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HeaderButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
