#pragma once

#include "history/Card.h"

#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes snapshots of the history to its file on one worker thread, so that
// encoding and writing thousands of cards never holds up the GUI thread. A
// snapshot is an implicitly shared copy of the card list: taking one costs a
// reference count, and the list only copies itself when it is next changed.
//
// One write runs at a time. A snapshot that arrives while one runs waits; a
// newer one replaces it, so when saves pile up the newest state wins and the
// older ones are never written.
class HistorySaver : public QObject
{
    Q_OBJECT

public:
    explicit HistorySaver(QObject *parent = nullptr);
    // Finishes the running write and the one waiting, if any, before it returns.
    ~HistorySaver() override;

    // Queues the snapshot for writing to `path` and returns at once.
    void submit(const QList<Card> &cards, const QString &path);
    // Returns once nothing runs or waits.
    void waitForIdle();
    // Drops a waiting snapshot, then returns once the running write has ended.
    void discardPendingAndWait();
    // A write runs or waits.
    bool isBusy() const;

    // Encodes the cards and writes them atomically to `path` (its folder created
    // first) on the calling thread. None when written, otherwise why not.
    static std::optional<QString> write(const QList<Card> &cards, const QString &path);

    // Tests only: runs on the worker thread just before each write.
    void setBeforeWrite(std::function<void()> hook);

Q_SIGNALS:
    // On the thread the saver lives on, after each background write; `error` is
    // empty when the file was written.
    void written(bool ok, const QString &error);

private:
    void run();

    struct Snapshot
    {
        QList<Card> cards;
        QString path;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Snapshot> m_pending;
    bool m_running = false;
    bool m_stopping = false;
    std::function<void()> m_beforeWrite;
    std::thread m_thread;
};
