#include "settings/SymbolTile.h"

#include "platform/Symbols.h"
#include "settings/SettingsLook.h"

#include <QPainter>

SymbolTile::SymbolTile(const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    setFixedSize(28, 28);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsLook::textColor(palette(), 0.06));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
    const QSize size(16, 16);
    const QPixmap picture = Symbols::pixmap(m_symbol, size, devicePixelRatioF(),
                                            SettingsLook::toneColor(palette(), SettingsLook::Tone::Secondary));
    painter.drawPixmap(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), picture);
}
