#pragma once

#include "balloon/BalloonGeometry.h"
#include "balloon/BalloonTuning.h"
#include "core/SettingsEnums.h"

#include <QList>
#include <QPointF>
#include <QUuid>

// What the balloons read of the rest of the program and of the desktop, asked
// afresh every time it is needed.
class BalloonEnvironment
{
public:
    virtual ~BalloonEnvironment() = default;

    // Answers appear in balloons on this computer.
    virtual bool showAnswers() const = 0;
    virtual AppSettings::ClickElsewhere clickElsewhere() const = 0;
    virtual double tuning(BalloonTuning::Key key) const = 0;
    // The card is still in the history.
    virtual bool cardExists(const QUuid &cardID) const = 0;

    virtual QPointF pointerPosition() const = 0;
    // Any mouse button held down anywhere on the desktop.
    virtual bool anyButtonPressed() const = 0;
    // In the system's order, the primary first.
    virtual QList<BalloonGeometry::Screen> screens() const = 0;
    virtual bool reduceMotion() const = 0;
    // Whether a window's opacity shows on the desktop (a compositing manager
    // runs). Without it a faded balloon would look active while clicks pass
    // through it, so it shrinks to the bar instead.
    virtual bool translucencyShows() const = 0;
};
