#pragma once

#include "balloon/BalloonEnvironment.h"
#include "balloon/BalloonHost.h"

class CardStore;

// The balloons' view of the program and the desktop: settings through the host,
// cards from the history, and the screens, pointer and buttons of the desktop.
class DesktopBalloonEnvironment final : public BalloonEnvironment
{
public:
    DesktopBalloonEnvironment(const CardStore &store, const BalloonHost &host);

    bool showAnswers() const override;
    AppSettings::ClickElsewhere clickElsewhere() const override;
    double tuning(BalloonTuning::Key key) const override;
    bool cardExists(const QUuid &cardID) const override;
    QPointF pointerPosition() const override;
    bool anyButtonPressed() const override;
    QList<BalloonGeometry::Screen> screens() const override;
    bool reduceMotion() const override;
    bool translucencyShows() const override;

private:
    const CardStore &m_store;
    const BalloonHost &m_host;
};
