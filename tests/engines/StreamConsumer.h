#pragma once

#include "engines/EngineStream.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QTimer>

// What a consumer saw of one engine stream.
struct StreamRun
{
    QList<EngineEvent> events;
    int ends = 0;
    EngineStream::End end = EngineStream::End::Finished;
    QString error;
};

// Consumes a stream until it ends (or the time runs out), then gives it a moment to
// show a second end if it were to emit one.
inline StreamRun consumeStream(EngineStream *stream, int timeoutMs)
{
    StreamRun run;
    QEventLoop loop;
    QObject::connect(stream, &EngineStream::received, &loop,
                     [&](const EngineEvent &event) { run.events.append(event); });
    QObject::connect(stream, &EngineStream::ended, &loop, [&](EngineStream::End end, const QString &error) {
        ++run.ends;
        run.end = end;
        run.error = error;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
    return run;
}
