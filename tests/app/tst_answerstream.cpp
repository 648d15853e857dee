// Streaming an answer into its turn: the marker filter, the companions' deltas
// in 40 ms batches, and how a turn ends (done, failed, stopped).
#include "AppFixture.h"
#include "LogCapture.h"
#include "ScriptedEngine.h"

#include <QtTest>

using S = ScriptedEngine;

namespace {

// A fixture with a working Anthropic key and a scripted engine.
struct StreamRig
{
    AppFixture f;
    std::shared_ptr<ScriptedEngine::Book> book = std::make_shared<ScriptedEngine::Book>();
    AppModel *model = nullptr;

    explicit StreamRig(const QString &settings = {})
    {
        f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
        f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\n") + settings);
        f.engines.make = ScriptedEngine::factory(book, f.timers);
        model = &f.build();
    }

    // Asks a selection and returns its card id.
    QUuid ask(const QString &text = QStringLiteral("closures"))
    {
        model->ask(text, CardSource{QStringLiteral("Firefox"), QStringLiteral("firefox"), CardSource::Kind::Selection},
                   BrindMode::Explain, std::nullopt);
        return model->store().cards().last().id;
    }
    Turn lastTurn(const QUuid &card) const { return model->store().card(card)->turns.last(); }
    // Lets queued calls (the run's start, stream events and ends) happen.
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    QStringList deltas() const
    {
        QStringList texts;
        for (const MacMessage::Delta &delta : f.link.broadcastsOf<MacMessage::Delta>())
            texts << delta.text;
        return texts;
    }
};

} // namespace

class TestAnswerStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainAnswerEndsDone();
};

void TestAnswerStream::plainAnswerEndsDone()
{
    StreamRig rig;
    rig.book->scripts << S::Script{S::event(EngineEvent::model(QStringLiteral("claude-x"))), S::text(QStringLiteral("Hello ")),
                                   S::text(QStringLiteral("world.\n")), S::finish()};
    const QUuid card = rig.ask();
    QVERIFY(rig.model->isAnswering(rig.lastTurn(card).id));
    StreamRig::settle();
    const Turn turn = rig.lastTurn(card);
    QCOMPARE(turn.state, TurnState::Done);
    QCOMPARE(turn.answer, QStringLiteral("Hello world."));
    QCOMPARE(turn.model, QStringLiteral("claude-x"));
    QVERIFY(!rig.model->isAnswering(turn.id));
    QCOMPARE(rig.deltas(), QStringList{QStringLiteral("Hello world.\n")});
}

QTEST_GUILESS_MAIN(TestAnswerStream)
#include "tst_answerstream.moc"
