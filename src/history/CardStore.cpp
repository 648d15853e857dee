/*
 * Keeps the card list in memory and moves it to and from the history file. Edits of a turn go
 * through one helper that finds it, changes it, emits the change and schedules a save. A pending
 * save is just two times and a single-shot timer; when due, it hands the list to the saver. While
 * a background reading is under way, m_loader is set and saves hold back, so the stored history is
 * joined before it is replaced. An unreadable file must be out of the way before a write begins.
 */
#include "history/CardStore.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/TextUnits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Both the zero-delay timer and finishLoading come here, and the first to arrive starts the
// thread. The isFinished test matters because a QThread that has ended can be started again, which
// would read the file a second time.
void startUnlessStarted(QThread *thread)
{
    if (!thread->isRunning() && !thread->isFinished())
        thread->start();
}

const QString fileName = QStringLiteral("cards.json");

} // namespace

CardStore::CardStore(const Clock &clock, QString directory, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_directory(directory.isEmpty() ? defaultDirectory() : std::move(directory))
{
    // Each start replaces the wait before it, so at most one timeout is outstanding however many
    // changes arrive.
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &CardStore::saveIfDue);
    connect(&m_saver, &HistorySaver::written, this, [this](bool ok, const QString &error) {
        if (ok)
            Q_EMIT saved();
        else
            appLogger().error("history not saved: %1", {Logger::pub(error)});
    });
}

CardStore::~CardStore()
{
    // The reading cannot be stopped halfway; it is short, and waited for.
    if (m_loader) {
        // Deleting a QThread that still runs aborts the program. For a thread that was never
        // started, wait returns at once, so a reading that has not begun is simply dropped.
        m_loader->wait();
        delete m_loader;
    }
}

QString CardStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Brindlark");
}

QString CardStore::directory() const
{
    QDir().mkpath(m_directory);
    return m_directory;
}

QString CardStore::filePath() const
{
    return m_directory + u'/' + fileName;
}

void CardStore::setCards(const QList<Card> &cards)
{
    // Schedules no save, which lets applyRead use it without writing back what was just read.
    m_cards = cards;
    Q_EMIT cardsChanged();
}

CardStore::ReadResult CardStore::readFile(const QString &path)
{
    // Touches no member of the store, so it can run on the worker thread. Three outcomes: exists
    // is false; cards is set; or the file exists without cards and error says why.
    ReadResult read;
    QFile file(path);
    if (!file.exists())
        return read;
    read.exists = true;
    StrictJson::Error error;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // On a read error readAll returns the bytes it got so far, so the error is checked before
        // they are decoded.
        if (file.error() == QFileDevice::NoError)
            read.cards = Card::decodeList(bytes, &error);
        else
            error.reason = file.errorString();
    } else {
        error.reason = file.errorString();
    }
    if (!read.cards)
        read.error = error.text();
    return read;
}

void CardStore::applyRead(ReadResult read)
{
    if (!read.exists) {
        Q_EMIT loaded();
        return;
    }
    if (!read.cards) {
        appLogger().error("history file could not be read (%1); starting with an empty history",
                          {Logger::pub(read.error)});
        // Set before the move is tried: if the rename fails, the flag stays and the next save
        // tries again before writing.
        m_unreadableInPlace = true;
        moveAsideUnreadable();
        Q_EMIT loaded();
        return;
    }
    // A card whose id is in both lists is taken from the file. With 1999 cards read and 3 others
    // added meanwhile, the list reaches 2002 and the first 2 go. Without such additions the list
    // is not trimmed here, even if the file holds more than the limit.
    QList<Card> cards = std::move(*read.cards);
    for (Card &card : cards)
        for (Turn &turn : card.turns)
            if (turn.state.isBusy())
                turn.state = TurnState::Stopped;
    // Cards added while the file was read are newer than every card in it; they
    // count as appended, so the limit holds as after any append.
    bool appended = false;
    for (const Card &added : std::as_const(m_cards))
        if (std::none_of(cards.cbegin(), cards.cend(), [&](const Card &card) { return card.id == added.id; })) {
            cards.append(added);
            appended = true;
        }
    if (appended && cards.size() > maximumCards)
        cards.remove(0, cards.size() - maximumCards);
    setCards(cards);
    Q_EMIT loaded();
}

void CardStore::load()
{
    // A background reading already covers this request, so it is completed now instead of reading
    // the file twice.
    if (m_loader) {
        finishLoading();
        return;
    }
    applyRead(readFile(directory() + u'/' + fileName));
}

void CardStore::loadInBackground()
{
    if (m_loader)
        return;
    // Shared by the thread's function and m_read, so the result lives as long as either needs it.
    // It needs no lock, because the store looks at it only after the thread has ended.
    auto read = std::make_shared<ReadResult>();
    m_read = read;
    // The path is worked out here, on the calling thread, so the worker never touches the store
    // itself.
    m_loader = QThread::create([read, path = directory() + u'/' + fileName] { *read = readFile(path); });
    // Delivered through the store's own event loop. If a save has already finished the loading by
    // then, m_loader is null and the call does nothing.
    connect(m_loader, &QThread::finished, this, [this] { finishLoading(); });
    // The reading begins when the event loop first turns: parsing a long history
    // beside the rest of the start-up would slow that down. Whatever needs the list
    // sooner starts it and waits.
    QTimer::singleShot(0, m_loader, [loader = m_loader] { startUnlessStarted(loader); });
}

void CardStore::finishLoading()
{
    if (!m_loader)
        return;
    // Cleared before the result is applied, so a slot on loaded or cardsChanged that asks for a
    // save finds the loading over and is not put off again.
    QThread *loader = std::exchange(m_loader, nullptr);
    startUnlessStarted(loader);
    loader->wait();
    loader->deleteLater();
    const std::shared_ptr<ReadResult> read = std::exchange(m_read, nullptr);
    applyRead(std::move(*read));
    // What waited for the list is written now.
    if (std::exchange(m_saveAfterLoad, false))
        startSave();
    else if (m_firstUnsavedMs)
        armTimer();
}

// True means the history path is free to write: nothing was in the way, the file has gone, or it
// was renamed. Only a failed rename returns false, and it leaves the flag set.
bool CardStore::moveAsideUnreadable()
{
    if (!m_unreadableInPlace)
        return true;
    const QString path = filePath();
    if (!QFileInfo::exists(path)) {
        m_unreadableInPlace = false;
        return true;
    }
    const QString stamp = m_clock.now().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    // QFile::rename refuses an existing target, so a free name is looked for first. A second file
    // within the same second gets the suffix -2, the next one -3.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, target)) {
        appLogger().error("unreadable history file could not be moved aside; it is left as it is");
        return false;
    }
    appLogger().info("unreadable history file kept as %1", {Logger::priv(target)});
    m_unreadableInPlace = false;
    return true;
}

std::optional<Card> CardStore::card(const QUuid &cardId) const
{
    for (const Card &card : m_cards)
        if (card.id == cardId)
            return card;
    return std::nullopt;
}

void CardStore::append(const Card &card)
{
    // At the limit, listeners hear two changes: one with 2001 cards, then one with 2000 after the
    // oldest is removed.
    m_cards.append(card);
    Q_EMIT cardsChanged();
    if (m_cards.size() > maximumCards) {
        m_cards.remove(0, m_cards.size() - maximumCards);
        Q_EMIT cardsChanged();
    }
    scheduleSave();
}

void CardStore::remove(const QList<QUuid> &cardIds)
{
    m_cards.removeIf([&](const Card &card) { return cardIds.contains(card.id); });
    Q_EMIT cardsChanged();
    scheduleSave();
}

std::optional<Turn> CardStore::editTurn(const QUuid &cardId, const QUuid &turnId,
                                        const std::function<void(Turn &)> &change)
{
    // The search uses const iterators so that a miss does not detach, and so copy, a shared list.
    const auto cardIt = std::find_if(m_cards.cbegin(), m_cards.cend(), [&](const Card &c) { return c.id == cardId; });
    if (cardIt == m_cards.cend())
        return std::nullopt;
    const auto &turns = cardIt->turns;
    const auto turnIt = std::find_if(turns.cbegin(), turns.cend(), [&](const Turn &t) { return t.id == turnId; });
    if (turnIt == turns.cend())
        return std::nullopt;
    // Non-const indexing detaches m_cards if it is shared, so a copy of the list held elsewhere
    // keeps its old contents. The reference points into the list, so the change callback must not
    // add or remove cards or turns.
    Turn &turn = m_cards[cardIt - m_cards.cbegin()].turns[turnIt - turns.cbegin()];
    change(turn);
    // Copied before the signal, because a slot may alter the list and leave the reference
    // dangling.
    const Turn updated = turn;
    Q_EMIT cardsChanged();
    scheduleSave();
    return updated;
}

std::optional<Turn> CardStore::finishTurn(const QUuid &cardId, const QUuid &turnId, TurnState state,
                                          const std::optional<QString> &error)
{
    const ReferenceSeconds now = StrictJson::toReferenceSeconds(m_clock.now());
    return editTurn(cardId, turnId, [&](Turn &turn) {
        turn.state = state;
        // Without an error the earlier one stays, so a notice set by markTruncated survives a
        // normal finish.
        if (error)
            turn.error = error;
        turn.finishedAt = now;
    });
}

std::optional<Turn> CardStore::appendAnswerText(const QUuid &cardId, const QUuid &turnId, const QString &text)
{
    return editTurn(cardId, turnId, [&](Turn &turn) {
        turn.answer += text;
        turn.state = TurnState::Streaming;
    });
}

std::optional<Turn> CardStore::resetAnswer(const QUuid &cardId, const QUuid &turnId)
{
    // Only the answer and the state go back; error and finishedAt keep their values.
    return editTurn(cardId, turnId, [](Turn &turn) {
        turn.answer.clear();
        turn.state = TurnState::Waiting;
    });
}

std::optional<Turn> CardStore::setModel(const QUuid &cardId, const QUuid &turnId, const QString &model)
{
    return editTurn(cardId, turnId, [&](Turn &turn) { turn.model = model; });
}

std::optional<Turn> CardStore::updateTurn(const QUuid &cardId, const QUuid &turnId,
                                          const std::function<void(Turn &)> &change)
{
    return editTurn(cardId, turnId, change);
}

std::optional<Turn> CardStore::markTruncated(const QUuid &cardId, const QUuid &turnId)
{
    // The notice goes into the error field while the state and the answer stay untouched.
    const QString notice = QCoreApplication::translate("Brindlark", "The answer was cut short at the length limit.");
    return updateTurn(cardId, turnId, [&](Turn &turn) { turn.error = notice; });
}

std::optional<Turn> CardStore::trimAnswer(const QUuid &cardId, const QUuid &turnId)
{
    return updateTurn(cardId, turnId, [](Turn &turn) { turn.answer = TextUnits::trimTrailingWhitespace(turn.answer); });
}

std::optional<Turn> CardStore::setAnswer(const QUuid &cardId, const QUuid &turnId, const QString &answer,
                                         const std::optional<QString> &error)
{
    return editTurn(cardId, turnId, [&](Turn &turn) {
        turn.answer = answer;
        if (error)
            turn.error = error;
    });
}

std::optional<Turn> CardStore::appendParagraph(const QUuid &cardId, const QUuid &turnId, const QString &base,
                                               const QString &paragraph)
{
    // Replaces the whole answer rather than adding to it, so repeated calls with the same base and
    // a growing paragraph do not pile up.
    return editTurn(cardId, turnId,
                    [&](Turn &turn) { turn.answer = base + QStringLiteral("\n\n") + paragraph; });
}

void CardStore::scheduleSave()
{
    const qint64 now = m_clock.monotonicMs();
    // Only the first change since the last save attempt sets this time; it anchors the upper
    // limit, while the time below moves with each change.
    if (!m_firstUnsavedMs)
        m_firstUnsavedMs = now;
    m_lastChangeMs = now;
    armTimer();
}

std::optional<qint64> CardStore::saveDueAtMs() const
{
    if (!m_firstUnsavedMs)
        return std::nullopt;
    // Changes at 0 and 800 ms give min(1800, 5000), so 1800. If they keep coming every 500 ms, the
    // one at 4500 gives min(5500, 5000), and the save is due at 5000.
    return std::min(m_lastChangeMs + saveDelayMs, *m_firstUnsavedMs + longestUnsavedMs);
}

void CardStore::armTimer()
{
    const std::optional<qint64> due = saveDueAtMs();
    if (!due) {
        m_saveTimer.stop();
        return;
    }
    // An overdue save gets a wait of 0 and runs on the next turn of the event loop. The upper
    // bound also keeps the value within int.
    const qint64 wait = std::clamp<qint64>(*due - m_clock.monotonicMs(), 0, longestUnsavedMs);
    m_saveTimer.start(int(wait));
}

void CardStore::saveIfDue()
{
    const std::optional<qint64> due = saveDueAtMs();
    if (!due)
        return;
    // A coarse QTimer may fire slightly early, and m_clock need not advance in step with it, so
    // the clock decides.
    if (m_clock.monotonicMs() < *due) {
        armTimer();
        return;
    }
    startSave();
}

bool CardStore::beginSave()
{
    // Whatever happens, this attempt ends the pending one; the next change starts a new wait.
    m_firstUnsavedMs.reset();
    m_saveTimer.stop();
    if (!moveAsideUnreadable()) {
        appLogger().error("history not saved: the unreadable history file is still in the way");
        return false;
    }
    return true;
}

void CardStore::startSave()
{
    // Written only with the history it joins: the save waits for the reading.
    if (m_loader) {
        // The pending times are kept, so the change still counts as unsaved until finishLoading
        // calls back here.
        m_saveAfterLoad = true;
        m_saveTimer.stop();
        return;
    }
    // The path must be clear before the saver gets it. A failure of the write itself arrives
    // later, through the written signal.
    if (beginSave())
        m_saver.submit(m_cards, filePath());
}

bool CardStore::save()
{
    // Must come first: writing now would replace the stored history with only the cards added
    // since the start. It may itself submit a snapshot, which the next step then discards or waits
    // for.
    finishLoading();
    // A snapshot still waiting is older than the list written here; the running
    // write must end first, or it could land after this one.
    m_saver.discardPendingAndWait();
    if (!beginSave())
        return false;
    // The result comes back directly, so saved is emitted here and not through the connection made
    // in the constructor.
    if (const std::optional<QString> error = HistorySaver::write(m_cards, filePath())) {
        appLogger().error("history not saved: %1", {Logger::pub(*error)});
        return false;
    }
    Q_EMIT saved();
    return true;
}
