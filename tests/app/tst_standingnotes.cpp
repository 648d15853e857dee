// Standing notes kept or dropped by the model's remember and forget markers.
#include "AnswerRig.h"
#include "LogCapture.h"

#include "app/StandingNotes.h"

#include <QtTest>

// apply() and position() call StandingNotes directly with lists and text; update() sends the same
// kind of input through an AppModel to see what is saved, sent and logged, and the last slot
// starts one step earlier, with the markers still inside an engine's answer. A _data slot fills
// the table for the slot it is named after, and QFETCH finds a column by its name.
class TestStandingNotes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void apply_data();
    void apply();
    void position_data();
    void position();
    void update_data();
    void update();
    void typedQuestionsKeepNotes();
};

void TestStandingNotes::apply_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("remember");
    QTest::addColumn<QStringList>("forget");
    QTest::addColumn<QStringList>("expected");

    const QStringList four{"one", "two", "three", "four"};
    const QString longNote = QStringLiteral("é").repeated(250); // precomposed: one character each
    // Each letter takes two QChars here, so the 250 letters are 500 QChars long and a cut after
    // 240 letters falls at 480. A cut that counted QChars would keep 120 letters.
    const QString decomposed = QStringLiteral("e\u0301").repeated(250); // two scalars, one character

    QTest::newRow("forget all") << four << QStringList{} << QStringList{"all"} << QStringList{};
    // "all" empties the list before the new note goes in; the other way round it would take
    // "metric units" away as well.
    QTest::newRow("forget all, then remember") << four << QStringList{"metric units"} << QStringList{"all"}
                                               << QStringList{"metric units"};
    // Both positions refer to the list before anything is removed. Taking 2 out first and
    // renumbering would leave three notes, 4 would match nothing, and "four" would stay.
    QTest::newRow("numbers name the list as it was") << four << QStringList{} << QStringList{"2", "4"}
                                                     << QStringList{"one", "three"};
    // "three" goes once. A second 3 applied to the shortened list would hit "four".
    QTest::newRow("same number twice") << four << QStringList{} << QStringList{"3", "3"}
                                       << QStringList{"one", "two", "four"};
    // A plus sign is read as part of the number, so +2 drops "two"; -1 is a number too but no
    // position, and does not count back from the end.
    QTest::newRow("+2 and -1") << four << QStringList{} << QStringList{"+2", "-1"}
                               << QStringList{"one", "three", "four"};
    QTest::newRow("outside the list, zero, words, 25 digits")
        << four << QStringList{} << QStringList{"5", "0", "two", "1.5", "4000000000000000000000001"} << four;
    // This is 2 to the power of 64, plus 1: in wrapping 64-bit arithmetic it would become 1 and
    // drop "one".
    QTest::newRow("a 25-digit number never wraps onto a position")
        << four << QStringList{} << QStringList{"18446744073709551617"} << four;
    QTest::newRow("remember cuts at 240 characters") << QStringList{} << QStringList{longNote}
                                                     << QStringList{} << QStringList{longNote.left(240)};
    QTest::newRow("cut counts what a reader sees") << QStringList{} << QStringList{decomposed} << QStringList{}
                                                   << QStringList{decomposed.left(480)};
    // The comparison covers notes already held and notes added earlier in the same call. The first
    // spelling stays, so "METRIC" is dropped after "Metric".
    QTest::newRow("letter case does not make a new note")
        << QStringList{"Call me Sam"} << QStringList{"call me sam", "Metric", "METRIC"} << QStringList{}
        << QStringList{"Call me Sam", "Metric"};
    // New notes join at the end, so the oldest is the first one; eight held plus one new makes
    // nine, and "1a" goes.
    QTest::newRow("the ninth note pushes the oldest out")
        << QStringList{"1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a"} << QStringList{"9a"} << QStringList{}
        << QStringList{"2a", "3a", "4a", "5a", "6a", "7a", "8a", "9a"};
    QTest::newRow("forget then remember in one answer") << four << QStringList{"five"} << QStringList{"1"}
                                                        << QStringList{"two", "three", "four", "five"};
}

void TestStandingNotes::apply()
{
    QFETCH(QStringList, notes);
    QFETCH(QStringList, remember);
    QFETCH(QStringList, forget);
    QFETCH(QStringList, expected);
    QCOMPARE(StandingNotes::apply(notes, remember, forget), expected);
}

void TestStandingNotes::position_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<std::optional<qint64>>("expected");

    QTest::newRow("digits") << "12" << std::optional<qint64>(12);
    QTest::newRow("plus") << "+2" << std::optional<qint64>(2);
    QTest::newRow("minus") << "-1" << std::optional<qint64>(-1);
    // An empty optional means the text is no number at all, unlike -1, which is a number that
    // matches no position.
    QTest::newRow("sign alone") << "+" << std::optional<qint64>();
    QTest::newRow("empty") << "" << std::optional<qint64>();
    QTest::newRow("space inside") << "1 2" << std::optional<qint64>();
    // An Arabic-Indic three: a digit by Unicode's rules, yet not accepted as a position.
    QTest::newRow("other digits") << "٣" << std::optional<qint64>();
}

void TestStandingNotes::position()
{
    QFETCH(QString, item);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(StandingNotes::position(item), expected);

    // However long, a number reads as beyond every list, never as a small or negative one.
    const std::optional<qint64> huge = StandingNotes::position(QStringLiteral("9").repeated(25));
    QVERIFY(huge && *huge > 1'000'000);
}

void TestStandingNotes::update_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("remember");
    QTest::addColumn<QStringList>("forget");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("notice"); // empty: nothing saved, sent or logged

    QTest::newRow("a new note") << QString() << QStringList{"I teach chemistry"} << QStringList{}
                                << QStringList{"I teach chemistry"} << "Noted";
    QTest::newRow("forget all with a remembered note") << "standingNotes=a1, b2" << QStringList{"c3 note"}
                                                       << QStringList{"all"} << QStringList{"c3 note"} << "Noted";
    // The notice depends on what is left: a change that ends with no notes says "Notes cleared",
    // one that leaves some says "Noted".
    QTest::newRow("the last note forgotten") << "standingNotes=a1" << QStringList{} << QStringList{"1"}
                                             << QStringList{} << "Notes cleared";
    QTest::newRow("a known note in other case") << "standingNotes=Metric" << QStringList{"metric"} << QStringList{}
                                                << QStringList{"Metric"} << QString();
    QTest::newRow("forget all on an empty list") << QString() << QStringList{} << QStringList{"all"} << QStringList{}
                                                 << QString();
    QTest::newRow("no markers") << "standingNotes=a1" << QStringList{} << QStringList{} << QStringList{"a1"}
                                << QString();
}

void TestStandingNotes::update()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, remember);
    QFETCH(QStringList, forget);
    QFETCH(QStringList, notes);
    QFETCH(QString, notice);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\n") + ini);
    AppModel &model = f.build();
    QSignalSpy changes(&model, &AppModel::standingNotesChanged);
    // Capture starts after build(), so a line logged while the model is made cannot spoil the
    // check for an empty log.
    LogCapture log;

    model.updateStandingNotes(remember, forget);

    QCOMPARE(model.standingNotes(), notes);
    if (notice.isEmpty()) {
        QCOMPARE(changes.size(), 0);
        QVERIFY(f.link.broadcasts.isEmpty());
        QVERIFY(log.lines().isEmpty());
        return;
    }
    QCOMPARE(changes.size(), 1);
    QCOMPARE(f.link.stateCount(), 1);
    QCOMPARE(f.link.notices(), QStringList{notice});
    QCOMPARE(f.link.broadcastsOf<MacMessage::State>().first().state.notes, std::optional<QStringList>(notes));
    // The log gets the number of notes, not their text.
    QCOMPARE(log.texts(), QStringList{QStringLiteral("told: %1 note(s) kept").arg(notes.size())});
    QCOMPARE(f.defaults().value(QStringLiteral("standingNotes")).toStringList(), notes);
}

void TestStandingNotes::typedQuestionsKeepNotes()
{
    AnsweringRig rig(QStringLiteral("standingNotes=a1, b2\n"));
    AppModel &model = *rig.model;
    RecordingEngine &engine = rig.engine;
    const auto settle = AnsweringRig::settle;

    // A selection's answer: its markers are not the reader's words and change nothing.
    const QUuid card = rig.ask(QStringLiteral("osmosis"));
    rig.answer(QStringLiteral("Water follows salt.\n[[forget: all]]"));
    QCOMPARE(model.standingNotes(), (QStringList{"a1", "b2"}));

    // A typed follow-up: the markers apply when its answer ends.
    model.followUp(card, QStringLiteral("From now on, I work in metric units. Drop the first note."));
    settle();
    engine.last()->text(QStringLiteral("Noted.\n[[remember: I work in metric units]]\n[[forget: 1]]"));
    // The markers have arrived but the answer is still open, so the list has to stay as it was
    // until end().
    QCOMPARE(model.standingNotes(), (QStringList{"a1", "b2"}));
    engine.last()->end();
    settle();
    // The 1 removed a1 from the old list, b2 moved up and the new note was appended.
    QCOMPARE(model.standingNotes(), (QStringList{"b2", "I work in metric units"}));
    // One notice for the whole run also shows that the selection's answer caused none.
    QCOMPARE(rig.f.link.notices(), QStringList{QStringLiteral("Noted")});
}

QTEST_GUILESS_MAIN(TestStandingNotes)
#include "tst_standingnotes.moc"
