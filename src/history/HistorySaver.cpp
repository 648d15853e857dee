/*
 * Saves run on a worker thread that submit() starts, and m_mutex guards what the callers and that
 * thread share: the waiting snapshot, the two flags and the hook. submit() fills m_pending, run()
 * takes it and writes it with the lock released, and m_changed wakes both sides. Each wait tests
 * its condition again under the lock, so a wake-up meant for another waiter does no harm.
 */
#include "history/HistorySaver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

HistorySaver::HistorySaver(QObject *parent)
    : QObject(parent)
{
}

HistorySaver::~HistorySaver()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HistorySaver::submit(const QList<Card> &cards, const QString &path)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = Snapshot{cards, path};
        // Started with the first save: a store that never saves costs no thread.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void HistorySaver::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running && !m_pending; });
}

void HistorySaver::discardPendingAndWait()
{
    std::unique_lock lock(m_mutex);
    m_pending.reset();
    m_changed.wait(lock, [this] { return !m_running; });
}

bool HistorySaver::isBusy() const
{
    std::lock_guard lock(m_mutex);
    return m_running || m_pending;
}

void HistorySaver::setBeforeWrite(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeWrite = std::move(hook);
}

std::optional<QString> HistorySaver::write(const QList<Card> &cards, const QString &path)
{
    const std::optional<QByteArray> encoded = Card::encodeList(cards);
    if (!encoded)
        return QStringLiteral("a card holds a date that cannot be written");
    const QByteArray &bytes = *encoded;
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    // A short write stops before commit(), so the file at `path` keeps its old contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Read before cancelWriting(), which puts an error text of its own in its place.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    return std::nullopt;
}

void HistorySaver::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        // Nothing waits, so the wake-up came from m_stopping; a waiting snapshot is still written
        // first when stopping.
        if (!m_pending)
            return;
        Snapshot snapshot = std::move(*m_pending);
        m_pending.reset();
        // Set under the same lock that empties m_pending, so isBusy() and waitForIdle() see no gap
        // between waiting and running.
        m_running = true;
        const std::function<void()> beforeWrite = m_beforeWrite;
        lock.unlock();

        if (beforeWrite)
            beforeWrite();
        const std::optional<QString> error = write(snapshot.cards, snapshot.path);
        // The last reference to an old snapshot goes here, off the GUI thread.
        snapshot = {};
        // Posted before m_running falls: waitForIdle() can return before the signal has been
        // delivered.
        QMetaObject::invokeMethod(
            this, [this, error] { Q_EMIT written(!error, error.value_or(QString())); }, Qt::QueuedConnection);

        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}
