#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

// What the Orca screen reader said, read from its debug log. A test run through
// `desktop-session.sh --needs orca` finds the log in BRINDLARK_ORCA_LOG; Orca writes
// one "HH:MM:SS.micro - SPEECH OUTPUT: 'text'<voice>" record per utterance, and a
// text's own line breaks continue on lines indented by 18 spaces.
//
//   OrcaLog orca;
//   QVERIFY2(orca.isRunning(), qPrintable(orca.whyNotRunning()));
//   const qint64 mark = orca.mark();
//   ... act ...
//   QVERIFY2(!orca.waitForSpoken(mark, QRegularExpression("Balloon")).isNull(),
//            qPrintable(orca.spokenSinceText(mark)));
class OrcaLog
{
public:
    explicit OrcaLog(QString path = qEnvironmentVariable("BRINDLARK_ORCA_LOG"))
        : m_path(std::move(path))
    {
    }

    bool isRunning() const { return !m_path.isEmpty() && QFile::exists(m_path); }
    QString whyNotRunning() const
    {
        if (m_path.isEmpty())
            return QStringLiteral("no Orca: run through tests/support/desktop-session.sh --needs orca");
        return QStringLiteral("Orca's log %1 is missing").arg(m_path);
    }

    // The end of the log now: what Orca says later lies after it.
    qint64 mark() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.size() : 0;
    }

    // Every utterance logged after the mark, oldest first.
    QStringList spokenSince(qint64 mark) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
            return {};
        QByteArray bytes = file.readAll();
        // A record still being written ends without its line break: leave it for later.
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
        return utterances(QString::fromUtf8(bytes));
    }

    // All of them on one line, for a failure message.
    QString spokenSinceText(qint64 mark) const
    {
        const QStringList said = spokenSince(mark);
        return said.isEmpty() ? QStringLiteral("Orca said nothing")
                              : QStringLiteral("Orca said: «%1»").arg(said.join(QStringLiteral("» «")));
    }

    // Runs the event loop until an utterance after the mark matches, and returns it;
    // a null string when none did in time. Orca works through its events one by one
    // and, on a loaded machine, speaks seconds behind.
    QString waitForSpoken(qint64 mark, const QRegularExpression &pattern, int timeoutMs = 40000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (const QString &said : spokenSince(mark))
                if (pattern.match(said).hasMatch())
                    return said;
            if (deadline.hasExpired())
                return {};
            QTest::qWait(50);
        }
    }

    // Whether utterances matching `patterns`, one after another (others may come
    // between), have been spoken since `mark`; waits up to `timeoutMs` for them.
    bool spokeInOrder(qint64 mark, const QStringList &patterns, int timeoutMs = 30000) const
    {
        return QTest::qWaitFor(
            [&] {
                qsizetype next = 0;
                for (const QString &said : spokenSince(mark))
                    if (next < patterns.size() && QRegularExpression(patterns.at(next)).match(said).hasMatch())
                        ++next;
                return next == patterns.size();
            },
            timeoutMs);
    }

    // Where Orca dropped an event since the mark because its queue held more than 50
    // (a "flood"): `event` is how its log names the event, as in "Queueing EVENT", e.g.
    // "object:state-changed:showing [notification | Answer] (1,". Dropped are events
    // taken out while it prunes the queue ("Pruning event queue due to flood", then
    // the ones kept as "Not pruning EVENT") and events taken from the queue and then
    // not processed ("Dequeued EVENT", then "Not processing this event due to flood").
    // One line per drop, with the time of the log line.
    QStringList droppedInFlood(qint64 mark, const QString &event) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
            return {};
        QByteArray bytes = file.readAll();
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
        return floodDrops(QString::fromUtf8(bytes), event);
    }

    // How many object events from `application` (its accessible name, as Orca's log
    // gives it) Orca received since the mark, whatever it then did with them: each
    // one costs it questions back to the application, and those it queues count
    // towards a flood.
    int eventsFrom(qint64 mark, const QString &application) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
            return 0;
        const QRegularExpression received(QStringLiteral("EVENT MANAGER: \\S+ for .* in \\[application \\| %1\\]")
                                              .arg(QRegularExpression::escape(application)));
        int count = 0;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            count += received.match(line).hasMatch() ? 1 : 0;
        return count;
    }

    // The same from log text (public so a test can feed it a sample).
    static QStringList floodDrops(const QString &log, const QString &event)
    {
        QStringList drops;
        int waiting = 0;         // queued, not yet taken from the queue
        bool lastTaken = false;  // the event last taken from the queue is this one
        bool pruning = false;
        int kept = 0;
        for (const QString &line : log.split(QLatin1Char('\n'))) {
            const QString when = line.section(QLatin1Char(' '), 0, 0);
            if (line.contains(QLatin1String("EVENT MANAGER: Queueing ") + event)) {
                ++waiting;
            } else if (line.contains(QLatin1String("EVENT MANAGER: Dequeued "))) {
                lastTaken = line.contains(QLatin1String("EVENT MANAGER: Dequeued ") + event);
                if (lastTaken && waiting > 0)
                    --waiting;
            } else if (line.contains(QLatin1String("Not processing this event due to flood")) && lastTaken) {
                drops << QStringLiteral("%1 not processed due to flood").arg(when);
                lastTaken = false;
            } else if (line.contains(QLatin1String("Pruning event queue due to flood"))) {
                pruning = true;
                kept = 0;
            } else if (pruning && line.contains(QLatin1String("EVENT MANAGER: Not pruning ") + event)) {
                ++kept;
            } else if (pruning && line.contains(QLatin1String(" events pruned."))) {
                pruning = false;
                if (kept < waiting)
                    drops << QStringLiteral("%1 %2 pruned in a flood").arg(when).arg(waiting - kept);
                waiting = kept;
            }
        }
        return drops;
    }

    // Splits log text into utterances (public so a test can feed it a sample).
    static QStringList utterances(const QString &log)
    {
        static const QString marker = QStringLiteral("SPEECH OUTPUT: '");
        static const QString continuation(18, QLatin1Char(' '));
        QStringList out;
        const QStringList lines = log.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qsizetype at = lines[i].indexOf(marker);
            if (at < 0)
                continue;
            QString record = lines[i].mid(at + marker.size());
            while (i + 1 < lines.size() && lines[i + 1].startsWith(continuation)
                   && !lines[i + 1].contains(marker)) {
                record += QLatin1Char('\n') + lines[i + 1].mid(continuation.size());
                ++i;
            }
            out << withoutVoice(record);
        }
        return out;
    }

private:
    // The record ends with "'" and then the voice: " voice=NAME" and a dict, "{…}".
    static QString withoutVoice(QString record)
    {
        if (record.endsWith(QLatin1Char('}'))) {
            int depth = 0;
            for (qsizetype i = record.size() - 1; i >= 0; --i) {
                if (record[i] == QLatin1Char('}'))
                    ++depth;
                else if (record[i] == QLatin1Char('{') && --depth == 0) {
                    record.truncate(i);
                    break;
                }
            }
        }
        static const QRegularExpression voice(QStringLiteral(" voice=\\S+$"));
        record.remove(voice);
        if (record.endsWith(QLatin1Char(' ')))
            record.chop(1); // a key echo's "'NAME ' {…}"
        if (record.endsWith(QLatin1Char('\'')))
            record.chop(1);
        return record;
    }

    QString m_path;
};
