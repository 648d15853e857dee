// The request of an answer: the whole system prompt for typical set-ups against
// golden texts, and the request's other fields. BRINDLARK_WRITE_GOLDEN=1 writes
// the golden files anew from what the controller sends (review them before use).
#include "AnswerRig.h"
#include "app/AnswerPrompt.h"
#include "LogCapture.h"

#include <QtTest>

using S = ScriptedEngine;

namespace {

QString goldenPath(const QString &name)
{
    return QStringLiteral(BRINDLARK_TEST_DATA_DIR "/fixtures/prompts/") + name + QStringLiteral(".txt");
}

// Compares the text with its golden file, line by line for a readable failure.
bool matchesGolden(const QString &name, const QString &text)
{
    QFile file(goldenPath(name));
    if (qEnvironmentVariableIsSet("BRINDLARK_WRITE_GOLDEN")) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("no golden file %s", qPrintable(file.fileName()));
        return false;
    }
    const QString golden = QString::fromUtf8(file.readAll());
    if (golden == text)
        return true;
    const QStringList want = golden.split(QLatin1Char('\n'));
    const QStringList got = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
        if (want.value(i) != got.value(i)) {
            qWarning("line %d differs:\n want: %s\n  got: %s", int(i + 1), qPrintable(want.value(i)),
                     qPrintable(got.value(i)));
            break;
        }
    return false;
}

// An earlier card, answered and filed, made `daysAgo` before the clock's now.
Card earlierCard(FakeClock &clock, const QString &snippet, const QString &app, const QStringList &topics,
                 double daysAgo, const QString &answer)
{
    Card card = Card::make(snippet, CardSource{app, std::nullopt, CardSource::Kind::Selection}, clock);
    card.createdAt -= daysAgo * 86400;
    Turn turn = Turn::make(BrindMode::Explain, false, clock);
    turn.state = TurnState::Done;
    turn.answer = answer;
    card.turns << turn;
    card.topics = topics;
    return card;
}

} // namespace

class TestAnswerPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedFollowUp();
    void markedJoinWithMemory();
    void firstQuestionFromThePhone();
    void ownInstructions_data();
    void ownInstructions();
    void motionKinds_data();
    void motionKinds();
    void request_data();
    void request();
    void relativeTime_data();
    void relativeTime();
};

void TestAnswerPrompt::typedFollowUp()
{
    AnswerRig rig(QStringLiteral("useMemory=true\nstyle=brief\nreplyLanguage=English\n"));
    rig.book->scripts << S::Script{S::text(QStringLiteral("A closure captures its scope.")), S::finish()};
    const Card earlier = earlierCard(rig.f.clock, QStringLiteral("function makeCounter() { let n = 0; }"),
                                     QStringLiteral("Kate"), {QStringLiteral("closures")}, 3, QStringLiteral("Counts."));
    rig.model->store().append(earlier);
    rig.model->memory().rebuild(rig.model->store().cards());
    const QUuid card = rig.ask(QStringLiteral("closures in JavaScript"));
    AnswerRig::settle();
    rig.model->setStandingNotes({QStringLiteral("I work in TypeScript."), QStringLiteral("Keep answers short.")});
    rig.model->continueCard(card, QStringLiteral("and how do they differ in Rust?"), BrindMode::Answer, false, false);
    AnswerRig::settle();

    QCOMPARE(rig.book->requests.size(), 2);
    const EngineRequest request = rig.book->requests.last();
    QVERIFY(matchesGolden(QStringLiteral("typed-follow-up"), request.system));
    // The conversation so far: the selection, its answer, the typed question.
    QCOMPARE(request.messages.size(), 3);
    QCOMPARE(request.messages.last().role, QStringLiteral("user"));
}

void TestAnswerPrompt::markedJoinWithMemory()
{
    AnswerRig rig(QStringLiteral("useMemory=true\nchatPerSelection=false\nmotion=false\nreplyLanguage=English\n"));
    rig.book->scripts << S::Script{S::text(QStringLiteral("Explained.")), S::finish()};
    FakeClock &clock = rig.f.clock;
    CardStore &store = rig.model->store();
    // Five related earlier answers, one of them the same selection again: it is
    // left out, and only three of the rest become lines.
    store.append(earlierCard(clock, QStringLiteral("Closures capture variables.\nThey keep them alive."),
                             QStringLiteral("Firefox"), {QStringLiteral("closures"), QStringLiteral("javascript")}, 2,
                             QStringLiteral("A closure keeps the variables of its scope.\nMore.")));
    store.append(earlierCard(clock, QStringLiteral("CLOSURES, in Rust!"), QStringLiteral("Kate"),
                             {QStringLiteral("closures")}, 9, QStringLiteral("Same text.")));
    store.append(earlierCard(clock, QString(200, QLatin1Char('x')) + QStringLiteral(" closures"),
                             QStringLiteral("Terminal"), {QStringLiteral("closures")}, 40,
                             QStringLiteral("Long one.")));
    store.append(earlierCard(clock, QStringLiteral("lambda capture lists"), QStringLiteral("Qt Creator"),
                             {QStringLiteral("closures"), QStringLiteral("c++")}, 400, QStringLiteral("Lambdas.")));
    store.append(earlierCard(clock, QStringLiteral("blocks in Objective-C"), QStringLiteral("Xcode"),
                             {QStringLiteral("closures")}, 0.1, QStringLiteral("Blocks.")));
    rig.model->memory().rebuild(store.cards());

    const QUuid chat = rig.ask(QStringLiteral("a first selection about monads"));
    AnswerRig::settle();
    LogCapture log;
    rig.model->ask(QStringLiteral("closures in Rust"), AnswerRig::selection(QStringLiteral("Kate")),
                   BrindMode::Explain, std::nullopt);
    AnswerRig::settle();
    QCOMPARE(rig.model->store().card(chat)->turns.size(), 2);
    QVERIFY(matchesGolden(QStringLiteral("marked-join-memory"), rig.book->requests.last().system));
    QVERIFY(log.contains(QStringLiteral("memory: 3 earlier card(s) passed along with this selection")));
}

void TestAnswerPrompt::firstQuestionFromThePhone()
{
    AnswerRig rig(QStringLiteral("useMemory=true\nreplyLanguage=German\nstyle=study\n"));
    rig.book->scripts << S::Script{S::finish()};
    rig.model->store().append(earlierCard(rig.f.clock, QStringLiteral("Monads in Haskell"), QStringLiteral("Kate"),
                                          {QStringLiteral("monads"), QStringLiteral("Haskell")}, 1,
                                          QStringLiteral("Monads.")));
    rig.model->memory().rebuild(rig.model->store().cards());
    rig.model->ask(QStringLiteral("What is a monad in Haskell?"),
                   CardSource{QStringLiteral("iPhone"), std::nullopt, CardSource::Kind::Phone}, BrindMode::Answer,
                   std::nullopt);
    AnswerRig::settle();
    // Typed: the notes paragraph; no memory lines; the topic names all the same.
    QVERIFY(matchesGolden(QStringLiteral("phone-first-question"), rig.book->requests.last().system));
}

void TestAnswerPrompt::ownInstructions_data()
{
    QTest::addColumn<QString>("instructions");
    QTest::addColumn<QString>("golden");
    QTest::newRow("only spaces") << " \n\t  \n" << "own-instructions-blank";
    QTest::newRow("2000 characters cut to 800")
        << QStringLiteral("  ") + QString(1990, QLatin1Char('n')) + QStringLiteral("0123456789\n")
        << "own-instructions-long";
}

void TestAnswerPrompt::ownInstructions()
{
    QFETCH(QString, instructions);
    QFETCH(QString, golden);
    AnswerRig rig(QStringLiteral("useMemory=false\nmotion=false\nreplyLanguage=English\n"));
    rig.book->scripts << S::Script{S::finish()};
    rig.model->setOwnInstructions(instructions);
    rig.ask(QStringLiteral("hello"), BrindMode::Simplify);
    AnswerRig::settle();
    QVERIFY(matchesGolden(golden, rig.book->requests.last().system));
}

void TestAnswerPrompt::motionKinds_data()
{
    QTest::addColumn<bool>("motion");
    QTest::addColumn<bool>("animate");
    QTest::addColumn<QString>("golden");
    QTest::newRow("none") << false << false << "motion-none";
    QTest::newRow("offered") << true << false << "motion-offered";
    QTest::newRow("forced") << false << true << "motion-forced";
}

void TestAnswerPrompt::motionKinds()
{
    QFETCH(bool, motion);
    QFETCH(bool, animate);
    QFETCH(QString, golden);
    AnswerRig rig(QStringLiteral("useMemory=false\nreplyLanguage=English\ntranslateTo=French\n"));
    rig.book->scripts << S::Script{S::finish()};
    rig.model->setMotion(motion);
    const QUuid card = rig.ask(QStringLiteral("Bonjour"), BrindMode::Translate);
    AnswerRig::settle();
    rig.model->continueCard(card, std::nullopt, BrindMode::Translate, motion, animate);
    AnswerRig::settle();
    QVERIFY(matchesGolden(golden, rig.book->requests.last().system));
}

void TestAnswerPrompt::request_data()
{
    QTest::addColumn<QString>("depth");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<QString>("effort");
    QTest::newRow("quick") << "quick" << false << "low";
    QTest::newRow("balanced") << "balanced" << false << "medium";
    QTest::newRow("deep and fast") << "deep" << true << "high";
}

void TestAnswerPrompt::request()
{
    QFETCH(QString, depth);
    QFETCH(bool, fast);
    QFETCH(QString, effort);
    AnswerRig rig(QStringLiteral("depth=%1\nfastMode=%2\nmodelID=claude-opus-5\n").arg(depth, fast ? "true" : "false"));
    rig.book->scripts << S::Script{S::finish()};
    rig.ask(QStringLiteral("hello"));
    AnswerRig::settle();
    const EngineRequest request = rig.book->requests.last();
    QCOMPARE(request.effort, effort);
    QCOMPARE(request.fast, fast);
    QCOMPARE(request.model, rig.model->activeModelID());
    QCOMPARE(request.kind, QStringLiteral("answer"));
    QCOMPARE(request.messages.size(), 1);
}

void TestAnswerPrompt::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("now") << qint64(0) << "now";
    QTest::newRow("seconds") << qint64(42) << "42 seconds ago";
    QTest::newRow("one minute") << qint64(61) << "1 minute ago";
    QTest::newRow("hours") << qint64(3 * 3600 + 5) << "3 hours ago";
    QTest::newRow("two days") << qint64(2 * 86400 + 100) << "2 days ago";
    QTest::newRow("weeks") << qint64(15 * 86400) << "2 weeks ago";
    QTest::newRow("months") << qint64(65 * 86400) << "2 months ago";
    QTest::newRow("a year") << qint64(400 * 86400) << "1 year ago";
    QTest::newRow("future") << qint64(-3 * 86400) << "in 3 days";
}

void TestAnswerPrompt::relativeTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    QCOMPARE(AnswerPrompt::relativeTime(now.addSecs(-secondsAgo), now), text);
}

QTEST_GUILESS_MAIN(TestAnswerPrompt)
#include "tst_answerprompt.moc"
