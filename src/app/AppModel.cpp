/*
 * Builds the controller's starting state from stored settings, the secret store, the account and
 * the remote configuration. The constructor's order matters: defaults are registered before
 * settings are read, and the key's state is known before the answer source is chosen, which in
 * turn decides whether a model is written down. Settings are copied into members, with fallbacks
 * for missing or unrecognised values.
 */
#include "app/AppModel.h"

#include "app/AnswerRoad.h"
#include "app/SelectionRoad.h"
#include "app/Startup.h"
#include "app/services/AccountService.h"
#include "app/services/RemoteConfigService.h"
#include "core/AppLanguage.h"
#include "core/AppNames.h"
#include "engines/ModelChoice.h"
#include "platform/Log.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace {

// The pointer clears itself when the registered model is destroyed, so shared() gives null before
// the first model exists and after it has gone. Being a local static, it is created on first use
// and does not depend on the order of static initialisation.
QPointer<AppModel> &sharedInstance()
{
    static QPointer<AppModel> instance;
    return instance;
}

// A text setting: the stored text, or `fallback` when the key holds no text.
QString textOr(const UserDefaults &defaults, const char *key, const QString &fallback)
{
    return defaults.stringValue(QString::fromLatin1(key)).value_or(fallback);
}

// An enumeration setting: the case named by the stored raw text, else `fallback`.
template<typename Enum>
Enum caseOr(const UserDefaults &defaults, const char *key, Enum fallback)
{
    // A missing key is tried as empty text, so missing and unrecognised names take the same way to
    // the fallback.
    const QString raw = defaults.stringValue(QString::fromLatin1(key)).value_or(QString());
    return Enum::fromRawValue(raw).value_or(fallback);
}

} // namespace

AppModel::AppModel(const AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_presets(Preset::builtIn())
    , m_store(services.clock, services.historyDirectory)
    , m_selectionRoad(std::make_unique<SelectionRoad>(*this))
    , m_startup(std::make_unique<Startup>(*this))
{
    // The first living model keeps the place; a second one built beside it does not replace it.
    if (!sharedInstance())
        sharedInstance() = this;
    // The answer road gets a model whose settings are still unread, so its constructor must not
    // depend on them.
    m_answers = std::make_unique<AnswerRoad>(*this);

    // Has to precede readSettings, whose flags are read without a fallback of their own and rely
    // on the values registered here.
    registerDefaults();
    readSettings();

    // Only whether a key exists matters here; the engine reads the key itself.
    const SecretStore::Status keyPresence = m_services.secrets.presence(QString::fromLatin1(apiKeyAccount));
    // Found is mapped directly because only presence was asked: the result passed to keyStateOf
    // carries an empty key. chooseEngineKind reads this state next.
    m_keyState = keyPresence == SecretStore::Status::Found ? KeyState::Stored : keyStateOf({keyPresence, {}});
    m_engineKind = chooseEngineKind();
    // A build with hosted answers gives a new user the hosted model of that day; it is
    // written now so a later change of the remote default leaves this user's model alone.
    if (m_engineKind == EngineKind::Brindlark && !defaults().stringValue(QStringLiteral("modelID")))
        setModelID(m_services.remoteConfig.defaultModel().value_or(QString::fromLatin1(defaultModelID)));
    recordEarlierCaptureSwitch();
    if (m_keyState == KeyState::Unreadable) {
        appLogger().info(QStringLiteral("the secret store cannot be read yet: the API key is asked for again later"));
        setKeyState(KeyState::Unreadable);
    }
}

// Defined here, where the classes held by the unique pointers are complete, as their deletion
// requires.
AppModel::~AppModel() = default;

AppModel *AppModel::shared()
{
    return sharedInstance();
}

void AppModel::registerDefaults()
{
    // Both language settings start from the interface language, and a value the user has stored
    // takes precedence.
    const QString language = AppLanguage::promptLanguageName(m_services.uiLanguages);
    defaults().registerDefaults({
        {QStringLiteral("capturing"), false},
        {QStringLiteral("motion"), true},
        {QString::fromLatin1(onSelectionKey), true},
        {QStringLiteral("clipboardFallback"), true},
        {QStringLiteral("showOnMac"), true},
        {QStringLiteral("useMemory"), true},
        {QStringLiteral("showMenuBarIcon"), true},
        {QStringLiteral("chatPerSelection"), true},
        {QStringLiteral("sendCopies"), false},
        {QStringLiteral("fastMode"), false},
        {QStringLiteral("replyLanguage"), language},
        {QStringLiteral("translateTo"), language},
        {QStringLiteral("excludedApps"), passwordManagerIds()},
    });
}

void AppModel::readSettings()
{
    const UserDefaults &stored = defaults();
    const auto flag = [&stored](const char *key) { return stored.boolValue(QString::fromLatin1(key)); };

    m_capturing = flag("capturing");
    m_mode = caseOr(stored, "mode", BrindMode(BrindMode::Auto));
    m_motion = flag("motion");
    m_style = caseOr(stored, "style", AnswerStyle());
    m_replyLanguage = textOr(stored, "replyLanguage", QStringLiteral("English"));
    m_translateTo = textOr(stored, "translateTo", AppLanguage::promptLanguageName(m_services.uiLanguages));

    const std::optional<QString> remoteModel = m_services.remoteConfig.defaultModel();
    // The stored model wins, then the remote default, then the built-in one. The check below also
    // covers a remote name this build does not know; it corrects the member only and leaves the
    // stored text as it is.
    m_modelID = textOr(stored, "modelID", remoteModel.value_or(QString::fromLatin1(defaultModelID)));
    if (!ModelChoice::isKnownAnthropicModel(m_modelID))
        m_modelID = QString::fromLatin1(defaultModelID);
    m_openAIModelID = textOr(stored, "openAIModelID", QString::fromLatin1(defaultOpenAIModelID));
    if (!ModelChoice::isKnownOpenAIModel(m_openAIModelID))
        m_openAIModelID = QString::fromLatin1(defaultOpenAIModelID);
    // Taken as stored, without a check against known models; empty means none was stored.
    m_chatGPTModelID = textOr(stored, "chatGPTModelID", QString());
    m_depth = caseOr(stored, "depth", Depth(Depth::Quick));

    m_fastMode = flag("fastMode");
    m_showOnMac = flag("showOnMac");
    m_useMemory = flag("useMemory");
    const std::optional<SendTrigger> trigger =
        SendTrigger::fromRawValue(stored.stringValue(QStringLiteral("sendTrigger")).value_or(QString()));
    // Without a recognised sendTrigger, the on/off setting decides: on gives Immediately, off
    // gives Key. As that setting is registered as on, a new user gets Immediately.
    m_sendTrigger = trigger.value_or(flag(onSelectionKey) ? SendTrigger::Immediately : SendTrigger::Key);
    m_sendKey = caseOr(stored, "sendKey", SendKey(SendKey::Hotkey));
    m_scrollKeys = caseOr(stored, "scrollKeys", ScrollKeys(ScrollKeys::ControlOption));
    m_clickElsewhere = caseOr(stored, "clickElsewhere", ClickElsewhere(ClickElsewhere::Fade));
    m_showMenuBarIcon = flag("showMenuBarIcon");
    m_chatPerSelection = flag("chatPerSelection");
    m_ownInstructions = textOr(stored, "ownInstructions", QString());
    m_standingNotes = stored.stringListValue(QStringLiteral("standingNotes")).value_or(QStringList());
    m_balloonTextScale = stored.numberValue(QStringLiteral("balloonTextScale")).value_or(1.0);
    m_presets = loadPresets(defaults());
    m_minimumSelection = caseOr(stored, "minimumSelection", MinimumSelection(MinimumSelection::Anything));
    m_settleDelay = stored.doubleValue(QStringLiteral("settleDelay"));
    m_skipEditable = flag("skipEditable");
    m_appRule = caseOr(stored, "appRule", AppRule(AppRule::AllExcept));
    m_includedApps = stored.stringListValue(QStringLiteral("includedApps")).value_or(QStringList());
    m_clipboardFallback = flag("clipboardFallback");
    m_hideFromCapture = flag("hideFromCapture");
    m_sendCopies = flag("sendCopies");
    m_excludedApps = stored.stringListValue(QStringLiteral("excludedApps")).value_or(QStringList());
}

// Picks the answer source without storing it, so the choice is worked out afresh at the next
// start. With hosted answers enabled and nothing stored, an absent key gives Brindlark, while a
// stored or unreadable one gives ApiKey.
AppModel::EngineKind AppModel::chooseEngineKind() const
{
    const bool hosted = m_services.account.hostedAnswersEnabled();
    const std::optional<EngineKind> stored =
        EngineKind::fromRawValue(defaults().stringValue(QStringLiteral("engineKind")).value_or(QString()));
    // A stored Brindlark counts only while hosted answers are enabled. Otherwise, and for any
    // other stored kind, the key's state decides below.
    if (stored && (*stored == EngineKind::ApiKey || (*stored == EngineKind::Brindlark && hosted)))
        return *stored;
    // A secret store that cannot be read may well hold the key: keep to the key
    // rather than move the user to another source.
    if (m_keyState != KeyState::Absent)
        return EngineKind::ApiKey;
    return hosted ? EngineKind::Brindlark : EngineKind::ApiKey;
}

void AppModel::recordEarlierCaptureSwitch()
{
    const QString key = QStringLiteral("capturing");
    // An ordinary read would also find the registered false, so this asks whether the switch was
    // really persisted or given as an argument. Its value does not matter: a persisted "off" sets
    // the mark too.
    if (defaults().isPersisted(key) || defaults().isInArguments(key))
        save(firstSwitchOnDoneKey, true);
}
