#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM (a logout), SIGINT and SIGHUP into an orderly quit: the signal
// handler only writes the signal's number into a pipe; the main thread reads it
// through the event loop and leaves the loop, so everything that runs on the
// way out (saving the history) runs as on a normal quit. A second signal of the
// same kind, arriving while the loop is stuck, ends the process the default way.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers once for the process; the object lives as a child of
    // the application. None when the pipe or a handler could not be set up.
    static QuitSignals *install();

    ~QuitSignals() override;

Q_SIGNALS:
    // The signal that asked us to quit, just before the event loop is told to end.
    void received(int signalNumber);

private:
    explicit QuitSignals(int readFd, QObject *parent);
    void readPipe();

    int m_readFd;
    QSocketNotifier *m_notifier;
};
