#pragma once

#include "motion/MotionFrames.h"

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>

#include <map>

class MotionPage;
class QSocketNotifier;
class QWebEngineProfile;
class QWebEngineView;
class QWindow;

// The animation process's side of the channel. The program asks for a page inside
// one of its windows ("open", with that window's id and size), then for documents
// to show ("load"), new sizes ("size") and its end ("close"); the helper answers
// "ready" once it runs, "loaded" when a document finished loading, "sized" when a
// page took its new size and "gone" when a page's renderer died. The channel's end
// (the program quit or crashed) ends the helper.
class MotionHelper : public QObject
{
    Q_OBJECT

public:
    // Reads messages from `readFd` and writes answers to `writeFd`.
    MotionHelper(int readFd, int writeFd, QObject *parent = nullptr);
    ~MotionHelper() override;

    // Says "ready" and starts reading.
    void start();

Q_SIGNALS:
    // The channel ended or carried garbage: nothing more will come.
    void channelClosed();

private:
    struct View
    {
        MotionPage *page = nullptr;
        QWebEngineProfile *profile = nullptr;
        QObject *filter = nullptr;
        QWebEngineView *view = nullptr;
        QWindow *parent = nullptr;
        QString key; // of the document last handed to the page
    };

    void readChannel();
    void handle(const QCborMap &message);
    void send(const QCborMap &message);
    void open(qint64 id, quintptr parent, QSize size, const QColor &background);
    void load(qint64 id, const QString &document, const QString &key, const QColor &background);
    void resize(qint64 id, QSize size);
    void close(qint64 id);
    void closeChannel();

    int m_in;
    int m_out;
    QSocketNotifier *m_notifier = nullptr;
    MotionFrames m_frames;
    std::map<qint64, View> m_views;
    bool m_closed = false;
};
