/*
 * Renders a format and its arguments into one line and hands it to the custom sink if one is set,
 * else to the journal or stderr. Both info and error go through write, which renders first and
 * then picks the sink. The custom sink is shared by all loggers and guarded by one mutex.
 */
#include "platform/Log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

#ifdef BRINDLARK_HAVE_JOURNALD
#include <systemd/sd-journal.h>
#include <sys/stat.h>
#include <syslog.h>
#endif

namespace {

// Guards customSink, which setSink may replace while another thread is logging.
QMutex sinkMutex;
Logger::Sink customSink;

#ifdef BRINDLARK_HAVE_JOURNALD
// The answer is kept from the first call on, so a socket that appears later goes unnoticed.
bool journalAvailable()
{
    // The journal's socket exists only where systemd-journald runs.
    static const bool available = [] {
        struct stat st {};
        return ::stat("/run/systemd/journal/socket", &st) == 0;
    }();
    return available;
}
#endif

void defaultSink(Logger::Level level, const QString &category, const QString &line)
{
#ifdef BRINDLARK_HAVE_JOURNALD
    if (journalAvailable()) {
        const QByteArray message = line.toUtf8();
        const QByteArray cat = category.toUtf8();
        // The text is passed as a %s argument, so a percent sign in it is not read as a format.
        // The closing nullptr ends the field list.
        sd_journal_send("MESSAGE=%s", message.constData(),
                        "PRIORITY=%d", level == Logger::Level::Error ? LOG_ERR : LOG_INFO,
                        "SYSLOG_IDENTIFIER=brindlark",
                        "BRINDLARK_SUBSYSTEM=%s", Logger::subsystem,
                        "BRINDLARK_CATEGORY=%s", cat.constData(),
                        nullptr);
        return;
    }
#endif
    // The four-value arg substitutes in one pass, so a "%1" inside the line stays as it is.
    const QByteArray out = QStringLiteral("[%1:%2] %3%4\n")
                               .arg(QLatin1String(Logger::subsystem), category,
                                    level == Logger::Level::Error ? QStringLiteral("error: ") : QString(), line)
                               .toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
}

} // namespace

Logger::Logger(QString category)
    : m_category(std::move(category))
{
}

QString Logger::render(const QString &format, std::initializer_list<Arg> args)
{
    // Substitute %1..%9 in one pass so an argument's own "%2" is never expanded.
    QString out;
    out.reserve(format.size() + 32);
    const Arg *list = args.begin();
    const qsizetype count = qsizetype(args.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size() && format.at(i + 1).isDigit() && format.at(i + 1) != u'0') {
            // "%3" gives index 2; with two arguments that is out of range and the marker stays in
            // the text. One digit is read, so "%10" is the first argument followed by "0".
            const qsizetype index = format.at(i + 1).digitValue() - 1;
            if (index < count) {
                out += list[index].isPrivate ? QStringLiteral("<private>") : list[index].text;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void Logger::setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex);
    customSink = std::move(sink);
}

void Logger::info(const QString &format, std::initializer_list<Arg> args) const
{
    write(Level::Info, format, args);
}

void Logger::error(const QString &format, std::initializer_list<Arg> args) const
{
    write(Level::Error, format, args);
}

void Logger::write(Level level, const QString &format, std::initializer_list<Arg> args) const
{
    const QString line = render(format, args);
    Sink sink;
    {
        // Copied under the lock but called outside it: a sink that itself logs or calls setSink
        // would otherwise deadlock on this non-recursive mutex.
        QMutexLocker lock(&sinkMutex);
        sink = customSink;
    }
    if (sink)
        sink(level, m_category, line);
    else
        defaultSink(level, m_category, line);
}

const Logger &appLogger()
{
    static const Logger logger(QStringLiteral("app"));
    return logger;
}
