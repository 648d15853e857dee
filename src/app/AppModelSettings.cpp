// The settings' setters and change rules. Every assignment announces the change,
// writes the key (also for an equal value) and then runs the setting's rule.
#include "app/AppModel.h"

#include "app/services/BalloonService.h"
#include "app/services/ModePanelService.h"
#include "app/services/SelectionWatcherService.h"
#include "app/services/TellPanelService.h"
#include "app/services/WindowService.h"
#include "engines/ModelChoice.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

void AppModel::save(const char *key, const QVariant &value)
{
    defaults().setValue(QString::fromLatin1(key), value);
}

void AppModel::announce(void (AppModel::*signal)())
{
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void AppModel::setCapturing(bool value)
{
    m_capturing = value;
    announce(&AppModel::capturingChanged);
    save("capturing", value);
    updateCapture();
    pushState();
}

void AppModel::setMode(BrindMode value)
{
    m_mode = value;
    announce(&AppModel::modeChanged);
    save("mode", value.rawValue());
    pushState();
}

void AppModel::setMotion(bool value)
{
    m_motion = value;
    announce(&AppModel::motionChanged);
    save("motion", value);
    pushState();
}

void AppModel::setStyle(AnswerStyle value)
{
    m_style = value;
    announce(&AppModel::styleChanged);
    save("style", value.rawValue());
    pushState();
}

void AppModel::setReplyLanguage(const QString &value)
{
    m_replyLanguage = value;
    announce(&AppModel::replyLanguageChanged);
    save("replyLanguage", value);
    pushState();
}

void AppModel::setTranslateTo(const QString &value)
{
    m_translateTo = value;
    announce(&AppModel::translateToChanged);
    save("translateTo", value);
    pushState();
}

void AppModel::setEngineKind(EngineKind value)
{
    m_engineKind = value;
    announce(&AppModel::engineKindChanged);
    save("engineKind", value.rawValue());
    // The hosted service answers with a model the user may never have picked.
    if (value == EngineKind::Brindlark && !defaults().stringValue(QStringLiteral("modelID")))
        setModelID(QString::fromLatin1(defaultModelID));
    pushState();
}

void AppModel::setModelID(const QString &value)
{
    m_modelID = value;
    announce(&AppModel::modelIDChanged);
    save("modelID", value);
    pushState();
}

void AppModel::setOpenAIModelID(const QString &value)
{
    m_openAIModelID = value;
    announce(&AppModel::openAIModelIDChanged);
    save("openAIModelID", value);
    pushState();
}

void AppModel::setChatGPTModelID(const QString &value)
{
    m_chatGPTModelID = value;
    announce(&AppModel::chatGPTModelIDChanged);
    save("chatGPTModelID", value);
    pushState();
}

void AppModel::setDepth(Depth value)
{
    m_depth = value;
    announce(&AppModel::depthChanged);
    save("depth", value.rawValue());
    pushState();
}

void AppModel::setFastMode(bool value)
{
    m_fastMode = value;
    announce(&AppModel::fastModeChanged);
    save("fastMode", value);
}

void AppModel::setUseMemory(bool value)
{
    m_useMemory = value;
    announce(&AppModel::useMemoryChanged);
    save("useMemory", value);
    pushState();
}

void AppModel::setShowOnMac(bool value)
{
    m_showOnMac = value;
    announce(&AppModel::showOnMacChanged);
    save("showOnMac", value);
    if (!value) {
        closeAnswerSurfaces();
        cancelPending();
    }
    updateCapture();
    pushState();
}

void AppModel::closeAnswerSurfaces()
{
    m_services.balloons.closeAll();
    m_services.windows.closeHistory();
    m_services.tellPanel.close();
    m_services.modePanel.hide();
}

void AppModel::setSendTrigger(SendTrigger value)
{
    m_sendTrigger = value;
    announce(&AppModel::sendTriggerChanged);
    save("sendTrigger", value.rawValue());
    cancelPending();
    updateCapture();
    pushState();
}

void AppModel::setChatPerSelection(bool value)
{
    m_chatPerSelection = value;
    announce(&AppModel::chatPerSelectionChanged);
    save("chatPerSelection", value);
    // Whichever way it went, the next selection starts a card of its own.
    m_currentChatID.reset();
    registerNewChatHotKey();
    pushState();
}

void AppModel::setScrollKeys(ScrollKeys value)
{
    m_scrollKeys = value;
    announce(&AppModel::scrollKeysChanged);
    save("scrollKeys", value.rawValue());
    registerScrollHotKeys();
    pushState();
}

void AppModel::setSendKey(SendKey value)
{
    m_sendKey = value;
    announce(&AppModel::sendKeyChanged);
    save("sendKey", value.rawValue());
    applyDoubleTapModifier();
    pushState();
}

void AppModel::setClickElsewhere(ClickElsewhere value)
{
    m_clickElsewhere = value;
    announce(&AppModel::clickElsewhereChanged);
    save("clickElsewhere", value.rawValue());
    // A balloon faded under the old rule would otherwise stay faded under a rule that never fades.
    if (m_services.balloons.hasCurrent() && m_services.balloons.isCurrentFaded())
        m_services.balloons.unfade(false);
}

void AppModel::setMinimumSelection(MinimumSelection value)
{
    m_minimumSelection = value;
    announce(&AppModel::minimumSelectionChanged);
    save("minimumSelection", value.rawValue());
}

void AppModel::setSettleDelay(double value)
{
    m_settleDelay = value;
    announce(&AppModel::settleDelayChanged);
    save("settleDelay", value);
}

void AppModel::setSkipEditable(bool value)
{
    m_skipEditable = value;
    announce(&AppModel::skipEditableChanged);
    save("skipEditable", value);
}

void AppModel::setAppRule(AppRule value)
{
    m_appRule = value;
    announce(&AppModel::appRuleChanged);
    save("appRule", value.rawValue());
}

void AppModel::setIncludedApps(const QStringList &value)
{
    m_includedApps = value;
    announce(&AppModel::includedAppsChanged);
    save("includedApps", value);
}

void AppModel::setClipboardFallback(bool value)
{
    m_clipboardFallback = value;
    announce(&AppModel::clipboardFallbackChanged);
    save("clipboardFallback", value);
}

void AppModel::setHideFromCapture(bool value)
{
    m_hideFromCapture = value;
    announce(&AppModel::hideFromCaptureChanged);
    save("hideFromCapture", value);
    m_services.balloons.applyCaptureHiding(value);
}

void AppModel::setSendCopies(bool value)
{
    m_sendCopies = value;
    announce(&AppModel::sendCopiesChanged);
    save("sendCopies", value);
    updateCapture();
}

void AppModel::setExcludedApps(const QStringList &value)
{
    m_excludedApps = value;
    announce(&AppModel::excludedAppsChanged);
    save("excludedApps", value);
}

void AppModel::setStandingNotes(const QStringList &value)
{
    m_standingNotes = value;
    announce(&AppModel::standingNotesChanged);
    save("standingNotes", value);
    pushState();
}

void AppModel::removeStandingNote(qint64 index)
{
    if (index < 0 || index >= m_standingNotes.size())
        return;
    QStringList notes = m_standingNotes;
    notes.removeAt(qsizetype(index));
    setStandingNotes(notes);
}

void AppModel::setOwnInstructions(const QString &value)
{
    m_ownInstructions = value;
    announce(&AppModel::ownInstructionsChanged);
    save("ownInstructions", value);
}

void AppModel::setBalloonTextScale(double value)
{
    m_balloonTextScale = value;
    announce(&AppModel::balloonTextScaleChanged);
    save("balloonTextScale", value);
}

void AppModel::setPresets(const QList<Preset> &value)
{
    m_presets = value;
    announce(&AppModel::presetsChanged);
    QJsonArray list;
    for (const Preset &preset : value)
        list.append(preset.toJson());
    save("presets", QJsonDocument(list).toJson(QJsonDocument::Compact));
    pushState();
}

void AppModel::setShowMenuBarIcon(bool value)
{
    m_showMenuBarIcon = value;
    announce(&AppModel::showMenuBarIconChanged);
    save("showMenuBarIcon", value);
}

QString AppModel::activeModelID() const
{
    switch (m_engineKind) {
    case EngineKind::ChatGPTPlan:
        return m_chatGPTModelID;
    case EngineKind::OpenAIKey:
        return m_openAIModelID;
    default:
        return m_modelID;
    }
}

QString AppModel::activeModelName() const
{
    switch (m_engineKind) {
    case EngineKind::ChatGPTPlan:
        return m_chatGPTModelID;
    case EngineKind::OpenAIKey:
        return ModelChoice::openAIName(m_openAIModelID);
    default:
        return ModelChoice::anthropicName(m_modelID);
    }
}

bool AppModel::motionAvailable() const
{
    return m_motion && !m_engineKind.isOpenAIKind();
}

SendTrigger AppModel::effectiveSendTrigger() const
{
    if (m_sendTrigger == SendTrigger::Confirm && !m_showOnMac)
        return SendTrigger::Key;
    return m_sendTrigger;
}

bool AppModel::clipboardWatchAllowed() const
{
    return m_showOnMac || effectiveSendTrigger() != SendTrigger::Key;
}

void AppModel::setAccessibilityGranted(bool value)
{
    m_accessibilityGranted = value;
    announce(&AppModel::accessibilityGrantedChanged);
}

void AppModel::setPairingCode(const QString &value)
{
    m_pairingCode = value;
    announce(&AppModel::pairingCodeChanged);
}

void AppModel::setPairingProblem(const std::optional<QString> &problem)
{
    m_pairingProblem = problem;
    announce(&AppModel::pairingCodeChanged);
}

void AppModel::setFilingOlder(bool value)
{
    m_filingOlder = value;
    announce(&AppModel::filingOlderChanged);
}

void AppModel::setFilingNote(const std::optional<QString> &value)
{
    m_filingNote = value;
    announce(&AppModel::filingNoteChanged);
}
