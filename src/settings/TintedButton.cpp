#include "settings/TintedButton.h"

#include "settings/SettingsLook.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

namespace {

// Fusion frames a button's face with an outline and a lighter line inside it, a
// pixel each.
constexpr int frameWidth = 2;

} // namespace

TintedButton::TintedButton(const QString &title, Tint tint, QWidget *parent)
    : QPushButton(title, parent)
    , m_tint(std::move(tint))
{
}

QList<QColor> TintedButton::faceShades(const QPalette &palette) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = palette;
    option.text.clear();
    option.icon = QIcon();
    option.rect = QRect(QPoint(0, 0), size());
    // The whole button, focus frame too, as it is painted in this state; without a
    // label, the face shows whole in its middle column.
    const qreal ratio = devicePixelRatioF();
    QImage picture(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(palette.color(QPalette::Window));
    {
        QPainter painter(&picture);
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }
    QList<QColor> shades;
    const int frame = int(std::ceil(frameWidth * ratio));
    const int column = picture.width() / 2;
    for (int row = frame; row < picture.height() - frame; ++row)
        if (const QColor shade = picture.pixelColor(column, row); !shades.contains(shade))
            shades.append(shade);
    return shades;
}

QPalette TintedButton::paintedPalette(const QStyleOptionButton &option)
{
    const QPalette own = palette();
    if (m_paintedFrom != own.cacheKey() || m_paintedSize != option.rect.size()) {
        m_painted.clear();
        m_paintedFrom = own.cacheKey();
        m_paintedSize = option.rect.size();
    }
    const auto look = std::make_pair(option.state.toInt(), option.features.toInt());
    auto kept = m_painted.find(look);
    if (kept == m_painted.end()) {
        QPalette tinted = own;
        if (m_tint)
            m_tint(*this, tinted);
        kept = m_painted.emplace(look, tinted).first;
    }
    return kept->second;
}

void TintedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = paintedPalette(option);
    painter.drawControl(QStyle::CE_PushButton, option);
    // The style's own focus frame takes the highlight colour, too pale on the face.
    if (hasFocus())
        SettingsLook::paintFocusRing(painter, palette(), QRectF(rect()), 4);
}
