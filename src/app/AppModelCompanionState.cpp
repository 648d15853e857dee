// The state the companions show, rebuilt from the settings every time it is sent.
#include "app/AppModel.h"

#include "app/services/LinkService.h"
#include "companion/MacMessage.h"

MacState AppModel::macState() const
{
    MacState state;
    state.capturing = m_capturing;
    state.mode = m_mode;
    state.motion = motionAvailable();
    state.translateTo = m_translateTo;
    state.replyLanguage = m_replyLanguage;
    state.style = m_style;
    state.trigger = effectiveSendTrigger();
    state.sendKeyLabel = m_sendKey.shortLabel();
    state.engineLabel = m_engineKind.shortLabel() + QStringLiteral(" \u00B7 ") + activeModelName();
    state.problem = currentProblem();
    state.balloon = m_showOnMac;
    if (m_scrollKeys != ScrollKeys::Off)
        state.scrollKeysLabel = m_scrollKeys.chord();
    state.chatPerSelection = m_chatPerSelection;
    // The new-chat key is registered only while selections share one chat.
    if (!m_chatPerSelection)
        state.newChatKey = QStringLiteral("⌃⌥N");
    QList<PresetBrief> briefs;
    briefs.reserve(m_presets.size());
    for (const Preset &preset : m_presets)
        briefs.append(PresetBrief::from(preset));
    state.presets = briefs;
    if (const std::optional<Preset> matching = matchingPreset())
        state.presetID = matching->id;
    state.notes = m_standingNotes;
    const bool openAI = m_engineKind.isOpenAIKind();
    state.animations = !openAI;
    state.provider = openAI ? QStringLiteral("openai") : QStringLiteral("anthropic");
    return state;
}

void AppModel::pushState()
{
    m_services.link.broadcast(MacMessage::State{macState()});
}
