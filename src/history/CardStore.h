#pragma once

#include "history/Card.h"
#include "history/HistorySaver.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class QThread;

// Owns the history: every card in memory, oldest first, and the file
// "cards.json" that holds them between launches.
//
// Every change schedules a save of the whole list one second after the last
// change; a change that keeps coming (a long answer streaming) is still saved
// once the oldest unsaved change is five seconds old. Such a save takes a
// snapshot of the list and leaves the encoding and writing to a worker thread
// (see `HistorySaver`): the GUI thread never waits on the disk. Quitting saves
// synchronously, after the running save, so the last state is what stays.
// A history file that exists but cannot be read is moved aside before anything
// is written, never overwritten. A failed write is logged and tried again at
// the next change.
class CardStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Card> cards READ cards WRITE setCards NOTIFY cardsChanged)

public:
    static constexpr int maximumCards = 2000;
    static constexpr qint64 saveDelayMs = 1000;
    static constexpr qint64 longestUnsavedMs = 5000;

    // `directory` empty: the standard folder (see `defaultDirectory`).
    explicit CardStore(const Clock &clock, QString directory = {}, QObject *parent = nullptr);
    ~CardStore() override;

    // $XDG_DATA_HOME/Brindlark (~/.local/share/Brindlark).
    static QString defaultDirectory();
    // The store folder, created (with its parents) on every call; a failure shows in the next read or write.
    QString directory() const;
    QString filePath() const;

    const QList<Card> &cards() const { return m_cards; }
    // Replaces the list; the editor calls `scheduleSave` afterwards.
    void setCards(const QList<Card> &cards);

    // Reads the history file. Turns left waiting or streaming come back stopped.
    // A missing file leaves the list as it is; an unreadable one is moved aside first.
    void load();
    // The same, with the reading and decoding on a worker thread: the list arrives
    // from the event loop (then `loaded`), so a long history never holds up the
    // start. Until it has arrived nothing is written (a save asked for meanwhile
    // waits for it, a synchronous save waits for the reading), and cards added
    // meanwhile stay after the loaded ones.
    void loadInBackground();
    bool isLoading() const { return m_loader != nullptr; }

    std::optional<Card> card(const QUuid &cardId) const;
    // Appends at the end; beyond the limit the oldest cards go.
    void append(const Card &card);
    void remove(const QList<QUuid> &cardIds);

    // Edits of one turn, found by card id and then turn id. An unknown id changes
    // nothing, saves nothing and returns none; otherwise the updated turn.
    std::optional<Turn> finishTurn(const QUuid &cardId, const QUuid &turnId, TurnState state,
                                   const std::optional<QString> &error = std::nullopt);
    std::optional<Turn> appendAnswerText(const QUuid &cardId, const QUuid &turnId, const QString &text);
    std::optional<Turn> resetAnswer(const QUuid &cardId, const QUuid &turnId);
    std::optional<Turn> setModel(const QUuid &cardId, const QUuid &turnId, const QString &model);
    std::optional<Turn> updateTurn(const QUuid &cardId, const QUuid &turnId, const std::function<void(Turn &)> &change);
    std::optional<Turn> markTruncated(const QUuid &cardId, const QUuid &turnId);
    std::optional<Turn> trimAnswer(const QUuid &cardId, const QUuid &turnId);
    std::optional<Turn> setAnswer(const QUuid &cardId, const QUuid &turnId, const QString &answer,
                                  const std::optional<QString> &error = std::nullopt);
    std::optional<Turn> appendParagraph(const QUuid &cardId, const QUuid &turnId, const QString &base,
                                        const QString &paragraph);

    // Arms the delayed save (see the class comment).
    void scheduleSave();
    // When the pending save is due, on the clock's monotonic time; none when nothing waits.
    std::optional<qint64> saveDueAtMs() const;
    // Starts the pending save when the clock says it is due; re-arms the timer otherwise.
    void saveIfDue();
    // Hands a snapshot of the whole list to the worker thread and returns at once;
    // `saved` follows when it has been written, a log line when it could not be.
    void startSave();
    // Writes the whole list now, on this thread, once a save already running on
    // the worker has ended. False (and logged) when it could not be written.
    bool save();
    // A save runs or waits on the worker thread.
    bool isSaving() const { return m_saver.isBusy(); }
    HistorySaver &saver() { return m_saver; }

Q_SIGNALS:
    void cardsChanged();
    // After each successful write of the history file.
    void saved();
    // The history file has been read (load or loadInBackground), whatever it held.
    void loaded();

private:
    // What reading the history file found.
    struct ReadResult
    {
        bool exists = false;
        std::optional<QList<Card>> cards;
        QString error;
    };
    static ReadResult readFile(const QString &path);
    void applyRead(ReadResult read);
    // Waits for the worker's reading and applies it (quitting, or a save that cannot wait).
    void finishLoading();

    std::optional<Turn> editTurn(const QUuid &cardId, const QUuid &turnId, const std::function<void(Turn &)> &change);
    bool moveAsideUnreadable();
    void armTimer();
    // Ends the pending wait; false (and logged) when nothing may be written.
    bool beginSave();

    const Clock &m_clock;
    QString m_directory;
    QList<Card> m_cards;
    QTimer m_saveTimer;
    // Monotonic times of the oldest and the newest change not yet saved.
    std::optional<qint64> m_firstUnsavedMs;
    qint64 m_lastChangeMs = 0;
    // An unreadable history file still stands where the new one would go.
    bool m_unreadableInPlace = false;
    // The worker reading the file, and what it found (written by it, read once it ended).
    QThread *m_loader = nullptr;
    std::shared_ptr<ReadResult> m_read;
    bool m_saveAfterLoad = false;
    // Last, so that it finishes its writes while the rest of the store still stands.
    HistorySaver m_saver;
};
