#include "app/CardActions.h"

#include "app/AppModel.h"
#include "app/services/BalloonService.h"
#include "app/services/LinkService.h"
#include "platform/TextUnits.h"

CardActions::CardActions(AppModel &model)
    : m_model(model)
{
}

void CardActions::cancelBusyTurns(const QUuid &cardID)
{
    const std::optional<Card> card = m_model.store().card(cardID);
    if (!card)
        return;
    for (const Turn &turn : card->turns)
        if (turn.state.isBusy())
            m_model.cancelAnswer(turn.id);
}

void CardActions::stop(const QUuid &cardID)
{
    cancelBusyTurns(cardID);
}

void CardActions::followUp(const QUuid &cardID, const QString &text)
{
    const QString question = TextUnits::trimWhitespace(text);
    if (question.isEmpty())
        return;
    // The conversation keeps the action it was last answered with.
    BrindMode action = m_model.mode();
    if (const std::optional<Card> card = m_model.store().card(cardID); card && !card->turns.isEmpty())
        action = card->turns.last().mode;
    m_model.continueCard(cardID, question, action, m_model.motionAvailable(), false);
}

void CardActions::askAgain(const QUuid &cardID, const QUuid &turnID)
{
    const std::optional<Card> card = m_model.store().card(cardID);
    if (!card)
        return;
    for (const Turn &turn : card->turns)
        if (turn.id == turnID) {
            m_model.continueCard(cardID, turn.question, turn.mode, m_model.motionAvailable(), false);
            return;
        }
}

void CardActions::rerun(const QUuid &cardID, BrindMode action, bool animate)
{
    // The OpenAI sources cannot draw animations.
    const bool forced = animate && !m_model.engineKind().isOpenAIKind();
    m_model.continueCard(cardID, std::nullopt, action, forced || m_model.motionAvailable(), forced);
}

void CardActions::deleteCards(const QList<QUuid> &cardIDs)
{
    if (const std::optional<QUuid> chat = m_model.currentChatID(); chat && cardIDs.contains(*chat))
        m_model.setCurrentChatID(std::nullopt);
    for (const QUuid &id : cardIDs)
        cancelBusyTurns(id);
    m_model.balloons().forget(cardIDs);
    m_model.store().remove(cardIDs);
    m_model.link().broadcast(MacMessage::Removed{cardIDs});
}

void CardActions::clearHistory()
{
    m_model.balloons().closeAll();
    QList<QUuid> ids;
    ids.reserve(m_model.store().cards().size());
    for (const Card &card : m_model.store().cards())
        ids << card.id;
    for (const QUuid &turn : m_model.answeringTurns())
        m_model.cancelAnswer(turn);
    m_model.store().setCards({});
    m_model.store().scheduleSave();
    m_model.link().broadcast(MacMessage::Removed{ids});
}

void AppModel::stop(const QUuid &cardID)
{
    CardActions(*this).stop(cardID);
}

void AppModel::followUp(const QUuid &cardID, const QString &text)
{
    CardActions(*this).followUp(cardID, text);
}

void AppModel::askAgain(const QUuid &cardID, const QUuid &turnID)
{
    CardActions(*this).askAgain(cardID, turnID);
}

void AppModel::rerun(const QUuid &cardID, BrindMode action, bool animate)
{
    CardActions(*this).rerun(cardID, action, animate);
}

void AppModel::deleteCards(const QList<QUuid> &cardIDs)
{
    CardActions(*this).deleteCards(cardIDs);
}

void AppModel::clearHistory()
{
    CardActions(*this).clearHistory();
}
