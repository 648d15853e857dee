#pragma once

#include "app/services/AppServices.h"
#include "capture/SelectionWatcher.h"
#include "companion/MacState.h"
#include "companion/PairingInvite.h"
#include "core/SettingsEnums.h"
#include "history/AnswerStyle.h"
#include "history/BrindMode.h"
#include "history/CardSource.h"
#include "history/CardStore.h"
#include "history/MemoryIndex.h"
#include "history/SendTrigger.h"
#include "history/TurnState.h"
#include "menubar/Preset.h"
#include "platform/FrontmostApp.h"
#include "platform/SecretStore.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AccountService;
class BalloonService;
class LinkService;
class PhoneMessage;
class AnswerEngine;
class AnswerRoad;
class AnswerRun;
class SelectionRoad;
class Startup;
class Timer;
struct EngineEvent;

// The controller: owns every setting and the history, and drives the other
// subsystems through the services it is given (app/services/). One object for
// the whole process, on the main thread.
//
// The class is one façade split by concern, each concern in its own source file:
//   AppModel.cpp                construction: defaults, reading and checking every setting
//   AppModelSettings.cpp        the settings' setters and their change rules
//   AppModelCapture.cpp         the capture switch, the pending selection, setting-bound hot keys,
//                               the selection road's entry points (SelectionRoad)
//   AppModelStart.cpp           start-up and the handlers it installs (Startup)
//   AppModelSetup.cpp           the API key, the login item, answer-source problems, first switch-on
//   AppModelCompanionState.cpp  the state the companions show
//   AppModelModes.cpp           modes: loading, matching, applying, editing
// Larger concerns (the answer road, card actions, companion handling, the
// selection road, start-up) are collaborator classes that the façade forwards to.
class AppModel : public QObject
{
    Q_OBJECT

    // Settings, in the order they are declared and read; each change is written
    // under the property's name.
    Q_PROPERTY(bool capturing READ capturing WRITE setCapturing NOTIFY capturingChanged)
    Q_PROPERTY(BrindMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool motion READ motion WRITE setMotion NOTIFY motionChanged)
    Q_PROPERTY(AnswerStyle style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(QString replyLanguage READ replyLanguage WRITE setReplyLanguage NOTIFY replyLanguageChanged)
    Q_PROPERTY(QString translateTo READ translateTo WRITE setTranslateTo NOTIFY translateToChanged)
    Q_PROPERTY(AppSettings::EngineKind engineKind READ engineKind WRITE setEngineKind NOTIFY engineKindChanged)
    Q_PROPERTY(QString modelID READ modelID WRITE setModelID NOTIFY modelIDChanged)
    Q_PROPERTY(QString openAIModelID READ openAIModelID WRITE setOpenAIModelID NOTIFY openAIModelIDChanged)
    Q_PROPERTY(QString chatGPTModelID READ chatGPTModelID WRITE setChatGPTModelID NOTIFY chatGPTModelIDChanged)
    Q_PROPERTY(AppSettings::Depth depth READ depth WRITE setDepth NOTIFY depthChanged)
    Q_PROPERTY(bool fastMode READ fastMode WRITE setFastMode NOTIFY fastModeChanged)
    Q_PROPERTY(bool useMemory READ useMemory WRITE setUseMemory NOTIFY useMemoryChanged)
    Q_PROPERTY(bool showOnMac READ showOnMac WRITE setShowOnMac NOTIFY showOnMacChanged)
    Q_PROPERTY(SendTrigger sendTrigger READ sendTrigger WRITE setSendTrigger NOTIFY sendTriggerChanged)
    Q_PROPERTY(bool chatPerSelection READ chatPerSelection WRITE setChatPerSelection NOTIFY chatPerSelectionChanged)
    Q_PROPERTY(AppSettings::ScrollKeys scrollKeys READ scrollKeys WRITE setScrollKeys NOTIFY scrollKeysChanged)
    Q_PROPERTY(AppSettings::SendKey sendKey READ sendKey WRITE setSendKey NOTIFY sendKeyChanged)
    Q_PROPERTY(AppSettings::ClickElsewhere clickElsewhere READ clickElsewhere WRITE setClickElsewhere NOTIFY clickElsewhereChanged)
    Q_PROPERTY(AppSettings::MinimumSelection minimumSelection READ minimumSelection WRITE setMinimumSelection NOTIFY minimumSelectionChanged)
    Q_PROPERTY(double settleDelay READ settleDelay WRITE setSettleDelay NOTIFY settleDelayChanged)
    Q_PROPERTY(bool skipEditable READ skipEditable WRITE setSkipEditable NOTIFY skipEditableChanged)
    Q_PROPERTY(AppSettings::AppRule appRule READ appRule WRITE setAppRule NOTIFY appRuleChanged)
    Q_PROPERTY(QStringList includedApps READ includedApps WRITE setIncludedApps NOTIFY includedAppsChanged)
    Q_PROPERTY(bool clipboardFallback READ clipboardFallback WRITE setClipboardFallback NOTIFY clipboardFallbackChanged)
    Q_PROPERTY(bool hideFromCapture READ hideFromCapture WRITE setHideFromCapture NOTIFY hideFromCaptureChanged)
    Q_PROPERTY(bool sendCopies READ sendCopies WRITE setSendCopies NOTIFY sendCopiesChanged)
    Q_PROPERTY(QStringList excludedApps READ excludedApps WRITE setExcludedApps NOTIFY excludedAppsChanged)
    Q_PROPERTY(QStringList standingNotes READ standingNotes WRITE setStandingNotes NOTIFY standingNotesChanged)
    Q_PROPERTY(QString ownInstructions READ ownInstructions WRITE setOwnInstructions NOTIFY ownInstructionsChanged)
    Q_PROPERTY(double balloonTextScale READ balloonTextScale WRITE setBalloonTextScale NOTIFY balloonTextScaleChanged)
    Q_PROPERTY(QList<Preset> presets READ presets WRITE setPresets NOTIFY presetsChanged)
    Q_PROPERTY(bool showMenuBarIcon READ showMenuBarIcon WRITE setShowMenuBarIcon NOTIFY showMenuBarIconChanged)

    // Published states that are not settings.
    Q_PROPERTY(bool hasAPIKey READ hasAPIKey NOTIFY hasAPIKeyChanged)
    Q_PROPERTY(bool apiKeyUnreadable READ apiKeyUnreadable NOTIFY hasAPIKeyChanged)
    Q_PROPERTY(std::optional<QString> apiKeyProblem READ apiKeyProblem NOTIFY apiKeyProblemChanged)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted WRITE setAccessibilityGranted NOTIFY accessibilityGrantedChanged)
    Q_PROPERTY(QString pairingCode READ pairingCode WRITE setPairingCode NOTIFY pairingCodeChanged)
    Q_PROPERTY(std::optional<QString> pairingProblem READ pairingProblem NOTIFY pairingCodeChanged)
    Q_PROPERTY(std::optional<QString> captureProblem READ captureProblem NOTIFY captureProblemChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(std::optional<QString> loginItemProblem READ loginItemProblem NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QStringList refusedHotKeys READ refusedHotKeys NOTIFY hotKeysChanged)
    Q_PROPERTY(bool filingOlder READ filingOlder WRITE setFilingOlder NOTIFY filingOlderChanged)
    Q_PROPERTY(std::optional<QString> filingNote READ filingNote WRITE setFilingNote NOTIFY filingNoteChanged)

    // Derived values, recomputed on every read; `changed` covers them.
    Q_PROPERTY(QString activeModelID READ activeModelID NOTIFY changed)
    Q_PROPERTY(QString activeModelName READ activeModelName NOTIFY changed)
    Q_PROPERTY(bool motionAvailable READ motionAvailable NOTIFY changed)
    Q_PROPERTY(bool needsSetup READ needsSetup NOTIFY changed)
    Q_PROPERTY(std::optional<QString> engineProblem READ engineProblem NOTIFY changed)

public:
    using EngineKind = AppSettings::EngineKind;
    using Depth = AppSettings::Depth;
    using ClickElsewhere = AppSettings::ClickElsewhere;
    using ScrollKeys = AppSettings::ScrollKeys;
    using SendKey = AppSettings::SendKey;
    using MinimumSelection = AppSettings::MinimumSelection;
    using AppRule = AppSettings::AppRule;

    // The one selection waiting to be sent (after the settle delay or a click on Send).
    struct Pending
    {
        QUuid id;
        // Already trimmed.
        QString text;
        std::optional<FrontmostApp::Info> app;
        // "accessibility", "clipboard" or "copied by the app".
        QString route;
        std::optional<QRectF> anchor;
        friend bool operator==(const Pending &, const Pending &) = default;
    };

    // What the secret store last said about the Anthropic key. A store that could
    // not be asked (a locked keyring) is neither "stored" nor "absent".
    enum class KeyState { Stored, Absent, Unreadable };

    // Secret-store accounts and defaults keys that belong to no property.
    static constexpr const char *apiKeyAccount = "anthropic-api-key";
    static constexpr const char *pairingCodeAccount = "pairing-code";
    static constexpr const char *onSelectionKey = "onSelection";
    static constexpr const char *firstSwitchOnDoneKey = "firstSwitchOnDone";
    static constexpr const char *lastPresetIDKey = "lastPresetID";
    static constexpr const char *presetsSetAsideKey = "presetsSetAside";
    static constexpr const char *defaultModelID = "claude-sonnet-5-5";
    static constexpr const char *defaultOpenAIModelID = "gpt-6.2-sol";
    // How often an unreadable secret store is asked again for the key.
    static constexpr qint64 keyRetryMs = 15000;
    // Hot-key ids of the keys bound to settings.
    static constexpr quint32 newChatHotKey = 3;
    static constexpr quint32 scrollHotKeys[] = {10, 11, 12, 13};

    // Registers the defaults and reads every setting and the key; starts nothing.
    explicit AppModel(const AppServices &services, QObject *parent = nullptr);
    ~AppModel() override;

    // The controller of this process (the first one made that still exists).
    static AppModel *shared();

    // Owned and handed-in objects.
    const AppServices &services() const { return m_services; }
    UserDefaults &defaults() const { return m_services.defaults; }
    CardStore &store() { return m_store; }
    MemoryIndex &memory() { return m_memory; }
    LinkService &link() const { return m_services.link; }
    BalloonService &balloons() const { return m_services.balloons; }
    AccountService &account() const { return m_services.account; }

    // --- Settings (AppModelSettings.cpp). Every assignment, also of an equal value,
    // announces the change, writes the key and runs the setting's rule.
    bool capturing() const { return m_capturing; }
    void setCapturing(bool value);
    BrindMode mode() const { return m_mode; }
    void setMode(BrindMode value);
    bool motion() const { return m_motion; }
    void setMotion(bool value);
    AnswerStyle style() const { return m_style; }
    void setStyle(AnswerStyle value);
    QString replyLanguage() const { return m_replyLanguage; }
    void setReplyLanguage(const QString &value);
    QString translateTo() const { return m_translateTo; }
    void setTranslateTo(const QString &value);
    EngineKind engineKind() const { return m_engineKind; }
    void setEngineKind(EngineKind value);
    QString modelID() const { return m_modelID; }
    void setModelID(const QString &value);
    QString openAIModelID() const { return m_openAIModelID; }
    void setOpenAIModelID(const QString &value);
    QString chatGPTModelID() const { return m_chatGPTModelID; }
    void setChatGPTModelID(const QString &value);
    Depth depth() const { return m_depth; }
    void setDepth(Depth value);
    bool fastMode() const { return m_fastMode; }
    void setFastMode(bool value);
    bool useMemory() const { return m_useMemory; }
    void setUseMemory(bool value);
    bool showOnMac() const { return m_showOnMac; }
    void setShowOnMac(bool value);
    SendTrigger sendTrigger() const { return m_sendTrigger; }
    void setSendTrigger(SendTrigger value);
    bool chatPerSelection() const { return m_chatPerSelection; }
    void setChatPerSelection(bool value);
    ScrollKeys scrollKeys() const { return m_scrollKeys; }
    void setScrollKeys(ScrollKeys value);
    SendKey sendKey() const { return m_sendKey; }
    void setSendKey(SendKey value);
    ClickElsewhere clickElsewhere() const { return m_clickElsewhere; }
    void setClickElsewhere(ClickElsewhere value);
    MinimumSelection minimumSelection() const { return m_minimumSelection; }
    void setMinimumSelection(MinimumSelection value);
    double settleDelay() const { return m_settleDelay; }
    void setSettleDelay(double value);
    bool skipEditable() const { return m_skipEditable; }
    void setSkipEditable(bool value);
    AppRule appRule() const { return m_appRule; }
    void setAppRule(AppRule value);
    QStringList includedApps() const { return m_includedApps; }
    void setIncludedApps(const QStringList &value);
    bool clipboardFallback() const { return m_clipboardFallback; }
    void setClipboardFallback(bool value);
    bool hideFromCapture() const { return m_hideFromCapture; }
    void setHideFromCapture(bool value);
    bool sendCopies() const { return m_sendCopies; }
    void setSendCopies(bool value);
    QStringList excludedApps() const { return m_excludedApps; }
    void setExcludedApps(const QStringList &value);
    QStringList standingNotes() const { return m_standingNotes; }
    void setStandingNotes(const QStringList &value);
    QString ownInstructions() const { return m_ownInstructions; }
    void setOwnInstructions(const QString &value);
    double balloonTextScale() const { return m_balloonTextScale; }
    void setBalloonTextScale(double value);
    QList<Preset> presets() const { return m_presets; }
    void setPresets(const QList<Preset> &value);
    bool showMenuBarIcon() const { return m_showMenuBarIcon; }
    void setShowMenuBarIcon(bool value);

    // Removes the note at `index` (save and push); an index outside the list does nothing.
    void removeStandingNote(qint64 index);

    // Derived values.
    QString activeModelID() const;
    QString activeModelName() const;
    bool motionAvailable() const;
    // "confirm" counts as "key" while answers are not shown on this computer.
    SendTrigger effectiveSendTrigger() const;
    // Copies are watched: answers show here, or the trigger in force is not the key.
    bool clipboardWatchAllowed() const;

    // --- Published states.
    bool hasAPIKey() const { return m_keyState == KeyState::Stored; }
    KeyState apiKeyState() const { return m_keyState; }
    bool apiKeyUnreadable() const { return m_keyState == KeyState::Unreadable; }
    // Why the last key change did not take; none after one that did.
    std::optional<QString> apiKeyProblem() const { return m_apiKeyProblem; }
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    void setAccessibilityGranted(bool value);
    QString pairingCode() const { return m_pairingCode; }
    void setPairingCode(const QString &value);
    // Why the companion link cannot start (the secret store holding the code cannot be read).
    std::optional<QString> pairingProblem() const { return m_pairingProblem; }
    void setPairingProblem(const std::optional<QString> &problem);
    // Why selections cannot be watched here (no X11 display); none while they can.
    std::optional<QString> captureProblem() const { return m_captureProblem; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    // Why the last change of the login item did not take; none after one that did.
    std::optional<QString> loginItemProblem() const { return m_loginItemProblem; }
    bool filingOlder() const { return m_filingOlder; }
    void setFilingOlder(bool value);
    std::optional<QString> filingNote() const { return m_filingNote; }
    void setFilingNote(const std::optional<QString> &value);

    // The card that selections join while they share one chat.
    std::optional<QUuid> currentChatID() const { return m_currentChatID; }
    void setCurrentChatID(const std::optional<QUuid> &id) { m_currentChatID = id; }

    // --- API key, login item, setup (AppModelSetup.cpp).
    // Stores the trimmed key (empty removes it); the key state follows what the
    // store holds afterwards, and a failed write sets apiKeyProblem.
    void setAPIKey(const QString &typed);
    // Reads the key; updates the key state (and the retry while unreadable).
    SecretStore::ReadResult readAPIKey();
    void setLaunchAtLogin(bool wanted);
    // Takes the login item's real state.
    void refreshLaunchAtLogin();
    bool needsSetup() const;
    // Why the chosen answer source cannot answer now; none when it can.
    std::optional<QString> engineProblem() const;
    // engineProblem, else the accessibility sentence while access is missing.
    std::optional<QString> currentProblem() const;
    // Once an answer source works: capturing switches itself on, once per user.
    void firstSwitchOn();

    // --- Companion state (AppModelCompanionState.cpp).
    MacState macState() const;
    // Sends macState to every linked companion.
    void pushState();

    // --- Companion handling (CompanionHandler.cpp): the link's two callbacks.
    // A companion said hello: it gets the hello, the state and the newest cards.
    void companionLinked(const QUuid &connection);
    // Every other message of a companion.
    void handlePhoneMessage(const PhoneMessage &message, const QUuid &connection);

    // --- Card actions (CardActions.cpp). Unknown cards and turns are ignored.
    // Cancels the card's running answers; each ends its turn as stopped afterwards.
    void stop(const QUuid &cardID);
    // A new turn with the trimmed question, answered with the last turn's action.
    void followUp(const QUuid &cardID, const QString &text);
    // The turn's question again, as a new turn.
    void askAgain(const QUuid &cardID, const QUuid &turnID);
    // Another pass at the selection with `action`; `animate` asks for an animation.
    void rerun(const QUuid &cardID, BrindMode action, bool animate);
    void deleteCards(const QList<QUuid> &cardIDs);
    void clearHistory();

    // --- Topic filing (TopicFiler.cpp).
    // Cards without topics whose first answer is done, in store order.
    QList<Card> cardsToFile() const;
    // Files the newest 150 of them in batches; returns at once (see filingOlder, filingNote).
    void fileOlderAnswers();

    // --- Modes (AppModelModes.cpp).
    // Built-in modes first (a stored version where there is one), then the user's.
    static QList<Preset> loadPresets(UserDefaults &defaults);
    Preset::Values currentPresetValues() const;
    std::optional<Preset> matchingPreset() const;
    std::optional<Preset> lastPreset() const;
    QList<Preset> offeredPresets() const { return m_presets; }
    void applyPreset(const Preset &preset, bool showPanel);
    void nextPreset();
    void saveCurrentAsPreset(const QString &name);
    void updatePreset(const QString &id);
    void restorePreset(const QString &id);
    void deletePreset(const QString &id);

    // --- Capture switch, pending selection, setting-bound hot keys (AppModelCapture.cpp).
    void updateCapture();
    // Drops the pending selection and the Send bubble; logs the reason when there is one.
    void cancelPending(const std::optional<QString> &reason = std::nullopt);
    const std::optional<Pending> &pending() const { return m_pending; }
    // Replaces the pending selection; `settle` (may be null) is its settle timer.
    void setPending(const std::optional<Pending> &pending, std::unique_ptr<Timer> settle = {});
    void registerNewChatHotKey();
    void registerScrollHotKeys();
    // The chords of the program's hot keys that the desktop refused (another program
    // holds them), as "⌃⌥G", "⌃⌥↑↓" or "⌃⌥←→"; only keys the settings ask for, and
    // nothing before the first registration pass.
    QStringList refusedHotKeys() const;
    // Sends a nudge (0 down … 5 previous) to the companions and moves the balloon.
    void nudge(int direction);
    // Ends the shared chat: the next selection starts a new card.
    void newChat();
    // Hands the send-key setting to the watcher (the modifier whose double tap sends).
    void applyDoubleTapModifier();

    // --- Start-up and the callbacks it installs (Startup.cpp). Called once, after construction.
    void start();
    // Starts the companion link with the pairing code unless it runs; then refreshes capture.
    void updateLinkServer();
    // Restarts the link with the current pairing code (after a new code).
    void restartLink();
    PairingInvite pairingInvite() const;
    void accountDidChange();
    void recheckAccessibility();
    void toggleCapturing();
    void toggleTellPanel();
    // Quitting: aborts every request still in flight (answers, the first-launch report).
    void abortRequestsInFlight();

    // --- The selection road (SelectionRoad.cpp).
    void handleTrigger(const SelectionWatcher::Trigger &trigger);
    void handleActivity(const SelectionWatcher::Activity &activity);
    void handleClipboardCopy(const QString &copied);
    // The send key: reads the frontmost application's selection and sends it.
    void readSelectionNow();
    void confirmPending();
    void sendBubbleTimeout();
    bool appRuleAllows(const std::optional<QString> &bundleID) const;
    std::optional<QString> refusalReason(const QString &text, bool editable) const;
    // Logs the capture and asks about the text (fewer than 2 characters: nothing).
    void capture(const QString &text, const std::optional<FrontmostApp::Info> &app, CardSource::Kind kind,
                 const QString &route, const std::optional<QRectF> &anchor);
    SelectionRoad &selectionRoad() { return *m_selectionRoad; }

    // --- The answer road (AnswerRoad.cpp, AnswerRun.cpp): asking, engine choice,
    // the request, the stream and the end of a turn. Main thread only.
    // A selection, typed or companion question becomes a card, or a new turn of
    // the shared chat; its answer starts. `anchor` only places the balloon.
    void ask(const QString &text, const CardSource &source, BrindMode action, const std::optional<QRectF> &anchor);
    // The ask box and the typed-question panel: trimmed; blank text does nothing.
    void askTyped(const QString &text);
    // Another turn in an existing card (follow-up, another pass, retry,
    // animation), started at once; an unknown card does nothing.
    void continueCard(const QUuid &cardID, const std::optional<QString> &question, BrindMode action, bool motion,
                      bool animate);
    // Starts the answer of a stored waiting turn. `animate` forces an animation.
    // Every outcome lands on the turn; at most three answers run at once.
    void startAnswer(const QUuid &cardID, const QUuid &turnID, bool animate);
    // Asks the turn's running answer to stop. It ends its turn as stopped later,
    // from the event loop, never inside this call. False when none runs.
    bool cancelAnswer(const QUuid &turnID);
    // The turn has a registered answer run (from its start until its finish).
    bool isAnswering(const QUuid &turnID) const;
    // The turns with a registered answer run.
    QList<QUuid> answeringTurns() const;
    // Turn ids of started answers, oldest first (ended ones leave at the next start).
    QList<QUuid> runOrder() const;
    // The engine of the chosen answer source for one answer; none when it cannot be made.
    std::unique_ptr<AnswerEngine> makeEngine();
    // Applies one event of an answer stream to the turn (text, model, reset, truncation).
    void applyDelta(const EngineEvent &event, const QUuid &cardID, const QUuid &turnID);
    // Sends every streamed text the companions have not received yet.
    void flushDeltas();
    // Ends a turn: done, failed or stopped; pushes it to the companions and logs it.
    void finishTurn(const QUuid &cardID, const QUuid &turnID, TurnState state, const std::optional<QString> &error);
    // The closing step of a stream that ended without an error: deltas sent,
    // answer trimmed, topics filed.
    void settleAnswer(const QUuid &cardID, const QUuid &turnID, const QStringList &topics);

    // --- Steps of the answer's end that the card actions provide.
    // Keeps or drops standing notes as the reader's typed message asked.
    void updateStandingNotes(const QStringList &remember, const QStringList &forget);
    // Merges topic names into the card's topics (in place; the caller saves and sends).
    static void mergeTopics(Card &card, const QStringList &names);
    // Draws the animation of the run's finished answer with a second request on
    // the run's engine (AnswerRun::openStream, so cancelling the run stops it),
    // and calls `done` exactly once at its end; `done` may be called before
    // drawAnimation returns.
    void drawAnimation(AnswerRun &run, std::function<void()> done);

Q_SIGNALS:
    // Something published changed (derived values included).
    void changed();

    void capturingChanged();
    void modeChanged();
    void motionChanged();
    void styleChanged();
    void replyLanguageChanged();
    void translateToChanged();
    void engineKindChanged();
    void modelIDChanged();
    void openAIModelIDChanged();
    void chatGPTModelIDChanged();
    void depthChanged();
    void fastModeChanged();
    void useMemoryChanged();
    void showOnMacChanged();
    void sendTriggerChanged();
    void chatPerSelectionChanged();
    void scrollKeysChanged();
    void sendKeyChanged();
    void clickElsewhereChanged();
    void minimumSelectionChanged();
    void settleDelayChanged();
    void skipEditableChanged();
    void appRuleChanged();
    void includedAppsChanged();
    void clipboardFallbackChanged();
    void hideFromCaptureChanged();
    void sendCopiesChanged();
    void excludedAppsChanged();
    void standingNotesChanged();
    void ownInstructionsChanged();
    void balloonTextScaleChanged();
    void presetsChanged();
    void showMenuBarIconChanged();

    void hasAPIKeyChanged();
    void apiKeyProblemChanged();
    void accessibilityGrantedChanged();
    void pairingCodeChanged();
    void captureProblemChanged();
    void launchAtLoginChanged();
    // After each pass that registers hot keys (from the event loop, once the pass is over).
    void hotKeysChanged();
    void filingOlderChanged();
    void filingNoteChanged();

private:
    // The controller's larger concerns, each a class of its own files.
    friend class AnswerRoad;
    friend class CardActions;
    friend class CompanionHandler;
    friend class SelectionRoad;
    friend class Startup;

    // Construction steps (AppModel.cpp).
    void registerDefaults();
    void readSettings();
    EngineKind chooseEngineKind() const;
    void recordEarlierCaptureSwitch();

    // Writes a setting's key.
    void save(const char *key, const QVariant &value);
    // Emits the property's signal and `changed`.
    void announce(void (AppModel::*signal)());

    static KeyState keyStateOf(const SecretStore::ReadResult &read);
    void setKeyState(KeyState state);
    void setAPIKeyProblem(const std::optional<QString> &problem);
    void retryKeyRead();
    // Queues one hotKeysChanged for the end of the current registration pass.
    void announceHotKeys();
    // Closes balloons, the history window, the typed-question panel and the mode panel.
    void closeAnswerSurfaces();

    AppServices m_services;

    bool m_capturing = false;
    BrindMode m_mode;
    bool m_motion = true;
    AnswerStyle m_style;
    QString m_replyLanguage;
    QString m_translateTo;
    EngineKind m_engineKind = EngineKind::ApiKey;
    QString m_modelID;
    QString m_openAIModelID;
    QString m_chatGPTModelID;
    Depth m_depth;
    bool m_fastMode = false;
    bool m_useMemory = true;
    std::optional<QString> m_filingNote;
    bool m_filingOlder = false;
    bool m_showOnMac = true;
    SendTrigger m_sendTrigger;
    bool m_chatPerSelection = true;
    std::optional<QUuid> m_currentChatID;
    ScrollKeys m_scrollKeys;
    SendKey m_sendKey;
    ClickElsewhere m_clickElsewhere;
    MinimumSelection m_minimumSelection;
    double m_settleDelay = 0;
    bool m_skipEditable = false;
    AppRule m_appRule;
    QStringList m_includedApps;
    bool m_clipboardFallback = true;
    bool m_hideFromCapture = false;
    bool m_sendCopies = false;
    QStringList m_excludedApps;
    bool m_accessibilityGranted = false;
    KeyState m_keyState = KeyState::Absent;
    std::optional<QString> m_apiKeyProblem;
    QString m_pairingCode;
    std::optional<QString> m_pairingProblem;
    std::optional<QString> m_captureProblem;
    bool m_launchAtLogin = false;
    std::optional<QString> m_loginItemProblem;
    bool m_hotKeysRegistered = false;
    bool m_hotKeysAnnouncePending = false;
    QStringList m_standingNotes;
    QString m_ownInstructions;
    double m_balloonTextScale = 1.0;
    QList<Preset> m_presets;
    bool m_showMenuBarIcon = true;

    CardStore m_store;
    MemoryIndex m_memory;
    std::optional<Pending> m_pending;
    std::unique_ptr<Timer> m_settleTimer;
    std::unique_ptr<Timer> m_keyRetry;
    // Runs, run order and companion deltas of the answers.
    std::unique_ptr<AnswerRoad> m_answers;
    std::unique_ptr<SelectionRoad> m_selectionRoad;
    std::unique_ptr<Startup> m_startup;
};
