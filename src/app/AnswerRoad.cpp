/*
 * Turns a selection or question into a stored turn, runs an engine for it and spreads the reply to
 * the store, the companions and the balloon. ask() and continueCard() store the turn first;
 * startAnswer() then looks it up, builds the request and registers a run under the turn's ID.
 * Streamed events come back through applyDelta(), which updates the store at once and batches text
 * for the companions, and finishTurn() clears the entry and sends the whole turn. The task map,
 * run order, waiting balloons and unsent text are shared by these steps and tied together by turn
 * ID. The AppModel members at the end forward here.
 */
#include "app/AnswerRoad.h"

#include "app/AnswerPrompt.h"
#include "app/AnswerRun.h"
#include "app/AppModel.h"
#include "app/services/AccountService.h"
#include "app/services/BalloonService.h"
#include "app/services/EngineFactory.h"
#include "app/services/LinkService.h"
#include "core/StrictJson.h"
#include "engines/AnswerEngine.h"
#include "engines/EngineEvent.h"
#include "engines/Prompts.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/TextUnits.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

namespace {

QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

// Returns -1 when the card has no such turn. Callers want the position and not just the turn,
// because the prompt and the messages depend on it.
qsizetype turnIndex(const Card &card, const QUuid &turnID)
{
    for (qsizetype i = 0; i < card.turns.size(); ++i)
        if (card.turns[i].id == turnID)
            return i;
    return -1;
}

QString effortFor(AppSettings::Depth depth)
{
    switch (depth) {
    case AppSettings::Depth::Quick:
        return QStringLiteral("low");
    case AppSettings::Depth::Balanced:
        return QStringLiteral("medium");
    case AppSettings::Depth::Deep:
        return QStringLiteral("high");
    }
    return QStringLiteral("low");
}

// Seconds since a stored start, with one decimal, for the log.
QString secondsSince(ReferenceSeconds start, const Clock &clock)
{
    return QString::number(StrictJson::toReferenceSeconds(clock.now()) - start, 'f', 1);
}

} // namespace

// Creating the timers starts nothing: scheduleFlush() and showBalloonSoon() do that when there is
// something to wait for. Both callbacks use this object.
AnswerRoad::AnswerRoad(AppModel &model)
    : m_model(model)
    , m_flushTimer(model.services().timers.makeTimer([this] { flushDeltas(); }))
    , m_balloonWait(model.services().timers.makeTimer([this] { showEveryPendingBalloon(); }))
{
}

AnswerRoad::~AnswerRoad()
{
    // Stopping the companions' batch sends it first.
    if (m_flushTimer->isActive()) {
        // Once the timer is stopped its callback no longer comes, so the text still waiting is
        // sent by hand.
        m_flushTimer->stop();
        flushDeltas();
    }
    // The runs go before the controller that they report to is half gone.
    abortAll();
}

void AnswerRoad::abortAll()
{
    // Their streams cancel their requests as they are destroyed; the turns keep
    // what arrived and read as stopped at the next start.
    m_pendingBalloons.clear();
    // Balloons are forgotten before the runs are deleted, so the wait cannot end and open one for
    // an answer that is being torn down.
    m_balloonWait->stop();
    // The runs are copied out and the map is emptied before the first delete. Code that runs
    // during a deletion then sees no answer in progress, and changes to the map cannot disturb the
    // loop. A run that has gone already is a null pointer here, and deleting null does nothing.
    const QList<QPointer<AnswerRun>> runs = m_tasks.values();
    m_tasks.clear();
    for (const QPointer<AnswerRun> &run : runs)
        delete run.data();
}

// --- Asking

void AnswerRoad::askTyped(const QString &text)
{
    // Text of nothing but whitespace asks nothing and creates no card.
    const QString question = TextUnits::trimWhitespace(text);
    if (question.isEmpty())
        return;
    ask(question, CardSource{localized("Typed"), std::nullopt, CardSource::Kind::Typed}, BrindMode::Answer,
        std::nullopt);
}

// A selection joins the current chat, is filed as a refused card when too long, or opens a new
// card. On the paths that ask an engine, the turn must be in the store before startAnswer() is
// called, because that looks it up there and returns without a word when it is missing.
// showBalloonSoon() comes last, since it needs the registered run.
void AnswerRoad::ask(const QString &text, const CardSource &source, BrindMode action,
                     const std::optional<QRectF> &anchor)
{
    const AppServices &services = m_model.services();
    CardStore &store = m_model.store();
    // A companion's question is answered on the companion only.
    const bool balloon = m_model.showOnMac() && source.kind != CardSource::Kind::Phone;
    // Counted in whole characters as a reader sees them, not in string units, so an emoji built
    // from several units counts once. A selection of exactly the limit still fits.
    const qsizetype length = TextUnits::graphemeCount(text);
    const bool fits = length <= longestSelection;

    if (!m_model.chatPerSelection() && !source.kind.isPhoneOrTyped() && fits && m_model.currentChatID()) {
        const QUuid chatID = *m_model.currentChatID();
        // A copy: the turn added to it reaches the store only through setCards().
        QList<Card> cards = store.cards();
        const auto chat = std::find_if(cards.begin(), cards.end(), [&](const Card &c) { return c.id == chatID; });
        // A chat that is gone from the store or already full falls through to a new card, which
        // then becomes the current chat.
        if (chat != cards.end() && chat->turns.size() < longestChat) {
            Turn turn = Turn::make(action, m_model.motionAvailable(), services.clock);
            turn.question = text;
            // In a chat the selection's text is stored as the turn's question. This flag tells it
            // apart from a follow-up the reader typed, and both the typed test in startAnswer()
            // and the memory lookup in systemPromptFor() depend on it.
            turn.marked = true;
            turn.markedIn = source.appName;
            chat->turns.append(turn);
            store.setCards(cards);
            store.scheduleSave();
            services.link.broadcast(MacMessage::Turn{chatID, turn});
            startAnswer(chatID, turn.id, false);
            if (balloon)
                showBalloonSoon(chatID, turn.id, anchor, turn.id);
            return;
        }
    }

    Turn turn = Turn::make(action, m_model.motionAvailable(), services.clock);
    if (!fits) {
        // The refused turn is created as already failed and no run is started, so nothing will
        // finish it later; state, end time and error must all be set here.
        turn.state = TurnState::Failed;
        turn.finishedAt = StrictJson::toReferenceSeconds(services.clock.now());
        turn.error = tooLongSentence(length);
        // Only the beginning of the text goes into the card, with an ellipsis, so an oversized
        // selection is not stored whole.
        Card card = Card::make(TextUnits::graphemePrefix(text, refusedSnippetLength) + QStringLiteral("…"), source,
                               services.clock);
        card.turns.append(turn);
        store.append(card);
        services.link.broadcast(MacMessage::Card{card});
        if (balloon)
            services.balloons.show(card.id, std::nullopt, anchor);
        // Returns before the current chat is set: a refused card does not replace it, and the next
        // selection that fits can still join the earlier chat.
        return;
    }

    Card card = Card::make(text, source, services.clock);
    card.turns.append(turn);
    store.append(card);
    services.link.broadcast(MacMessage::Card{card});
    // A typed or companion question never becomes the shared chat.
    if (!source.kind.isPhoneOrTyped())
        m_model.setCurrentChatID(card.id);
    startAnswer(card.id, turn.id, false);
    if (balloon)
        showBalloonSoon(card.id, std::nullopt, anchor, turn.id);
}

// Holds a balloon back until the run's request has gone out or the wait runs out, whichever comes
// first. `runTurn` names the run to wait for, while `turnID` is what the balloon is given and is
// empty for a new card.
void AnswerRoad::showBalloonSoon(const QUuid &cardID, const std::optional<QUuid> &turnID,
                                 const std::optional<QRectF> &anchor, const QUuid &runTurn)
{
    const QPointer<AnswerRun> run = m_tasks.value(runTurn);
    // startAnswer() registers no run when it finds no engine, so a missing run here usually means
    // a turn that has already failed.
    if (!run || run->hasRequestLeft()) {
        // No request to wait for (the answer failed at once): from the event loop all the same.
        QMetaObject::invokeMethod(
            &m_model, [model = &m_model, cardID, turnID, anchor] { model->balloons().show(cardID, turnID, anchor); },
            Qt::QueuedConnection);
        return;
    }
    m_pendingBalloons.insert(runTurn, PendingBalloon{cardID, turnID, anchor});
    // A second balloon does not restart the wait. It shares the time that is left, so a quick
    // series of selections cannot keep the first one back.
    if (!m_balloonWait->isActive())
        m_balloonWait->start(balloonWaitMs, false);
}

// Reached from both the run's signal and the timer. Whichever comes second finds no entry and does
// nothing, so a balloon is not shown twice.
void AnswerRoad::showPendingBalloon(const QUuid &runTurn)
{
    const auto found = m_pendingBalloons.constFind(runTurn);
    if (found == m_pendingBalloons.cend())
        return;
    // Copied and erased before show(): the reference ends with the entry, and a call back into
    // this class no longer finds it.
    const PendingBalloon pending = *found;
    m_pendingBalloons.erase(found);
    if (m_pendingBalloons.isEmpty())
        m_balloonWait->stop();
    m_model.balloons().show(pending.cardID, pending.turnID, pending.anchor);
}

void AnswerRoad::showEveryPendingBalloon()
{
    // Several can only wait when selections follow each other closely: the latest shows last.
    const QList<QUuid> waiting = m_pendingBalloons.keys();
    // The map's keys do not tell when the answers started, so the order comes from m_runOrder.
    QList<QUuid> ordered;
    for (const QUuid &id : m_runOrder)
        if (waiting.contains(id))
            ordered << id;
    // Balloons whose turn has no place in the run order are added at the end, so none is left
    // waiting after the timer has fired.
    for (const QUuid &id : waiting)
        if (!ordered.contains(id))
            ordered << id;
    // Goes through a separate list because each call erases an entry from the map.
    for (const QUuid &id : ordered)
        showPendingBalloon(id);
}

// Opens the connection ahead of the next question. Where no answer could go out, or the engine has
// nothing to prepare, it returns before the time is noted, so the next call tries again.
void AnswerRoad::warmConnection(bool onlyWhenIdle)
{
    const AppServices &services = m_model.services();
    const qint64 now = services.clock.monotonicMs();
    // The age is read from the monotonic clock, so a change of the system time does not matter.
    // With no time noted yet, the connection counts as cold.
    if (onlyWhenIdle && m_connectionUsedMs && now - *m_connectionUsedMs < connectionKeepAliveMs)
        return;
    switch (m_model.engineKind()) {
    case AppSettings::EngineKind::Brindlark: {
        const AccountService &account = services.account;
        const std::optional<QUrl> base = account.apiBaseURL();
        if (!account.hostedAnswersEnabled() || !account.isSignedIn() || !base)
            return;
        services.engines.preconnectHosted(*base);
        break;
    }
    case AppSettings::EngineKind::ApiKey:
        // Without a key no answer goes out; the key itself is not read here.
        if (m_model.apiKeyState() == AppModel::KeyState::Absent)
            return;
        services.engines.preconnectAnthropic();
        break;
    case AppSettings::EngineKind::OpenAIKey:
    case AppSettings::EngineKind::ChatGPTPlan:
        return;
    }
    m_connectionUsedMs = now;
}

// Adds a turn to an existing card and starts it; an unknown card is ignored. Unlike ask(), it
// shows no balloon, leaves the current chat alone and does not mark the turn as a selection.
void AnswerRoad::continueCard(const QUuid &cardID, const std::optional<QString> &question, BrindMode action,
                              bool motion, bool animate)
{
    const AppServices &services = m_model.services();
    CardStore &store = m_model.store();
    QList<Card> cards = store.cards();
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const Card &c) { return c.id == cardID; });
    if (card == cards.end())
        return;
    Turn turn = Turn::make(action, motion, services.clock);
    turn.question = question;
    if (animate)
        turn.animate = true;
    card->turns.append(turn);
    store.setCards(cards);
    store.scheduleSave();
    services.link.broadcast(MacMessage::Turn{cardID, turn});
    startAnswer(cardID, turn.id, animate);
}

QString AnswerRoad::tooLongSentence(qsizetype length)
{
    // The numbers follow the reader's locale: 12345 reads "12,345" in US English. The spaces
    // around them belong to the translated pieces, so a translation has to keep them.
    const QLocale locale;
    return localized("That selection is ") + locale.toString(qint64(length))
           + localized(" characters long. Brindlark handles up to ") + locale.toString(qint64(longestSelection))
           + localized("; select a smaller part.");
}

// --- Engine choice

std::unique_ptr<AnswerEngine> AnswerRoad::makeEngine()
{
    // A null result means that the present settings allow no answer. startAnswer() turns it into a
    // failed turn with a message for the reader.
    const AppServices &services = m_model.services();
    switch (m_model.engineKind()) {
    case AppSettings::EngineKind::Brindlark: {
        AccountService &account = services.account;
        const std::optional<QUrl> base = account.apiBaseURL();
        const std::optional<QString> token = account.storedToken();
        if (!account.hostedAnswersEnabled() || !base || !token)
            return nullptr;
        // Called from the engine's own work, maybe on another thread: it only
        // queues the sign-out onto the main thread, for a controller that still exists.
        QPointer<AppModel> model(&m_model);
        // The model is tested inside the queued call. A test in the outer callback could run on
        // another thread, and the model could be gone before the queued part runs.
        return services.engines.makeHosted(*token, *base, [model] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [model] {
                    if (model)
                        model->account().handleSignedOut();
                },
                Qt::QueuedConnection);
        });
    }
    case AppSettings::EngineKind::ApiKey: {
        // Read anew for every answer: a key removed in Settings counts at once.
        const SecretStore::ReadResult read = m_model.readAPIKey();
        // An entry that is found but empty counts as no key.
        if (read.status != SecretStore::Status::Found || read.value.isEmpty())
            return nullptr;
        return services.engines.makeAnthropic(read.value);
    }
    case AppSettings::EngineKind::OpenAIKey:
    case AppSettings::EngineKind::ChatGPTPlan:
        return nullptr;
    }
    return nullptr;
}

// --- The request

void AnswerRoad::startAnswer(const QUuid &cardID, const QUuid &turnID, bool animate)
{
    // A copy of the card, so the turn referred to further down stays valid while the store
    // changes.
    const std::optional<Card> card = m_model.store().card(cardID);
    if (!card)
        return;
    const qsizetype index = turnIndex(*card, turnID);
    if (index < 0)
        return;
    // One run per turn: a second start would write into the same answer.
    if (isAnswering(turnID))
        return;

    // The engine comes before makeRoomForAnswer(): a start that cannot succeed must not cancel an
    // older answer.
    std::unique_ptr<AnswerEngine> engine = makeEngine();
    if (!engine) {
        // Goes through finishTurn(), so the failure is stored, sent to the companions and logged
        // like the end of any other answer.
        finishTurn(cardID, turnID, TurnState::Failed,
                   m_model.engineProblem().value_or(localized("Choose how Brindlark answers in Settings > Answers.")));
        return;
    }

    makeRoomForAnswer();
    m_runOrder.append(turnID);

    const Turn &turn = card->turns[index];
    // A requested animation wins over the turn's own setting: animate gives 2 even if turn.motion
    // is off, and without it turn.motion decides between 1 and 0.
    const int motionKind = animate ? 2 : (turn.motion ? 1 : 0);
    const bool marked = turn.marked.value_or(false);
    // A marked turn is a selection although its text sits in `question`. Otherwise a turn counts
    // as typed when it has a question, or when it is the first turn of a phone or typed card.
    const bool typed = !marked && (turn.question.has_value() || (index == 0 && card->source.kind.isPhoneOrTyped()));

    EngineRequest request;
    request.system = systemPromptFor(*card, index, motionKind, typed);
    request.messages = Prompts::messages(*card, index, m_model.translateTo());
    request.model = m_model.activeModelID();
    request.effort = effortFor(m_model.depth());
    request.fast = m_model.fastMode();
    request.kind = QStringLiteral("answer");

    auto *run = new AnswerRun(m_model, std::move(engine),
                              AnswerRun::Setup{cardID, turnID, std::move(request), typed, motionKind});
    // Registered before it starts, and started from the event loop: whatever the
    // engine does at once, the run ends through finishTurn, which clears the entry.
    m_tasks.insert(turnID, run);
    // Connected before the run starts, so the signal cannot be missed.
    QObject::connect(run, &AnswerRun::requestLeft, &m_model, [this, turnID] { showPendingBalloon(turnID); });
    m_connectionUsedMs = m_model.services().clock.monotonicMs();
    // The delay also lets ask() register its waiting balloon before the run can report that the
    // request has left. The run may be deleted in the meantime, hence the QPointer.
    QMetaObject::invokeMethod(
        &m_model,
        [run = QPointer<AnswerRun>(run)] {
            if (run)
                run->start();
        },
        Qt::QueuedConnection);
}

// Cancels at most one answer per start. The cancelled run still counts until it has ended, so for
// a short time more than runningLimit runs can exist.
void AnswerRoad::makeRoomForAnswer()
{
    // finishTurn() leaves the order untouched, so ended turns are cleared out here; counting them
    // would cancel a live answer too early.
    m_runOrder.removeIf([this](const QUuid &id) { return !isAnswering(id); });
    // The oldest keeps its place in the order until its run has ended, so a start
    // right after this one cancels the same answer again and no other.
    if (m_runOrder.size() >= runningLimit)
        if (const QPointer<AnswerRun> oldest = m_tasks.value(m_runOrder.first()))
            oldest->cancel();
}

QString AnswerRoad::systemPromptFor(const Card &card, qsizetype index, int motionKind, bool typed)
{
    const Turn &turn = card.turns[index];
    const bool marked = turn.marked.value_or(false);
    // The text to find relatives for: the turn's own selection when it was marked inside a chat,
    // otherwise the one that opened the card.
    const QString related = marked && turn.question ? *turn.question : card.snippet;

    AnswerPrompt::Inputs inputs;
    inputs.mode = turn.mode;
    inputs.translateTo = m_model.translateTo();
    inputs.replyLanguage = m_model.replyLanguage();
    inputs.style = m_model.style();
    inputs.motionKind = motionKind;
    inputs.standingNotes = m_model.standingNotes();
    inputs.typed = typed;
    inputs.ownInstructions = m_model.ownInstructions();

    const bool useMemory = m_model.useMemory();
    // Earlier cards are looked up for new selections only. A typed follow-up goes on with a
    // subject that is already set, and typed or phone cards are left out altogether.
    if (useMemory && (index == 0 || marked) && !card.source.kind.isPhoneOrTyped()) {
        const QString comparison = MemoryIndex::comparisonText(related);
        const QDateTime now = m_model.services().clock.now();
        const QList<MemoryIndex::Connection> found =
            m_model.memory().related(related, m_model.store().cards(), card.id, relatedAsked);
        for (const MemoryIndex::Connection &connection : found) {
            if (inputs.memoryLines.size() >= memoryLineLimit)
                break;
            // An earlier card with the same text is this selection over again, not something to
            // tie it to. Such cards are skipped without using up a line, which is why the number
            // asked for is separate from memoryLineLimit.
            if (MemoryIndex::comparisonText(connection.card.snippet) == comparison)
                continue;
            inputs.memoryLines << AnswerPrompt::memoryLine(connection.card, now);
        }
        if (!inputs.memoryLines.isEmpty())
            appLogger().info(QStringLiteral("memory: %1 earlier card(s) passed along with this selection"),
                             {Logger::pub(qint64(inputs.memoryLines.size()))});
    }
    // Not tied to the selection test above: follow-ups and typed questions get the known topic
    // names as well.
    if (useMemory) {
        const QList<MemoryIndex::Topic> &topics = m_model.memory().topics();
        for (qsizetype i = 0; i < topics.size() && i < topicNameLimit; ++i)
            inputs.topicNames << topics[i].name;
    }
    return AnswerPrompt::system(inputs);
}

// --- Runs

bool AnswerRoad::cancelAnswer(const QUuid &turnID)
{
    // True means that a run was found and told to stop, not that it has ended. Its entry stays
    // until finishTurn() removes it or the run is destroyed.
    const QPointer<AnswerRun> run = m_tasks.value(turnID);
    if (!run)
        return false;
    run->cancel();
    return true;
}

bool AnswerRoad::isAnswering(const QUuid &turnID) const
{
    // The map holds QPointers, which turn null when a run is destroyed, so an entry alone does not
    // prove that an answer is running.
    const auto found = m_tasks.constFind(turnID);
    return found != m_tasks.cend() && !found->isNull();
}

QList<QUuid> AnswerRoad::answeringTurns() const
{
    QList<QUuid> turns;
    for (const QUuid &id : m_runOrder)
        if (isAnswering(id))
            turns << id;
    // Adds running turns that have no place in the order, after those that do, so the list is
    // complete.
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it)
        if (!it->isNull() && !turns.contains(it.key()))
            turns << it.key();
    return turns;
}

// --- Streamed text and the end of a turn

void AnswerRoad::applyDelta(const EngineEvent &event, const QUuid &cardID, const QUuid &turnID)
{
    const AppServices &services = m_model.services();
    CardStore &store = m_model.store();
    switch (event.kind) {
    case EngineEvent::Kind::Text: {
        // The store takes every piece at once, so the balloon redraws as the answer grows.
        if (const std::optional<Turn> turn = store.appendAnswerText(cardID, turnID, event.value)) {
            // The stored answer is as long as this piece only if it was empty before. "Hel" gives
            // 3 and 3 and is logged; "lo" then gives 5 and 2. After a reset the next first piece
            // is logged again.
            if (turn->answer.size() == event.value.size())
                appLogger().info(QStringLiteral("first words after %1s"),
                                 {Logger::pub(secondsSince(turn->startedAt, services.clock))});
        }
        // Pieces are gathered per turn, so each answer sends one message per batch even when
        // several are streaming.
        auto pending = std::find_if(m_pendingDeltas.begin(), m_pendingDeltas.end(),
                                    [&](const PendingDelta &delta) { return delta.turnID == turnID; });
        if (pending == m_pendingDeltas.end()) {
            m_pendingDeltas.append(PendingDelta{turnID, cardID, {}});
            // Appending can move the list's storage, so the iterator is taken anew.
            pending = m_pendingDeltas.end() - 1;
        }
        pending->text += event.value;
        scheduleFlush();
        return;
    }
    case EngineEvent::Kind::Model:
        store.setModel(cardID, turnID, event.value);
        return;
    case EngineEvent::Kind::Thinking:
        return;
    case EngineEvent::Kind::Reset:
        // The unsent pieces belong to the discarded text. Left in the list, they would go out
        // after the reset turn and be added to the new answer.
        m_pendingDeltas.removeIf([&](const PendingDelta &delta) { return delta.turnID == turnID; });
        if (const std::optional<Turn> turn = store.resetAnswer(cardID, turnID))
            services.link.broadcast(MacMessage::Turn{cardID, *turn});
        return;
    case EngineEvent::Kind::Truncated:
        store.markTruncated(cardID, turnID);
        return;
    }
}

void AnswerRoad::scheduleFlush()
{
    // The first piece after a quiet moment opens the window; the rest join its batch.
    if (m_flushTimer->isActive())
        return;
    m_flushTimer->start(deltaWindowMs, false);
}

void AnswerRoad::flushDeltas()
{
    // The list is emptied before anything is sent, so text that arrives during the broadcast goes
    // into the next batch. An early call from elsewhere is harmless to the timer: it then finds an
    // empty list and sends nothing.
    const QList<PendingDelta> batch = std::exchange(m_pendingDeltas, {});
    for (const PendingDelta &delta : batch)
        if (!delta.text.isEmpty())
            m_model.services().link.broadcast(MacMessage::Delta{delta.cardID, delta.turnID, delta.text});
}

void AnswerRoad::finishTurn(const QUuid &cardID, const QUuid &turnID, TurnState state,
                            const std::optional<QString> &error)
{
    // Removed before the store changes, so anyone who reacts to the finished turn already sees it
    // as no longer answering. It also happens when the card has been deleted and the rest is
    // skipped.
    m_tasks.remove(turnID);
    // The idle time that warmConnection() measures thus counts from the end of an answer, not from
    // its start.
    m_connectionUsedMs = m_model.services().clock.monotonicMs();
    // The finished turn carries the whole answer.
    m_pendingDeltas.removeIf([&](const PendingDelta &delta) { return delta.turnID == turnID; });
    const std::optional<Turn> turn = m_model.store().finishTurn(cardID, turnID, state, error);
    if (!turn)
        return;
    m_model.services().link.broadcast(MacMessage::Turn{cardID, *turn});
    const QString reason = turn->error ? QStringLiteral(" (%1)").arg(*turn->error) : QString();
    appLogger().info(QStringLiteral("answer %1 after %2s, %3 characters%4"),
                     {Logger::pub(state.rawValue()), Logger::pub(secondsSince(turn->startedAt, m_model.services().clock)),
                      Logger::pub(qint64(TextUnits::graphemeCount(turn->answer))), Logger::pub(reason)});
}

void AnswerRoad::settleAnswer(const QUuid &cardID, const QUuid &turnID, const QStringList &topics)
{
    // The companions get the remaining streamed text before the stored answer is trimmed.
    flushDeltas();
    CardStore &store = m_model.store();
    store.trimAnswer(cardID, turnID);
    // Without topics the card itself does not change, so it is neither replaced nor sent.
    if (topics.isEmpty())
        return;
    QList<Card> cards = store.cards();
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const Card &c) { return c.id == cardID; });
    if (card == cards.end())
        return;
    // Changes the local copy of the cards; setCards() below is what stores it.
    AppModel::mergeTopics(*card, topics);
    const Card filed = *card;
    store.setCards(cards);
    store.scheduleSave();
    m_model.services().link.broadcast(MacMessage::Card{filed});
}

// --- AppModel's forwarders

void AppModel::ask(const QString &text, const CardSource &source, BrindMode action, const std::optional<QRectF> &anchor)
{
    m_answers->ask(text, source, action, anchor);
}

void AppModel::askTyped(const QString &text)
{
    m_answers->askTyped(text);
}

void AppModel::continueCard(const QUuid &cardID, const std::optional<QString> &question, BrindMode action, bool motion,
                            bool animate)
{
    m_answers->continueCard(cardID, question, action, motion, animate);
}

// For a turn that is already in the store. It does nothing when the turn is missing or still being
// answered.
void AppModel::startAnswer(const QUuid &cardID, const QUuid &turnID, bool animate)
{
    m_answers->startAnswer(cardID, turnID, animate);
}

bool AppModel::cancelAnswer(const QUuid &turnID)
{
    return m_answers->cancelAnswer(turnID);
}

bool AppModel::isAnswering(const QUuid &turnID) const
{
    return m_answers->isAnswering(turnID);
}

QList<QUuid> AppModel::answeringTurns() const
{
    return m_answers->answeringTurns();
}

QList<QUuid> AppModel::runOrder() const
{
    return m_answers->runOrder();
}

std::unique_ptr<AnswerEngine> AppModel::makeEngine()
{
    return m_answers->makeEngine();
}

// The animation step sends its text through here too, so a drawing shares the batches of the
// answer it belongs to.
void AppModel::applyDelta(const EngineEvent &event, const QUuid &cardID, const QUuid &turnID)
{
    m_answers->applyDelta(event, cardID, turnID);
}

// To be called before replacing an answer whose text is still streaming, as AnimationStep does, so
// that pending pieces go out ahead of the new version.
void AppModel::flushDeltas()
{
    m_answers->flushDeltas();
}

void AppModel::finishTurn(const QUuid &cardID, const QUuid &turnID, TurnState state,
                          const std::optional<QString> &error)
{
    m_answers->finishTurn(cardID, turnID, state, error);
}

void AppModel::settleAnswer(const QUuid &cardID, const QUuid &turnID, const QStringList &topics)
{
    m_answers->settleAnswer(cardID, turnID, topics);
}
