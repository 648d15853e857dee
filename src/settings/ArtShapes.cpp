#include "settings/ArtShapes.h"

#include "core/AccentColors.h"
#include "settings/SettingsLook.h"

#include <QHash>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct ShadowKey
{
    int width;
    int height;
    int radius;
    int blur;
    int scale;
    friend bool operator==(const ShadowKey &, const ShadowKey &) = default;
};

size_t qHash(const ShadowKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.radius, key.blur, key.scale);
}

// Hundredths keep fractional sizes apart without keying on doubles.
int hundredths(qreal value)
{
    return int(std::lround(value * 100));
}

// One pass of a running-sum box filter over a line of alpha values.
void boxLine(const uchar *in, uchar *out, int count, int stride, int radius)
{
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += in[std::clamp(i, 0, count - 1) * stride];
    for (int i = 0; i < count; ++i) {
        out[i * stride] = uchar(sum / window);
        const int leaving = std::clamp(i - radius, 0, count - 1);
        const int entering = std::clamp(i + radius + 1, 0, count - 1);
        sum += in[entering * stride] - in[leaving * stride];
    }
}

// Three box passes each way come close to a Gaussian blur.
void blurAlpha(std::vector<uchar> &alpha, int width, int height, int radius)
{
    if (radius <= 0)
        return;
    std::vector<uchar> scratch(alpha.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxLine(alpha.data() + y * width, scratch.data() + y * width, width, 1, radius);
        for (int x = 0; x < width; ++x)
            boxLine(scratch.data() + x, alpha.data() + x, height, width, radius);
    }
}

} // namespace

QColor ArtShapes::primary(const QPalette &palette, qreal opacity)
{
    return SettingsLook::textColor(palette, opacity);
}

QColor ArtShapes::yellow(qreal opacity)
{
    QColor color = markerYellow();
    color.setAlphaF(float(opacity));
    return color;
}

QColor ArtShapes::blend(const QColor &from, const QColor &to, qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

void ArtShapes::fill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

void ArtShapes::strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width,
                             bool dashed)
{
    QPen pen(color, width);
    pen.setMiterLimit(10);
    if (dashed)
        pen.setDashPattern({3 / width, 3 / width});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    const qreal inner = std::max<qreal>(0, radius - half);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), inner, inner);
}

QImage ArtShapes::shadowImage(QSizeF size, qreal radius, qreal blur, qreal devicePixelRatio)
{
    const qreal scale = std::max<qreal>(1, devicePixelRatio);
    const QSize pixels(int(std::ceil((size.width() + 2 * blur) * scale)),
                       int(std::ceil((size.height() + 2 * blur) * scale)));
    if (pixels.isEmpty())
        return {};
    QImage shape(pixels, QImage::Format_Alpha8);
    shape.fill(0);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        fill(painter, QRectF(QPointF(blur, blur), size), radius, Qt::black);
    }
    std::vector<uchar> alpha(size_t(pixels.width()) * size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        std::copy_n(shape.constScanLine(y), pixels.width(), alpha.data() + y * pixels.width());
    // A shadow's radius is about twice the spread of its blur.
    blurAlpha(alpha, pixels.width(), pixels.height(), int(std::lround(blur * scale / 2)));

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * size_t(pixels.width()) + size_t(x)]);
    }
    image.setDevicePixelRatio(scale);
    return image;
}

void ArtShapes::shadow(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity, qreal blur, QPointF offset)
{
    static QHash<ShadowKey, QImage> cache;
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const ShadowKey key{hundredths(rect.width()), hundredths(rect.height()), hundredths(radius), hundredths(blur),
                        hundredths(scale)};
    auto found = cache.constFind(key);
    if (found == cache.cend()) {
        // A handful of shapes are drawn; a runaway of sizes must not grow it without end.
        if (cache.size() > 64)
            cache.clear();
        found = cache.insert(key, shadowImage(rect.size(), radius, blur, scale));
    }
    const qreal before = painter.opacity();
    painter.setOpacity(before * opacity);
    painter.drawImage(rect.topLeft() + offset - QPointF(blur, blur), *found);
    painter.setOpacity(before);
}

qreal ArtShapes::selectionLines(QPainter &painter, const QPalette &palette, QPointF topLeft,
                                const std::array<qreal, 3> &widths, qreal spacing)
{
    qreal y = topLeft.y();
    for (int i = 0; i < 3; ++i) {
        const QColor color = i == 1 ? yellow(0.8) : primary(palette, 0.18);
        fill(painter, QRectF(topLeft.x(), y, widths[size_t(i)], 6), 3, color);
        y += 6 + spacing;
    }
    return 3 * 6 + 2 * spacing;
}

qreal ArtShapes::answerLines(QPainter &painter, const QPalette &palette, QPointF topLeft,
                             const std::array<qreal, 3> &widths, qreal spacing)
{
    fill(painter, QRectF(topLeft.x(), topLeft.y(), widths[0], 4), 2, primary(palette, 0.6));
    qreal y = topLeft.y() + 4 + spacing;
    for (int i = 1; i < 3; ++i) {
        fill(painter, QRectF(topLeft.x(), y, widths[size_t(i)], 3), 1.5, primary(palette, 0.28));
        y += 3 + spacing;
    }
    return answerLinesHeight(spacing);
}
