/*
 * Turns stored settings into balloon numbers: a key picks a table row, which gives the setting's
 * name, its fallback and the limits its value is held to.
 */
#include "balloon/BalloonTuning.h"

#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Bounds
{
    const char *name;
    double fallback;
    double lower;
    double upper;
};

constexpr double unbounded = std::numeric_limits<double>::infinity();

// Indexed by Key, so the rows must keep the order of its values.
constexpr Bounds bounds[] = {
    {"balloonFadeOpacity", 0.25, 0.15, 0.8},
    {"balloonBarOpacity", 0.6, 0.3, 1.0},
    {"balloonFadeLifetime", 180, 1, unbounded},
    {"balloonHoverDelay", 0.3, 0, unbounded},
    {"balloonLeaveDelay", 0.6, 0, unbounded},
};

} // namespace

QString BalloonTuning::keyName(Key key)
{
    return QString::fromLatin1(bounds[key].name);
}

double BalloonTuning::value(Key key, const std::optional<QVariant> &stored)
{
    const Bounds &b = bounds[key];
    if (!stored)
        return b.fallback;
    bool ok = false;
    double v = stored->toDouble(&ok);
    // Zero is then clamped, so unreadable text for balloonFadeOpacity gives 0.15, not the fallback
    // 0.25. NaN would pass through the clamp unchanged.
    if (!ok || std::isnan(v))
        v = 0;
    return std::min(std::max(v, b.lower), b.upper);
}

double BalloonTuning::read(Key key, const QSettings &settings)
{
    const QString name = keyName(key);
    if (!settings.contains(name))
        return value(key, std::nullopt);
    return value(key, settings.value(name));
}
