#include "app/CompanionHandler.h"

#include "app/AppModel.h"
#include "app/Startup.h"
#include "app/services/LinkService.h"
#include "companion/MacMessage.h"
#include "companion/PhoneMessage.h"
#include "companion/StatePatch.h"
#include "core/StrictJson.h"
#include "platform/Log.h"
#include "platform/TextUnits.h"

#include <type_traits>

CompanionHandler::CompanionHandler(AppModel &model, qint64 frameLimit)
    : m_model(model)
    , m_frameLimit(frameLimit)
{
}

bool CompanionHandler::fitsOneFrame(const MacMessage &message, qint64 frameLimit)
{
    return message.encode().size() <= frameLimit;
}

QList<Card> CompanionHandler::recentCardsFitting(const QList<Card> &cards, qint64 frameLimit)
{
    QList<Card> recent = cards.size() > recentCards ? cards.mid(cards.size() - recentCards) : cards;
    qint64 size = MacMessage(MacMessage::Cards{recent}).encode().size();
    if (size <= frameLimit)
        return recent;

    // Each card costs its own JSON and a comma in the list: dropping the oldest
    // ones until the estimate fits needs one more encoding to confirm, rarely two.
    qsizetype drop = 0;
    while (drop < recent.size() && size > frameLimit) {
        size -= StrictJson::compact(recent.at(drop).toJson()).size() + 1;
        ++drop;
    }
    for (;;) {
        recent.remove(0, drop);
        if (recent.isEmpty() || fitsOneFrame(MacMessage::Cards{recent}, frameLimit))
            return recent;
        drop = 1;
    }
}

void CompanionHandler::sendFitting(const MacMessage &message, const QUuid &connection)
{
    const qint64 size = message.encode().size();
    if (size > m_frameLimit) {
        appLogger().error(QStringLiteral("companion: %1 message of %2 bytes left out, longer than one frame"),
                          {Logger::pub(message.caseName()), Logger::pub(size)});
        return;
    }
    m_model.link().send(message, connection);
}

void CompanionHandler::linked(const QUuid &connection)
{
    QString name = QStringLiteral("?");
    for (const LinkService::Peer &peer : m_model.link().peers())
        if (peer.id == connection) {
            name = peer.name;
            break;
        }
    appLogger().info(QStringLiteral("companion linked: %1"), {Logger::priv(name)});

    sendFitting(MacMessage::Hello{MacHello{Startup::machineName(), 1}}, connection);
    sendFitting(MacMessage::State{m_model.macState()}, connection);

    const QList<Card> &cards = m_model.store().cards();
    const QList<Card> recent = recentCardsFitting(cards, m_frameLimit);
    const qsizetype wanted = std::min(cards.size(), recentCards);
    if (recent.size() < wanted)
        appLogger().info(QStringLiteral("companion: %1 of the %2 newest card(s) sent, the rest would not fit in one frame"),
                         {Logger::pub(qint64(recent.size())), Logger::pub(qint64(wanted))});
    m_model.link().send(MacMessage::Cards{recent}, connection);
}

void CompanionHandler::handle(const PhoneMessage &message, const QUuid &connection)
{
    std::visit(
        [&](const auto &value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, PhoneMessage::FollowUp>) {
                m_model.followUp(value.cardID, value.text);
            } else if constexpr (std::is_same_v<Case, PhoneMessage::Rerun>) {
                // The companion's motion flag asks for an animation.
                m_model.rerun(value.cardID, value.mode, value.motion);
            } else if constexpr (std::is_same_v<Case, PhoneMessage::Ask>) {
                const QString text = TextUnits::trimWhitespace(value.text);
                if (text.isEmpty())
                    return;
                // Answered on the companion only; never joins the running chat.
                m_model.ask(text, CardSource{QStringLiteral("iPhone"), std::nullopt, CardSource::Kind::Phone},
                            BrindMode::Answer, std::nullopt);
            } else if constexpr (std::is_same_v<Case, PhoneMessage::Stop>) {
                m_model.stop(value.cardID);
            } else if constexpr (std::is_same_v<Case, PhoneMessage::Patch>) {
                applyPatch(value.patch);
            } else if constexpr (std::is_same_v<Case, PhoneMessage::Delete>) {
                m_model.deleteCards(value.cardIDs);
            } else if constexpr (std::is_same_v<Case, PhoneMessage::Ping>) {
                sendFitting(MacMessage::Pong{}, connection);
            } else {
                static_assert(std::is_same_v<Case, PhoneMessage::Hello>);
                // The link hands hellos to companionLinked.
            }
        },
        message.value);
}

void CompanionHandler::applyPatch(const StatePatch &patch)
{
    if (patch.capturing)
        m_model.setCapturing(*patch.capturing);
    if (patch.mode)
        m_model.setMode(*patch.mode);
    // The OpenAI sources cannot draw animations.
    if (patch.motion && !m_model.engineKind().isOpenAIKind())
        m_model.setMotion(*patch.motion);
    if (patch.translateTo)
        m_model.setTranslateTo(*patch.translateTo);
    if (patch.replyLanguage)
        m_model.setReplyLanguage(*patch.replyLanguage);
    if (patch.style)
        m_model.setStyle(*patch.style);
    if (patch.trigger)
        m_model.setSendTrigger(*patch.trigger);
    if (patch.balloon)
        m_model.setShowOnMac(*patch.balloon);
    if (patch.chatPerSelection)
        m_model.setChatPerSelection(*patch.chatPerSelection);
    if (patch.newChat.value_or(false))
        m_model.newChat();
    // After the single settings, so a mode's values win over them.
    if (patch.presetID) {
        const QList<Preset> presets = m_model.presets();
        const auto found = std::find_if(presets.cbegin(), presets.cend(),
                                        [&](const Preset &preset) { return preset.id == *patch.presetID; });
        if (found != presets.cend())
            m_model.applyPreset(*found, false);
    }
    if (patch.forgetNote)
        m_model.removeStandingNote(*patch.forgetNote);
    if (patch.clearNotes.value_or(false))
        m_model.setStandingNotes({});
}

void AppModel::companionLinked(const QUuid &connection)
{
    CompanionHandler(*this).linked(connection);
}

void AppModel::handlePhoneMessage(const PhoneMessage &message, const QUuid &connection)
{
    CompanionHandler(*this).handle(message, connection);
}
