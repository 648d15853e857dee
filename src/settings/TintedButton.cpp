#include "settings/TintedButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TintedButton::TintedButton(const QString &title, Tint tint, QWidget *parent)
    : QPushButton(title, parent)
    , m_tint(std::move(tint))
{
}

QPalette TintedButton::paintedPalette()
{
    const QPalette own = palette();
    if (!m_painted || m_paintedFrom != own.cacheKey() || m_paintedChecked != isChecked()) {
        QPalette tinted = own;
        if (m_tint)
            m_tint(*this, tinted);
        m_painted = tinted;
        m_paintedFrom = own.cacheKey();
        m_paintedChecked = isChecked();
    }
    return *m_painted;
}

void TintedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = paintedPalette();
    painter.drawControl(QStyle::CE_PushButton, option);
}
