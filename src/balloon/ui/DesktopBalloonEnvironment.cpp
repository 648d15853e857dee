/*
 * Answers the balloon code's questions by forwarding each one to the host, the card store, the
 * desktop helpers or a shared platform object. It keeps no copies of the answers, so each call
 * asks its source again.
 */
#include "balloon/ui/DesktopBalloonEnvironment.h"

#include "balloon/ui/BalloonDesktop.h"
#include "history/CardStore.h"
#include "platform/Appearance.h"
#include "platform/CompositingWatch.h"

// Both arguments are held by reference and must outlive this object.
DesktopBalloonEnvironment::DesktopBalloonEnvironment(const CardStore &store, const BalloonHost &host)
    : m_store(store), m_host(host)
{
}

bool DesktopBalloonEnvironment::showAnswers() const
{
    return m_host.readShowAnswers();
}

AppSettings::ClickElsewhere DesktopBalloonEnvironment::clickElsewhere() const
{
    return m_host.readClickElsewhere();
}

double DesktopBalloonEnvironment::tuning(BalloonTuning::Key key) const
{
    // The stored setting is looked up by the key's name, then BalloonTuning::value() turns it into
    // the number returned.
    return BalloonTuning::value(key, m_host.readStoredSetting(BalloonTuning::keyName(key)));
}

bool DesktopBalloonEnvironment::cardExists(const QUuid &cardID) const
{
    return m_store.card(cardID).has_value();
}

QPointF DesktopBalloonEnvironment::pointerPosition() const
{
    return BalloonDesktop::pointerPosition();
}

bool DesktopBalloonEnvironment::anyButtonPressed() const
{
    return BalloonDesktop::anyButtonPressed();
}

QList<BalloonGeometry::Screen> DesktopBalloonEnvironment::screens() const
{
    return BalloonDesktop::screens();
}

bool DesktopBalloonEnvironment::reduceMotion() const
{
    return Appearance::shared().reducesMotion();
}

bool DesktopBalloonEnvironment::translucencyShows() const
{
    return CompositingWatch::shared().runs();
}
