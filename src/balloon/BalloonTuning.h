#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QSettings;

// The balloon's hidden tuning numbers: nothing registers them and no window shows
// them, so a stored value is read every time it is needed and kept inside its bounds.
struct BalloonTuning
{
    enum Key { FadeOpacity, BarOpacity, FadeLifetime, HoverDelay, LeaveDelay };

    // The settings key of a tuning number.
    static QString keyName(Key key);
    // A stored value (none when the key is not set) turned into the number in force:
    // the default when not set, 0 before bounding when it is not a number.
    static double value(Key key, const std::optional<QVariant> &stored);
    // The number in force as stored in settings.
    static double read(Key key, const QSettings &settings);
};
