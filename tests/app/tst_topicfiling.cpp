// Filing cards under topics: the merge of an answer's names, which cards still
// need filing, and the run that files older answers in batches of 30.
#include "AnswerRig.h"
#include "LogCapture.h"

#include "app/TopicFiler.h"
#include "engines/TopicFiling.h"

#include <QtTest>

namespace {

using OptionalTopics = std::optional<QStringList>;

// Builds a card with exactly one turn. With the default state and topics and a non-empty answer,
// it counts as needing filing; other arguments turn it into a card that may not qualify. Topics
// are optional because "never filed" (nullopt) and "an empty list" are separate values that the
// tests tell apart.
Card answeredCard(const FakeClock &clock, const QString &snippet, const QString &answer,
                  TurnState state = TurnState::Done, OptionalTopics topics = std::nullopt)
{
    Card card = Card::make(snippet, CardSource{QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection}, clock);
    Turn turn = Turn::make(BrindMode::Explain, false, clock);
    turn.answer = answer;
    turn.state = state;
    card.turns << turn;
    card.topics = std::move(topics);
    return card;
}

// `count` cards that need filing, snippets "card 1" … "card N" (oldest first).
QList<Card> unfiled(const FakeClock &clock, int count)
{
    QList<Card> cards;
    // Numbering starts at 1 while list indexes start at 0, so cards[20] holds the snippet "card
    // 21". The later index checks rely on this offset.
    for (int i = 1; i <= count; ++i)
        cards << answeredCard(clock, QStringLiteral("card %1").arg(i), QStringLiteral("Answer %1.").arg(i));
    return cards;
}

// A reply that files every item of a batch of `size` under one topic.
QString fileAll(int size, const QString &topic)
{
    QStringList lines;
    for (int i = 1; i <= size; ++i)
        lines << QStringLiteral("%1: %2").arg(i).arg(topic);
    return lines.join(u'\n');
}

void settle()
{
    AnsweringRig::settle();
}

// Starts a run with an engine that records into `engine`, and lets it ask.
void startFiling(AppModel &model, const RecordingEngine &engine)
{
    // The run takes ownership of the engine it is given, so it gets a new one built on the same
    // shared state. Requests recorded by the run's engine can then be read through the caller's
    // `engine`.
    TopicFiler::start(model, std::make_unique<RecordingEngine>(engine.shared));
    settle();
}

// A controller holding `count` cards that need filing (see unfiled()), and the
// engine a filing run records into.
struct FilingRig
{
    // Members are initialised in declaration order: `model` comes from f.build() and `cards` uses
    // f.clock, so `f` has to stay first.
    AppFixture f;
    AppModel &model = f.build();
    // A copy taken before the run, kept for its ids and order. Its topics never change, so results
    // have to be read from the store through topicsOf().
    const QList<Card> cards;
    RecordingEngine engine;

    explicit FilingRig(int count)
        : cards(unfiled(f.clock, count))
    {
        model.store().setCards(cards);
    }

    // Starts a run and lets it ask.
    void start() { startFiling(model, engine); }

    // Streams `text` as the newest request's answer, ends it and lets the run go on.
    void reply(const QString &text)
    {
        engine.last()->text(text);
        engine.last()->end();
        settle();
    }
};

// Returns nullopt both for a card without topics and for an id that is not in the store, so a
// comparison with an empty OptionalTopics does not prove that the card still exists.
OptionalTopics topicsOf(const AppModel &model, const QUuid &id)
{
    for (const Card &card : const_cast<AppModel &>(model).store().cards())
        if (card.id == id)
            return card.topics;
    return std::nullopt;
}

} // namespace

class TestTopicFiling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data();
    void merge();
    void cardsToFile();
    void sevenCardsInOneRequest();
    void lineFormat();
    void newest150InFiveBatches();
    void errorInSecondBatch();
    void resetDiscardsEarlierText();
    void cardDeletedMeanwhileIsSkipped();
    void secondStartWhileRunningDoesNothing();
    void refusedStarts();
    void fileOlderAnswersUsesTheChosenSource();
};

void TestTopicFiling::merge_data()
{
    QTest::addColumn<OptionalTopics>("before");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("after");

    // Singular and plural, and upper and lower case, count as one topic; the spelling that came
    // first is kept.
    QTest::newRow("same key in one call") << OptionalTopics() << QStringList{"Neural networks", "neural network"}
                                          << QStringList{"Neural networks"};
    // Two limits show here: a call adds at most two new names, and the card ends with six. Four
    // existing plus E and F make 6; G and H are dropped.
    QTest::newRow("four and four keep the first two new")
        << OptionalTopics(QStringList{"A", "B", "C", "D"}) << QStringList{"E", "F", "G", "H"}
        << QStringList{"A", "B", "C", "D", "E", "F"};
    QTest::newRow("six stay as they are") << OptionalTopics(QStringList{"A", "B", "C", "D", "E", "F"})
                                          << QStringList{"G"} << QStringList{"A", "B", "C", "D", "E", "F"};
    QTest::newRow("a name already on the card, in other case") << OptionalTopics(QStringList{"Rust"})
                                                               << QStringList{"rust", "Go"} << QStringList{"Rust", "Go"};
    // An absent list becomes an empty one. Such a card still counts as needing filing, as
    // cardsToFile() below shows.
    QTest::newRow("nothing to add still sets the list") << OptionalTopics() << QStringList{} << QStringList{};
}

void TestTopicFiling::merge()
{
    QFETCH(OptionalTopics, before);
    QFETCH(QStringList, names);
    QFETCH(QStringList, after);

    FakeClock clock;
    Card card = answeredCard(clock, QStringLiteral("x"), QStringLiteral("y"), TurnState::Done, before);
    TopicFiler::mergeTopics(card, names);
    QCOMPARE(card.topics, OptionalTopics(after));
}

// A card qualifies when it has a finished turn with a non-empty answer and its topics are absent
// or empty. Failed and streaming turns are left out even though they hold some text, and the
// result keeps the input order.
void TestTopicFiling::cardsToFile()
{
    FakeClock clock;
    Card noTurns = Card::make(QStringLiteral("no turns"), CardSource{}, clock);
    const QList<Card> cards{
        answeredCard(clock, QStringLiteral("needs it"), QStringLiteral("An answer.")),
        answeredCard(clock, QStringLiteral("filed"), QStringLiteral("An answer."), TurnState::Done, QStringList{"Topic"}),
        answeredCard(clock, QStringLiteral("empty list"), QStringLiteral("An answer."), TurnState::Done, QStringList{}),
        answeredCard(clock, QStringLiteral("failed"), QStringLiteral("Half"), TurnState::Failed),
        answeredCard(clock, QStringLiteral("empty answer"), QString()),
        answeredCard(clock, QStringLiteral("streaming"), QStringLiteral("So far"), TurnState::Streaming),
        noTurns,
    };
    QStringList snippets;
    for (const Card &card : TopicFiler::cardsToFile(cards))
        snippets << card.snippet;
    // The parentheses keep the macro from splitting the braced list at its comma.
    QCOMPARE(snippets, (QStringList{"needs it", "empty list"}));
}

void TestTopicFiling::sevenCardsInOneRequest()
{
    FilingRig rig(7);
    LogCapture log;

    // Calls start() directly, not through startFiling(), because that helper settles at once and
    // the state between starting and the first request could not be checked.
    TopicFiler::start(rig.model, std::make_unique<RecordingEngine>(rig.engine.shared));
    QVERIFY(rig.model.filingOlder());
    QVERIFY(rig.engine.shared->requests.isEmpty()); // the run starts from the event loop
    settle();

    QCOMPARE(rig.engine.shared->requests.size(), 1);
    const EngineRequest &request = rig.engine.shared->requests.first();
    // No card has topics yet, so the prompt is built from an empty list of names.
    QCOMPARE(request.system, Prompts::topicFilingPrompt({}));
    QCOMPARE(request.messages.size(), 1);
    QCOMPARE(request.messages.first().role, QStringLiteral("user"));
    const QStringList lines = request.messages.first().text.split(u'\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.first(), QStringLiteral("1. Marked: \"card 1\" Explanation: Answer 1."));
    QCOMPARE(lines.last(), QStringLiteral("7. Marked: \"card 7\" Explanation: Answer 7."));
    QCOMPARE(request.model, rig.model.activeModelID());
    QCOMPARE(request.effort, QStringLiteral("low"));
    QCOMPARE(request.fast, false);
    QCOMPARE(request.kind, QStringLiteral("answer"));

    // A semicolon separates two names for one card. Numbers 8 and 0 fall outside 1 to 7 and are
    // ignored, so only cards 1 and 3 are filed: 7 - 2 = 5 still need it, two cards are broadcast,
    // and Alpha, Beta and Gamma make three topics.
    rig.reply(QStringLiteral("1: Alpha; Beta\n8: Past the end\n0: Nothing\n3: Gamma"));

    QCOMPARE(topicsOf(rig.model, rig.cards[0].id), OptionalTopics(QStringList{"Alpha", "Beta"}));
    QCOMPARE(topicsOf(rig.model, rig.cards[2].id), OptionalTopics(QStringList{"Gamma"}));
    QCOMPARE(TopicFiler::cardsToFile(rig.model.store().cards()).size(), 5);
    QCOMPARE(rig.f.link.broadcastsOf<MacMessage::Card>().size(), 2);
    QVERIFY(rig.model.store().saveDueAtMs());
    QCOMPARE(rig.model.memory().topics().size(), 3); // rebuilt after the batch
    // The run is over although five cards remain: cards the reply left out are not asked about
    // again in the same run.
    QVERIFY(!rig.model.filingOlder());
    QCOMPARE(rig.model.filingNote(), std::nullopt);
    QVERIFY(log.contains(QStringLiteral("memory: filed 2 older answer(s) under topics")));
}

void TestTopicFiling::lineFormat()
{
    FakeClock clock;
    // The line break must become a space to keep one line per card. The Markdown answer below
    // loses its heading and its marks, and the text after its first line of prose is left out.
    const QString longSnippet = QStringLiteral("first line\nsecond line ") + QString(300, u'x');
    const QList<Card> batch{
        answeredCard(clock, longSnippet, QStringLiteral("# Heading\n\n**Bold** start of `it`.\nMore.")),
        answeredCard(clock, QStringLiteral("say \"hi\""), QStringLiteral("Short.")),
    };
    // The snippet is cut at 220 characters. "first line second line " takes 23 of them, which
    // leaves 197 of the 300 x's.
    const QString expectedSnippet = QStringLiteral("first line second line ") + QString(220 - 23, u'x');
    QCOMPARE(TopicFiler::batchMessage(batch),
             QStringLiteral("1. Marked: \"") + expectedSnippet + QStringLiteral("\" Explanation: Bold start of it.\n")
                 + QStringLiteral("2. Marked: \"say \"hi\"\" Explanation: Short."));
}

// Of 170 cards only the newest 150 are taken, cards 21 to 170, and they are sent oldest first in 5
// batches of 30.
void TestTopicFiling::newest150InFiveBatches()
{
    FilingRig rig(170);
    LogCapture log;

    TopicFiler::start(rig.model, std::make_unique<RecordingEngine>(rig.engine.shared));
    for (int batch = 0; batch < 5; ++batch) {
        // The first pass starts the run here; later passes deliver the reply sent at the end of
        // the previous pass, which triggers the next request.
        settle();
        QCOMPARE(rig.engine.shared->requests.size(), batch + 1);
        const QString text = rig.engine.shared->requests.last().messages.first().text;
        QCOMPARE(text.count(u'\n'), 29);
        // The first card moves by 30 per batch: 21 for batch 0, 51 for batch 1, up to 141 for
        // batch 4. The line number in the message is 1 each time.
        QVERIFY(text.startsWith(QStringLiteral("1. Marked: \"card %1\"").arg(21 + 30 * batch)));
        // Topics filed by earlier batches are offered to later ones.
        QStringList offered;
        for (const MemoryIndex::Topic &topic : rig.model.memory().topics())
            offered << topic.name;
        // Each finished batch adds exactly one topic name, so batch 0 is offered none and batch 4
        // is offered four.
        QCOMPARE(offered.size(), batch);
        QCOMPARE(rig.engine.shared->requests.last().system, Prompts::topicFilingPrompt(offered));
        QVERIFY(rig.model.filingOlder());
        rig.engine.last()->text(fileAll(30, QStringLiteral("Batch %1").arg(batch + 1)));
        rig.engine.last()->end();
    }
    settle();

    // After the fifth reply no sixth request follows, though cards 1 to 20 still need filing. They
    // are left for another run.
    QCOMPARE(rig.engine.shared->requests.size(), 5);
    const QList<Card> left = TopicFiler::cardsToFile(rig.model.store().cards());
    QCOMPARE(left.size(), 20);
    QCOMPARE(left.last().snippet, QStringLiteral("card 20"));
    QCOMPARE(topicsOf(rig.model, rig.cards[20].id), OptionalTopics(QStringList{"Batch 1"}));
    QCOMPARE(topicsOf(rig.model, rig.cards[169].id), OptionalTopics(QStringList{"Batch 5"}));
    QVERIFY(!rig.model.filingOlder());
    QVERIFY(log.contains(QStringLiteral("memory: filed 150 older answer(s) under topics")));
}

void TestTopicFiling::errorInSecondBatch()
{
    FilingRig rig(60);
    LogCapture log;

    rig.start();
    rig.reply(fileAll(30, QStringLiteral("First")));
    QCOMPARE(rig.engine.shared->requests.size(), 2);
    // Taken after the first batch has been filed, so the later comparison shows that the failed
    // batch did not rebuild the memory.
    const int revision = rig.model.memory().revision();
    // The whole reply arrives before the error, yet none of it is filed: text takes effect only
    // when the stream ends normally. The first batch keeps its topics.
    rig.engine.last()->text(fileAll(30, QStringLiteral("Never written")));
    rig.engine.last()->error(QStringLiteral("The service is overloaded."));
    settle();

    QVERIFY(!rig.model.filingOlder());
    QCOMPARE(rig.model.filingNote(), QStringLiteral("Filed 30, then stopped: The service is overloaded."));
    QCOMPARE(TopicFiler::cardsToFile(rig.model.store().cards()).size(), 30);
    QCOMPARE(topicsOf(rig.model, rig.cards[0].id), OptionalTopics(QStringList{"First"}));
    // Index 30 is card 31, the first card of the failed batch.
    QCOMPARE(topicsOf(rig.model, rig.cards[30].id), OptionalTopics());
    QCOMPARE(rig.model.memory().revision(), revision);
    QVERIFY(log.contains(QStringLiteral("memory: filed 30 older answer(s) under topics")));
}

void TestTopicFiling::resetDiscardsEarlierText()
{
    FilingRig rig(3);

    rig.start();
    // The trailing line break matters: if this text survived the reset, it would parse as its own
    // line and card 1 would be filed under "Before". The model and thinking events that follow
    // must not add to the text either.
    rig.engine.last()->text(QStringLiteral("1: Before\n"));
    QVERIFY(rig.engine.last()->push(EngineEvent::reset()));
    QVERIFY(rig.engine.last()->push(EngineEvent::model(QStringLiteral("other"))));
    QVERIFY(rig.engine.last()->push(EngineEvent::thinking()));
    rig.reply(QStringLiteral("2: After"));

    QCOMPARE(topicsOf(rig.model, rig.cards[0].id), OptionalTopics());
    QCOMPARE(topicsOf(rig.model, rig.cards[1].id), OptionalTopics(QStringList{"After"}));
}

void TestTopicFiling::cardDeletedMeanwhileIsSkipped()
{
    FilingRig rig(2);
    LogCapture log;

    rig.start();
    // The card goes away after the request was sent. Reply numbers still refer to the batch as it
    // was sent, so "2" means the second card even though it is now the only one, and the logged
    // count covers just the card that was filed.
    rig.model.store().remove({rig.cards[0].id});
    rig.reply(QStringLiteral("1: Gone\n2: Kept"));

    QCOMPARE(rig.model.store().cards().size(), 1);
    QCOMPARE(topicsOf(rig.model, rig.cards[1].id), OptionalTopics(QStringList{"Kept"}));
    QCOMPARE(rig.f.link.broadcastsOf<MacMessage::Card>().size(), 1);
    QVERIFY(log.contains(QStringLiteral("memory: filed 1 older answer(s) under topics")));
}

void TestTopicFiling::secondStartWhileRunningDoesNothing()
{
    AppFixture f;
    AppModel &model = f.build();
    model.store().setCards(unfiled(f.clock, 2));

    RecordingEngine first;
    RecordingEngine second;
    TopicFiler::start(model, std::make_unique<RecordingEngine>(first.shared));
    settle();
    TopicFiler::start(model, std::make_unique<RecordingEngine>(second.shared));
    // While a run is active, even a start without an engine is ignored and leaves no note; with no
    // run active it does set one, as refusedStarts() shows. The first stream is never ended here,
    // which keeps the run active.
    TopicFiler::start(model, nullptr);
    settle();

    QCOMPARE(first.shared->requests.size(), 1);
    QCOMPARE(second.shared->requests.size(), 0);
    QVERIFY(model.filingOlder());
    QCOMPARE(model.filingNote(), std::nullopt);
}

void TestTopicFiling::refusedStarts()
{
    AppFixture f;
    AppModel &model = f.build();

    // No engine: the answer source's problem, or the general sentence.
    model.store().setCards(unfiled(f.clock, 2));
    TopicFiler::start(model, nullptr);
    QVERIFY(!model.filingOlder());
    QVERIFY(model.filingNote());
    QCOMPARE(*model.filingNote(),
             model.engineProblem().value_or(QStringLiteral("Choose how Brindlark answers in Settings > Answers.")));

    // Nothing to file: nothing changes, not even the note.
    QList<Card> filed = unfiled(f.clock, 2);
    for (Card &card : filed)
        card.topics = QStringList{QStringLiteral("Done")};
    model.store().setCards(filed);
    RecordingEngine engine;
    startFiling(model, engine);
    QVERIFY(!model.filingOlder());
    // This is still the note from the refused start above, since a start with nothing to file
    // returns without clearing it.
    QVERIFY(model.filingNote());
    QCOMPARE(engine.shared->requests.size(), 0);
}

void TestTopicFiling::fileOlderAnswersUsesTheChosenSource()
{
    AnsweringRig rig({}, false);
    AppFixture &f = rig.f;
    RecordingEngine &engine = rig.engine;
    AppModel &model = *rig.model;
    model.store().setCards(unfiled(f.clock, 3));
    QCOMPARE(model.cardsToFile().size(), 3);

    // Without a key no engine is made, and the note says what to set up.
    model.fileOlderAnswers();
    QVERIFY(!model.filingOlder());
    QVERIFY(model.engineProblem());
    QCOMPARE(model.filingNote(), model.engineProblem());

    // Storing the key is not enough: the model picks it up in readAPIKey(), so that call has to
    // come before the next attempt to file.
    f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
    model.readAPIKey();
    model.fileOlderAnswers();
    QVERIFY(model.filingOlder());
    // A run that does start clears the note left by the refused attempt.
    QCOMPARE(model.filingNote(), std::nullopt);
    settle();
    QCOMPARE(engine.shared->requests.size(), 1);
    QCOMPARE(f.engines.anthropicKeys.last(), QStringLiteral("sk-test"));
}

// Provides a main() with an event loop but no GUI, which settle() needs to let a run proceed. The
// .moc include must follow because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestTopicFiling)
#include "tst_topicfiling.moc"
