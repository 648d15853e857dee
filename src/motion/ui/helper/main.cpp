// brindlark-motion: plays the answers' animations for brindlark, inside its windows,
// so that the web engine and the model's scripts stay out of the program itself.
// Started by the program with the channel on its standard input and output.
#include "motion/ui/MotionHelper.h"

#include <QApplication>
#include <QLoggingCategory>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The channel moves aside before the engine starts processes of its own, so that
    // nothing they print can reach it.
    const int in = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (in < 0 || out < 0)
        return 2;
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0)
        ::dup2(nothing, STDIN_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    // A program that went away shows as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    // The engine's description of its OpenGL set-up is not worth a line in the program's log.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // The web engine wants OpenGL contexts shared across the process.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindlark-motion"));
    QApplication::setQuitOnLastWindowClosed(false);

    MotionHelper helper(in, out);
    QObject::connect(&helper, &MotionHelper::channelClosed, &app, &QApplication::quit, Qt::QueuedConnection);
    helper.start();
    return app.exec();
}
