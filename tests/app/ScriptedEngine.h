#pragma once

#include "engines/AnswerEngine.h"
#include "engines/EngineError.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

// An answer engine that plays scripts. Every stream takes the next script of its
// book (the last one again once the book runs out) and plays it from the event
// loop: events one after another within one turn of the loop, a pause waits on
// the timer source (a fake one in tests), and the script ends with a finish, an
// error or nothing at all (the stream then waits until it is cancelled).
//
//     auto book = std::make_shared<ScriptedEngine::Book>();
//     book->scripts << ScriptedEngine::Script{ScriptedEngine::text("Hi"), ScriptedEngine::finish()};
//     f.engines.make = ScriptedEngine::factory(book, f.timers);
class ScriptedEngine final : public AnswerEngine
{
public:
    struct Step
    {
        enum class Kind { Event, Pause, Finish, Fail, Transport, Hold };
        Kind kind = Kind::Event;
        EngineEvent event;
        qint64 ms = 0;
        QString text;
    };
    using Script = QList<Step>;

    // Shared by every engine and stream of one test: the scripts and what happened.
    struct Book
    {
        QList<Script> scripts;
        QList<EngineRequest> requests;
        int engines = 0;
        int streams = 0;
        // Streams the consumer cancelled (destroying a live stream counts too).
        int cancels = 0;
        // Streams still playing (not yet settled).
        int open = 0;
        // A stream made by Hold waits here until the test goes on with it.
        std::function<void()> resume;
    };

    static Step text(const QString &piece) { return {Step::Kind::Event, EngineEvent::text(piece), 0, {}}; }
    static Step event(const EngineEvent &e) { return {Step::Kind::Event, e, 0, {}}; }
    static Step pause(qint64 ms) { return {Step::Kind::Pause, {}, ms, {}}; }
    static Step finish() { return {Step::Kind::Finish, {}, 0, {}}; }
    static Step fail(const QString &sentence) { return {Step::Kind::Fail, {}, 0, sentence}; }
    static Step transport(const QString &text) { return {Step::Kind::Transport, {}, 0, text}; }
    // Stops playing until book->resume() is called.
    static Step hold() { return {Step::Kind::Hold, {}, 0, {}}; }

    ScriptedEngine(std::shared_ptr<Book> book, TimerSource &timers)
        : m_book(std::move(book)), m_timers(timers)
    {
        ++m_book->engines;
    }

    static std::function<std::unique_ptr<AnswerEngine>()> factory(std::shared_ptr<Book> book, TimerSource &timers)
    {
        return [book, &timers]() -> std::unique_ptr<AnswerEngine> {
            return std::make_unique<ScriptedEngine>(book, timers);
        };
    }

    std::unique_ptr<EngineStream> stream(const EngineRequest &request) override
    {
        const qsizetype index = m_book->streams++;
        m_book->requests.append(request);
        Script script;
        if (!m_book->scripts.isEmpty())
            script = m_book->scripts.value(std::min(index, m_book->scripts.size() - 1));
        return std::make_unique<Stream>(m_book, m_timers, std::move(script));
    }

    class Stream final : public EngineStream
    {
    public:
        Stream(std::shared_ptr<Book> book, TimerSource &timers, Script script)
            : m_book(std::move(book)), m_timers(timers), m_script(std::move(script))
        {
            ++m_book->open;
            QMetaObject::invokeMethod(this, [this] { play(); }, Qt::QueuedConnection);
        }
        ~Stream() override
        {
            if (!isSettled()) {
                ++m_book->cancels;
                --m_book->open;
            }
        }

    protected:
        void stopWork() override
        {
            ++m_book->cancels;
            --m_book->open;
            m_timer.reset();
        }

    private:
        void play()
        {
            while (m_next < m_script.size() && !isSettled()) {
                const Step step = m_script[m_next++];
                switch (step.kind) {
                case Step::Kind::Event:
                    if (!deliver(step.event))
                        return; // cancelled or destroyed inside the handler
                    break;
                case Step::Kind::Pause:
                    m_timer = m_timers.makeTimer([this] { play(); });
                    m_timer->start(step.ms, false);
                    return;
                case Step::Kind::Hold:
                    m_book->resume = [self = QPointer<Stream>(this)] {
                        if (self)
                            self->play();
                    };
                    return;
                case Step::Kind::Finish:
                    --m_book->open;
                    finish();
                    return;
                case Step::Kind::Fail:
                    --m_book->open;
                    fail(EngineError{step.text});
                    return;
                case Step::Kind::Transport:
                    --m_book->open;
                    failTransport(step.text);
                    return;
                }
            }
        }

        std::shared_ptr<Book> m_book;
        TimerSource &m_timers;
        Script m_script;
        qsizetype m_next = 0;
        std::unique_ptr<Timer> m_timer;
    };

private:
    std::shared_ptr<Book> m_book;
    TimerSource &m_timers;
};
