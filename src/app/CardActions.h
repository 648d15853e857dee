#pragma once

#include "history/BrindMode.h"

#include <QList>
#include <QString>
#include <QUuid>

class AppModel;

// What the balloon, the history window, the Settings window and the companions
// do to cards that exist: stop an answer, follow up, ask a turn again, take
// another pass with another action, delete cards and clear the history.
// Stopping only cancels answers; each cancelled answer ends its own turn as
// stopped afterwards. Unknown cards and turns are ignored. No state of its own.
class CardActions
{
public:
    explicit CardActions(AppModel &model);

    void stop(const QUuid &cardID);
    void followUp(const QUuid &cardID, const QString &text);
    void askAgain(const QUuid &cardID, const QUuid &turnID);
    void rerun(const QUuid &cardID, BrindMode action, bool animate);
    void deleteCards(const QList<QUuid> &cardIDs);
    void clearHistory();

private:
    // Cancels the answers of the card's waiting and streaming turns.
    void cancelBusyTurns(const QUuid &cardID);

    AppModel &m_model;
};
