#pragma once

#include "motion/MotionFrames.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSize>
#include <QTimer>

// Runs the animation process (`brindlark-motion`, found beside this program) for
// the animation views: started when the first view needs a page, stopped a moment
// after the last one went. The web engine and the model's scripts live there;
// this process never loads them. Each view gets a page inside one of its own
// windows (X11 only); when the process cannot start, ends early or loses a page,
// the views concerned are told, and show their still picture instead.
class MotionHost : public QObject
{
    Q_OBJECT

public:
    static MotionHost &shared();

    // The animation program; tests point it elsewhere.
    static QString program();
    static void setProgram(const QString &path);
    // Whether pages can be placed inside this program's windows here.
    static bool canEmbed();

    // A page inside the native window `parent`, `size` large, drawn over `background`.
    // Returns the page's id; `failed` follows when it cannot be had.
    qint64 attach(quintptr parent, QSize size, const QColor &background);
    void load(qint64 id, const QString &document, const QString &key, const QColor &background);
    void resize(qint64 id, QSize size);
    void detach(qint64 id);

    bool isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    int pageCount() const { return int(m_pages.size()); }
    // How long the process stays after its last page went.
    void setLinger(int milliseconds) { m_linger.setInterval(milliseconds); }

Q_SIGNALS:
    void loaded(qint64 id, const QString &key, bool ok);
    void sized(qint64 id, QSize size);
    void failed(qint64 id);
    void started();
    void stopped();

private:
    explicit MotionHost(QObject *parent);
    ~MotionHost() override;

    void start();
    void stop();
    void send(const QCborMap &message);
    void readProcess();
    void handle(const QCborMap &message);
    // `reported`: the reason was logged already.
    void processEnded(bool reported);
    void failAll();

    enum class State { Stopped, Starting, Ready, Closing };
    State m_state = State::Stopped;
    QPointer<QProcess> m_process;
    MotionFrames m_frames;
    QList<QByteArray> m_waiting; // messages written once the process says it is ready
    QSet<qint64> m_pages;
    qint64 m_next = 0;
    QTimer m_linger;
    QTimer m_deadline; // for a process that does not end when asked
};
