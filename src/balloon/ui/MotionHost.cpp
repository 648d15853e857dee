/*
 * Keeps one child process for the animation pages of all views and talks to it in CBOR messages
 * over its standard input and output. attach starts the process if none runs; messages queue until
 * it reports ready, and its replies come back as signals carrying a page id. When the last page is
 * detached a timer leads to stop, which closes the process's input, and processEnded then tidies
 * up. m_state decides whether a message is written, queued or dropped.
 */
#include "balloon/ui/MotionHost.h"

#include "platform/Log.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace {

const Logger &motionLogger()
{
    static const Logger logger(QStringLiteral("motion"));
    return logger;
}

QString &programOverride()
{
    static QString path;
    return path;
}

QPointer<MotionHost> &instance()
{
    static QPointer<MotionHost> host;
    return host;
}

} // namespace

MotionHost &MotionHost::shared()
{
    // The host is a child of the application object and goes with it; the QPointer then reads null
    // instead of dangling.
    if (!instance())
        instance() = new MotionHost(QCoreApplication::instance());
    return *instance();
}

QString MotionHost::program()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("brindlark-motion"));
}

void MotionHost::setProgram(const QString &path)
{
    // Read at the next start; a process already running is not affected.
    programOverride() = path;
}

bool MotionHost::canEmbed()
{
    // Pages are placed by X11 window id, which needs Qt's xcb platform.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

MotionHost::MotionHost(QObject *parent)
    : QObject(parent)
{
    // Long enough that a balloon redrawn or reopened at once keeps the process.
    m_linger.setInterval(3000);
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, &MotionHost::stop);
    m_deadline.setInterval(5000);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // Killing makes the process finish, so the clean-up still runs through processEnded.
        if (m_process)
            m_process->kill();
    });
}

// Signals are disconnected first so that processEnded does not run on a host being destroyed. The
// wait holds up quitting for at most one second.
MotionHost::~MotionHost()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // At quit: the closed channel ends it; the process object kills what stays.
        m_process->disconnect(this);
        m_process->closeWriteChannel();
        m_process->waitForFinished(1000);
    }
    delete m_process;
}

qint64 MotionHost::attach(quintptr parent, QSize size, const QColor &background)
{
    // Ids start at 1, which leaves 0 free for "no page" in the views and for messages that carry
    // no id.
    const qint64 id = ++m_next;
    m_pages.insert(id);
    m_linger.stop();
    if (!canEmbed()) {
        // Queued, so that the caller has the returned id before the signal names it.
        QMetaObject::invokeMethod(this, [this, id] { Q_EMIT failed(id); }, Qt::QueuedConnection);
        return id;
    }
    // While a process is closing, none is started here: the messages wait in m_waiting and
    // processEnded starts the next process.
    if (m_state == State::Stopped)
        start();
    send(QCborMap{{QLatin1String("do"), QLatin1String("open")},
                  {QLatin1String("id"), id},
                  {QLatin1String("parent"), qint64(parent)},
                  {QLatin1String("w"), size.width()},
                  {QLatin1String("h"), size.height()},
                  {QLatin1String("bg"), background.name()}});
    return id;
}

void MotionHost::load(qint64 id, const QString &document, const QString &key, const QColor &background)
{
    if (!m_pages.contains(id))
        return;
    send(QCborMap{{QLatin1String("do"), QLatin1String("load")},
                  {QLatin1String("id"), id},
                  {QLatin1String("document"), document},
                  {QLatin1String("key"), key},
                  {QLatin1String("bg"), background.name()}});
}

void MotionHost::resize(qint64 id, QSize size)
{
    if (!m_pages.contains(id))
        return;
    send(QCborMap{{QLatin1String("do"), QLatin1String("size")},
                  {QLatin1String("id"), id},
                  {QLatin1String("w"), size.width()},
                  {QLatin1String("h"), size.height()}});
}

void MotionHost::detach(qint64 id)
{
    // A second detach, or an unknown id, ends here, so no close message is sent twice.
    if (!m_pages.remove(id))
        return;
    send(QCborMap{{QLatin1String("do"), QLatin1String("close")}, {QLatin1String("id"), id}});
    if (m_pages.isEmpty() && m_state != State::Stopped)
        m_linger.start();
}

void MotionHost::start()
{
    // Fresh frames, so that bytes left from an earlier process are not read as the start of this
    // one's output.
    m_frames = MotionFrames();
    m_process = new QProcess(this);
    // Its log lines join ours; standard output carries the channel.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &MotionHost::readProcess);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess sends no finished signal when the program fails to start, so this case has to
        // be ended here; a crash does arrive through finished.
        if (error == QProcess::FailedToStart) {
            motionLogger().error(QStringLiteral("the animation program could not start: %1"),
                                 {Logger::pub(m_process->errorString())});
            processEnded(true);
        }
    });
    connect(m_process, &QProcess::finished, this, [this] { processEnded(false); });
    // Set before the start, because processEnded ignores calls in the Stopped state.
    m_state = State::Starting;
    m_process->start(program(), QStringList());
}

void MotionHost::stop()
{
    // The pages are checked again, and a process already closing is not asked twice.
    if (!m_pages.isEmpty() || !m_process || m_state == State::Stopped || m_state == State::Closing)
        return;
    // The end of its input ends it; the views it held are gone already.
    m_state = State::Closing;
    // What is queued here belongs to pages already gone. Frames added from now on are meant for
    // the next process.
    m_waiting.clear();
    m_process->closeWriteChannel();
    m_deadline.start();
}

void MotionHost::send(const QCborMap &message)
{
    const QByteArray frame = MotionFrames::encode(message);
    if (m_state == State::Ready)
        m_process->write(frame);
    else if (m_state != State::Stopped)
        m_waiting << frame; // a closing process hands over to the next one
}

void MotionHost::readProcess()
{
    if (!m_process)
        return;
    m_frames.append(m_process->readAllStandardOutput());
    while (const std::optional<QCborMap> message = m_frames.next())
        handle(*message);
    if (m_frames.broken()) {
        motionLogger().error(QStringLiteral("the animation program sent something unreadable"));
        // The kill leads to processEnded, which fails the pages still held.
        m_process->kill();
    }
}

void MotionHost::handle(const QCborMap &message)
{
    const QString what = message.value(QLatin1String("do")).toString();
    const qint64 id = message.value(QLatin1String("id")).toInteger();
    if (what == QLatin1String("ready")) {
        // A ready that arrives while closing must not bring the state back to Ready, or messages
        // would go to a process whose input is closed.
        if (m_state != State::Starting)
            return;
        m_state = State::Ready;
        // Frames go out in the order they were queued, so a page's open comes before its load.
        for (const QByteArray &frame : std::as_const(m_waiting))
            m_process->write(frame);
        m_waiting.clear();
        Q_EMIT started();
    } else if (!m_pages.contains(id)) {
        // A message without an id reads as 0, which is never a page, and ends here too.
        return; // a page closed meanwhile
    } else if (what == QLatin1String("loaded")) {
        Q_EMIT loaded(id, message.value(QLatin1String("key")).toString(),
                      message.value(QLatin1String("ok")).toBool());
    } else if (what == QLatin1String("sized")) {
        Q_EMIT sized(id, QSize(int(message.value(QLatin1String("w")).toInteger()),
                               int(message.value(QLatin1String("h")).toInteger())));
    } else if (what == QLatin1String("gone")) {
        // The id stays in m_pages until the view detaches it.
        Q_EMIT failed(id);
    }
}

void MotionHost::processEnded(bool reported)
{
    if (!m_process || m_state == State::Stopped)
        return;
    // Kept because the state is reset before the signals go out, and the choices below depend on
    // the old one.
    const State was = m_state;
    const bool asked = was == State::Closing;
    m_deadline.stop();
    m_process->disconnect(this);
    // Deleted later, since this runs inside one of the process's own signals. The disconnect above
    // keeps it from reporting its end twice.
    m_process->deleteLater();
    m_process = nullptr;
    m_state = State::Stopped;
    Q_EMIT stopped();
    // For example, a view attaches one second after stop: its open and load frames waited through
    // Closing and are written once the new process is ready.
    if (asked && !m_pages.isEmpty()) {
        // Pages were asked for while it was ending: their messages go to a new one.
        QList<QByteArray> waiting;
        waiting.swap(m_waiting);
        start();
        m_waiting = waiting;
        return;
    }
    m_waiting.clear();
    if (was == State::Starting && !reported && !m_pages.isEmpty())
        motionLogger().error(QStringLiteral("the animation program ended before it was ready"));
    if (was == State::Ready && !m_pages.isEmpty())
        motionLogger().error(QStringLiteral("the animation program ended while showing %1 animations"),
                             {Logger::pub(int(m_pages.size()))});
    // An unasked end is not followed by a restart here; the next attach finds the state Stopped
    // and starts a process.
    failAll();
}

void MotionHost::failAll()
{
    // A copy, because a view that hears failed detaches at once and so removes its id from m_pages
    // during the loop.
    const QSet<qint64> pages = m_pages;
    for (const qint64 id : pages)
        Q_EMIT failed(id);
}
