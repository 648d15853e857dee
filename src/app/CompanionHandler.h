#pragma once

#include "companion/FrameLimit.h"
#include "history/Card.h"

#include <QList>
#include <QUuid>

#include <optional>

class AppModel;
class MacMessage;
class PhoneMessage;
struct StatePatch;

// The controller's side of a companion's conversation: what a companion that
// said hello receives, and what each of its messages does. It keeps no state;
// messages to every companion are sent by the operations that cause them.
//
// Nothing larger than one frame is ever sent (the companion would be dropped
// for it): the list of recent cards loses its oldest cards until it fits, and
// any other message that does not fit is left out and logged.
class CompanionHandler
{
public:
    // Cards a companion receives when it links.
    static constexpr qsizetype recentCards = 40;

    // `frameLimit`: the longest message sent, in bytes.
    explicit CompanionHandler(AppModel &model, qint64 frameLimit = FrameLimit::maximumPayload);

    // After the link recorded the companion's hello: hello, state and the newest cards, to it only.
    void linked(const QUuid &connection);
    // Any other message of a companion (a hello here does nothing).
    void handle(const PhoneMessage &message, const QUuid &connection);
    // The present fields, in their fixed order; the mode comes after the single settings.
    void applyPatch(const StatePatch &patch);

    // The newest 40 cards in store order, without the oldest of them as long as
    // their message would be longer than `frameLimit` bytes.
    static QList<Card> recentCardsFitting(const QList<Card> &cards, qint64 frameLimit = FrameLimit::maximumPayload);
    // Whether the message's encoding fits in one frame.
    static bool fitsOneFrame(const MacMessage &message, qint64 frameLimit = FrameLimit::maximumPayload);

private:
    // Sends to one connection when the message fits in a frame; otherwise logs and drops it.
    void sendFitting(const MacMessage &message, const QUuid &connection);

    AppModel &m_model;
    qint64 m_frameLimit;
};
