#include "platform/QuitSignals.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written from the signal handler, which may only make async-signal-safe calls.
volatile sig_atomic_t writeFd = -1;

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (writeFd >= 0)
        (void)::write(writeFd, &byte, 1);
    errno = savedErrno;
}

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

QuitSignals *installedInstance = nullptr;

} // namespace

QuitSignals *QuitSignals::install()
{
    if (installedInstance)
        return installedInstance;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        appLogger().error("quit signals not handled: no pipe (%1)", {Logger::pub(errno)});
        return nullptr;
    }
    writeFd = fds[1];

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a repeated signal while we are stuck ends the process as usual.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signalNumber : handledSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0)
            appLogger().error("quit signal %1 not handled (%2)", {Logger::pub(signalNumber), Logger::pub(errno)});
    }
    installedInstance = new QuitSignals(fds[0], app);
    return installedInstance;
}

QuitSignals::QuitSignals(int readFd, QObject *parent)
    : QObject(parent)
    , m_readFd(readFd)
    , m_notifier(new QSocketNotifier(readFd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
}

QuitSignals::~QuitSignals()
{
    // The handlers stay installed for the life of the process and keep writing
    // into the pipe, which stays open; only its reader goes.
    m_notifier->setEnabled(false);
    installedInstance = nullptr;
}

void QuitSignals::readPipe()
{
    unsigned char byte = 0;
    int last = 0;
    while (::read(m_readFd, &byte, 1) == 1)
        last = byte;
    if (last == 0)
        return;
    appLogger().info("quitting on signal %1", {Logger::pub(last)});
    Q_EMIT received(last);
    // exit rather than quit: a logout must not be held up by a window refusing to close.
    QCoreApplication::exit(0);
}
