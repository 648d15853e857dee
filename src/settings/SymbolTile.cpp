#include "settings/SymbolTile.h"

#include "platform/Symbols.h"
#include "settings/SettingsLook.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

// Qt lists every child widget among its parent's accessible children, so the tile
// cannot leave the tree: it takes the role screen readers pass over and is never
// reported as showing.
class DecorationAccessible final : public QAccessibleWidget
{
public:
    explicit DecorationAccessible(QWidget *tile)
        : QAccessibleWidget(tile, QAccessible::NoRole)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface *tileAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(SymbolTile::staticMetaObject.className()) && object && object->isWidgetType())
        return new DecorationAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

SymbolTile::SymbolTile(const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(tileAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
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
