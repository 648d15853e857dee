#pragma once

#include "engines/AnswerEngine.h"

#include <QList>
#include <QPointer>

#include <memory>

// An answer engine that the test drives by hand: every request is recorded and
// its stream waits for the test to push events and end it.
class RecordingEngine final : public AnswerEngine
{
public:
    struct Shared;

    class Stream final : public EngineStream
    {
    public:
        explicit Stream(std::shared_ptr<Shared> shared)
            : m_shared(std::move(shared))
        {
        }
        int stops = 0;
        // False once the consumer cancelled or the end was decided.
        bool push(const EngineEvent &event) { return deliver(event); }
        void text(const QString &piece) { (void)deliver(EngineEvent::text(piece)); }
        void end() { finish(); }
        void error(const QString &sentence) { fail(EngineError{sentence}); }

    protected:
        void stopWork() override
        {
            ++stops;
            ++m_shared->stops;
        }

    private:
        std::shared_ptr<Shared> m_shared;
    };

    struct Shared
    {
        QList<EngineRequest> requests;
        QList<QPointer<Stream>> streams;
        // Cancelled streams, counted also after the streams are gone.
        int stops = 0;
    };

    // The record outlives the engine, which the controller may own and drop.
    explicit RecordingEngine(std::shared_ptr<Shared> shared = std::make_shared<Shared>())
        : shared(std::move(shared))
    {
    }

    std::unique_ptr<EngineStream> stream(const EngineRequest &request) override
    {
        shared->requests.append(request);
        auto made = std::make_unique<Stream>(shared);
        shared->streams.append(made.get());
        return made;
    }

    // The newest stream, or null when it is gone.
    Stream *last() const { return shared->streams.isEmpty() ? nullptr : shared->streams.last().data(); }

    std::shared_ptr<Shared> shared;
};
