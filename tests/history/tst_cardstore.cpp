/*
 * Tests the card store against real files in a temporary folder: loading, editing, trimming,
 * delayed saving and writing on a worker thread. A typical test fills one store, saves it, and
 * opens a second store on the same folder to see what reached the disk. Time comes from a fake
 * clock that the tests advance by hand, so the save delays need no real waiting, apart from the
 * one test of the timer. Where the worker's timing matters, HeldWorker stops it just before a
 * write, which makes the overlap of threads repeatable.
 */
#include "history/CardStore.h"

#include "FakeClock.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

QString fixture(const QString &name)
{
    // The literals are joined at compile time, so the macro must itself be a string literal.
    return QStringLiteral(BRINDLARK_TEST_DATA_DIR "/fixtures/") + name;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The turns are left waiting, as Turn::make creates them, so they come back from a load as
// stopped. A test that compares whole cards after a load has to allow for that.
Card makeCard(const Clock &clock, const QString &snippet, int turns = 1)
{
    Card card = Card::make(snippet, {QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection}, clock);
    for (int i = 0; i < turns; ++i)
        card.turns.append(Turn::make(BrindMode::Explain, false, clock));
    return card;
}

// The snippet is the card's index, which lets a test tell which cards survived a trim. Without
// turns the cards stay small and a load has no state to change in them.
QList<Card> manyCards(const Clock &clock, int count)
{
    QList<Card> cards;
    cards.reserve(count);
    for (int i = 0; i < count; ++i)
        cards.append(makeCard(clock, QString::number(i), 0));
    return cards;
}

// A history of the full size, each card with a few kilobytes of answer.
QList<Card> fullHistory(const Clock &clock)
{
    QList<Card> cards;
    cards.reserve(CardStore::maximumCards);
    for (int i = 0; i < CardStore::maximumCards; ++i) {
        Card card = makeCard(clock, QStringLiteral("selection %1 ").arg(i).repeated(20));
        // Card 0 gets "answer 0 " 400 times, which is 3600 characters; higher numbers give
        // slightly more.
        card.turns[0].answer = QStringLiteral("answer %1 ").arg(i).repeated(400);
        // Finished turns are not busy, so a load leaves them as they were written.
        card.turns[0].state = TurnState::Done;
        cards.append(card);
    }
    return cards;
}

// Holds the saver's worker just before each write until the test lets it go.
struct HeldWorker
{
    // Two semaphores that start at zero and work in opposite directions: the worker signals its
    // arrival through entered, then blocks on release until the test grants a permit. Each permit
    // lets one write go on.
    QSemaphore entered;
    QSemaphore release;
    // Counted on the worker thread and read on the test's thread, hence atomic.
    std::atomic<int> writes = 0;

    explicit HeldWorker(HistorySaver &saver)
    {
        // The hook keeps a pointer to this object, so no write may reach it once the object is
        // gone. Install it before the save that is to be held.
        saver.setBeforeWrite([this] {
            ++writes;
            entered.release();
            release.acquire();
        });
    }
    // False after 20 seconds without a write, so a save that never starts fails the test instead
    // of hanging it.
    bool waitEntered() { return entered.tryAcquire(1, 20000); }
};

} // namespace

class TestCardStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Shared by the tests and never set back: a test that advances it leaves it advanced for later
    // ones. Qt runs the slots in the order they are declared, and the two tests that expect a
    // fixed time in a file name come before the first one that advances the clock. Keep that order
    // when adding tests.
    FakeClock m_clock;

    QString storeDir() const { return m_dir.path() + QStringLiteral("/Brindlark"); }
    void copyFixture(const QString &name)
    {
        // init removes the folder, and QFile::copy neither creates folders nor replaces an
        // existing file.
        QDir().mkpath(storeDir());
        QVERIFY(QFile::copy(fixture(name), storeDir() + QStringLiteral("/cards.json")));
    }

private Q_SLOTS:
    // Qt calls this before each test and each data row, so every row starts without a history
    // file. Just the store's folder is removed; other things in the temporary folder stay.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(storeDir()).removeRecursively();
    }

    void standardLocation()
    {
        // The variable stays set for the rest of the process. The other tests name their folder
        // outright, so they do not depend on it.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        QCOMPARE(CardStore::defaultDirectory(), storeDir());
        CardStore store(m_clock);
        QCOMPARE(store.filePath(), storeDir() + QStringLiteral("/cards.json"));
        QCOMPARE(store.directory(), storeDir());
        // Nothing has been saved at this point, so the folder has to exist before the first write.
        QVERIFY(QFileInfo(storeDir()).isDir());
    }

    void saveAndLoad()
    {
        CardStore store(m_clock, storeDir());
        Card card = makeCard(m_clock, QStringLiteral("hello"), 2);
        // A fraction below one millisecond, to show that the file keeps more of a date than a
        // clock with milliseconds supplies.
        card.createdAt += 0.000123;
        // An empty list, not an unset one; the comparison below fails if the file mixes the two
        // up.
        card.topics = QStringList();
        store.append(card);
        QVERIFY(store.save());
        CardStore again(m_clock, storeDir());
        again.load();
        // Busy turns come back stopped; everything else is as written.
        for (Turn &turn : card.turns)
            turn.state = TurnState::Stopped;
        QCOMPARE(again.cards(), QList<Card>{card});
    }

    // Read on a worker, the list arrives from the event loop; cards added meanwhile
    // follow the loaded ones, and nothing is written before the file has been read:
    // a save asked for meanwhile, or a quit, never writes a history without the old cards.
    void backgroundLoad_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("the list arrives") << "arrives";
        QTest::newRow("a save asked for while reading") << "save";
        QTest::newRow("quitting while reading") << "quit";
    }

    void backgroundLoad()
    {
        QFETCH(QString, then);
        {
            CardStore earlier(m_clock, storeDir());
            earlier.setCards(manyCards(m_clock, 300));
            QVERIFY(earlier.save());
        }
        CardStore store(m_clock, storeDir());
        QSignalSpy loaded(&store, &CardStore::loaded);
        QSignalSpy saved(&store, &CardStore::saved);
        // The result is delivered by the event loop, which does not run before one of the branches
        // below. So the store is surely still loading in the next checks, however fast the worker
        // is, and the list holds just the added card.
        store.loadInBackground();
        QVERIFY(store.isLoading());
        const Card added = makeCard(m_clock, QStringLiteral("asked while the history was read"));
        store.append(added);
        QCOMPARE(store.cards().size(), 1);

        if (then == QLatin1String("arrives")) {
            QVERIFY(loaded.wait(20000));
        } else if (then == QLatin1String("save")) {
            // The save cannot write at once, as the old cards are still missing. It has to follow
            // the load, and its saved signal is what the test waits for.
            store.startSave();
            QVERIFY(saved.wait(20000));
        } else {
            // Quitting cannot count on the event loop, so save() itself must take in the loaded
            // list before it writes and returns.
            QVERIFY(store.save());
        }
        // The loaded signal comes exactly once on each of the three paths, and the order is the
        // same: 300 cards from the file, then the added one, 301 in all.
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!store.isLoading());
        QCOMPARE(store.cards().size(), 301);
        QCOMPARE(store.cards().constFirst().snippet, QStringLiteral("0"));
        QCOMPARE(store.cards().constLast().id, added.id);
        // On this path no save was asked for, so there is no new file content to check.
        if (then == QLatin1String("arrives"))
            return;
        CardStore again(m_clock, storeDir());
        again.load();
        QCOMPARE(again.cards().size(), 301);
        QCOMPARE(again.cards().constLast().id, added.id);
    }

    // A missing file is no error and does not mean an empty history: the list stays, no signal is
    // sent and no file is created.
    void missingFileLeavesTheListAlone()
    {
        CardStore store(m_clock, storeDir());
        store.setCards({makeCard(m_clock, QStringLiteral("kept"))});
        QSignalSpy changed(&store, &CardStore::cardsChanged);
        store.load();
        QCOMPARE(store.cards().size(), 1);
        QCOMPARE(changed.count(), 0);
        QVERIFY(QDir(storeDir()).entryList(QDir::Files).isEmpty());
    }

    void busyTurnsLoadStopped()
    {
        copyFixture(QStringLiteral("busy-turns.json"));
        CardStore store(m_clock, storeDir());
        QSignalSpy changed(&store, &CardStore::cardsChanged);
        store.load();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.cards().size(), 2);
        const QList<Turn> &turns = store.cards().at(0).turns;
        QCOMPARE(turns.at(0).state, TurnState(TurnState::Stopped));
        QCOMPARE(turns.at(1).state, TurnState(TurnState::Stopped));
        QCOMPARE(turns.at(2).state, TurnState(TurnState::Done));
        // A stopped turn gets neither an invented finish time nor an error message.
        QVERIFY(!turns.at(0).finishedAt && !turns.at(1).finishedAt && !turns.at(0).error);
        QCOMPARE(turns.at(2).finishedAt, 790000003.75);
        QCOMPARE(store.cards().at(1).turns.at(0).state, TurnState(TurnState::Failed));
        // Read back in any case, written in upper case.
        QCOMPARE(StrictJson::uuidText(store.cards().at(1).id), QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
        // Turning busy turns into stopped ones does not count as a change to be saved. The file
        // keeps the old states until something else causes a save.
        QVERIFY(!store.saveDueAtMs());
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("truncated") << "truncated.json";
        QTest::newRow("unknown state") << "unknown-state.json";
        QTest::newRow("binary garbage") << "binary-garbage.json";
        QTest::newRow("empty") << "empty.json";
        QTest::newRow("object, not an array") << "object-not-array.json";
    }
    // An unreadable file is moved to a name with the clock's time in it before anything new is
    // written. The user's data thus survives byte for byte, while the store starts empty and can
    // save again.
    void unreadableFileIsKeptAside()
    {
        QFETCH(QString, name);
        copyFixture(name);
        // Taken from the fixture, because the copy in the store folder changes its name during the
        // load.
        const QByteArray original = readAll(fixture(name));
        LogCapture log;
        CardStore store(m_clock, storeDir());
        store.load();
        QVERIFY(store.cards().isEmpty());
        QVERIFY(log.contains(QStringLiteral("history file could not be read")));
        QCOMPARE(log.lines().first().level, Logger::Level::Error);

        // Saving after the failed load is the risky moment: it must create a fresh history and
        // leave the file set aside untouched.
        store.append(makeCard(m_clock, QStringLiteral("new")));
        QVERIFY(store.save());
        const QStringList aside = QDir(storeDir()).entryList({QStringLiteral("cards.json.unreadable-*")});
        QCOMPARE(aside, QStringList{QStringLiteral("cards.json.unreadable-20260101-120000")});
        QCOMPARE(readAll(storeDir() + u'/' + aside.first()), original);
        CardStore again(m_clock, storeDir());
        again.load();
        QCOMPARE(again.cards().size(), 1);
    }

    void secondUnreadableFileGetsItsOwnName()
    {
        copyFixture(QStringLiteral("truncated.json"));
        // Occupies the name that the clock's time would give, so the store has to add "-2" instead
        // of replacing the earlier file.
        QVERIFY(QFile::copy(fixture(QStringLiteral("empty.json")),
                            storeDir() + QStringLiteral("/cards.json.unreadable-20260101-120000")));
        CardStore store(m_clock, storeDir());
        store.load();
        QVERIFY(QFile::exists(storeDir() + QStringLiteral("/cards.json.unreadable-20260101-120000-2")));
        // The file was moved, not copied, so its old name is free for the next save.
        QVERIFY(!QFile::exists(store.filePath()));
    }

    void appendTrims()
    {
        CardStore store(m_clock, storeDir());
        const QList<Card> full = manyCards(m_clock, CardStore::maximumCards);
        store.setCards(full);
        QSignalSpy changed(&store, &CardStore::cardsChanged);
        const Card newest = makeCard(m_clock, QStringLiteral("newest"));
        store.append(newest);
        // An append to a full list counts as two changes, the new card and the trim, so listeners
        // are called twice.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(store.cards().size(), CardStore::maximumCards);
        QCOMPARE(store.cards().last(), newest);
        // The oldest card, at index 0, made room for the new one.
        QCOMPARE(store.cards().first(), full.at(1));
    }

    // A load never drops cards; the limit is applied at the next append, which may then remove
    // many at once.
    void loadKeepsMoreThanTheLimitUntilAnAppend()
    {
        {
            CardStore writer(m_clock, storeDir());
            writer.setCards(manyCards(m_clock, 2500));
            QVERIFY(writer.save());
        }
        CardStore store(m_clock, storeDir());
        store.load();
        QCOMPARE(store.cards().size(), 2500);
        // 2500 loaded cards and one more make 2501. With a limit of 2000 the first 501 go, indices
        // 0 to 500, so the card at 501 becomes the first. It is read before the append because the
        // indices shift afterwards.
        const QString oldestKept = store.cards().at(501).snippet;
        store.append(makeCard(m_clock, QStringLiteral("x")));
        QCOMPARE(store.cards().size(), CardStore::maximumCards);
        QCOMPARE(store.cards().first().snippet, oldestKept);
    }

    void turnEdits()
    {
        CardStore store(m_clock, storeDir());
        Card card = makeCard(m_clock, QStringLiteral("s"), 2);
        store.append(card);
        const QUuid c = card.id;
        // The second turn is edited, so an edit that took the first turn without looking at the id
        // would be noticed.
        const QUuid t = card.turns.at(1).id;

        std::optional<Turn> turn = store.appendAnswerText(c, t, QStringLiteral("Hello"));
        // The first piece of text moves a waiting turn to streaming.
        QCOMPARE(turn->state, TurnState(TurnState::Streaming));
        turn = store.appendAnswerText(c, t, QStringLiteral(" world.\n\n  "));
        QCOMPARE(turn->answer, QStringLiteral("Hello world.\n\n  "));
        QCOMPARE(store.trimAnswer(c, t)->answer, QStringLiteral("Hello world."));
        QCOMPARE(store.setModel(c, t, QStringLiteral("m1"))->model, QStringLiteral("m1"));
        QCOMPARE(store.markTruncated(c, t)->error, QStringLiteral("The answer was cut short at the length limit."));
        // A reset empties the answer and returns the turn to waiting, but keeps the error. The
        // setAnswer call after it passes no error and still finds the message from markTruncated.
        turn = store.resetAnswer(c, t);
        QCOMPARE(turn->answer, QString());
        QCOMPARE(turn->state, TurnState(TurnState::Waiting));
        QCOMPARE(store.setAnswer(c, t, QStringLiteral("A"))->error,
                 QStringLiteral("The answer was cut short at the length limit."));
        QCOMPARE(store.setAnswer(c, t, QStringLiteral("A"), QStringLiteral("E"))->error, QStringLiteral("E"));
        // The base text replaces the present answer, here "A", and the new paragraph follows after
        // a blank line.
        QCOMPARE(store.appendParagraph(c, t, QStringLiteral("Base"), QStringLiteral("More"))->answer,
                 QStringLiteral("Base\n\nMore"));

        // Moves the clock away from the turn's start, so a finish time copied from the start would
        // not match.
        m_clock.advance(2500);
        // Finishing without a message keeps the earlier error "E"; the second call passes one and
        // replaces it. A turn that has already ended can be finished again.
        turn = store.finishTurn(c, t, TurnState::Done);
        QCOMPARE(turn->error, QStringLiteral("E"));
        QCOMPARE(turn->finishedAt, StrictJson::toReferenceSeconds(m_clock.now()));
        turn = store.finishTurn(c, t, TurnState::Failed, QStringLiteral("Bad"));
        QCOMPARE(turn->error, QStringLiteral("Bad"));
        // The store holds what the edits returned; the other turn is untouched.
        QCOMPARE(store.card(c)->turns.at(1), *turn);
        QCOMPARE(store.card(c)->turns.at(0), card.turns.at(0));
    }

    void unknownIdsChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("unknownCard"); // else: known card, unknown turn
        // Nine operations, each with an unknown card and an unknown turn, give 18 rows. A new edit
        // operation needs its name here and a branch in the test, as an unmatched name falls
        // through to updateTurn.
        for (const char *op : {"finishTurn", "appendAnswerText", "resetAnswer", "setModel", "markTruncated",
                               "trimAnswer", "setAnswer", "appendParagraph", "updateTurn"}) {
            QTest::addRow("%s, unknown card", op) << QString::fromLatin1(op) << true;
            QTest::addRow("%s, unknown turn", op) << QString::fromLatin1(op) << false;
        }
    }
    void unknownIdsChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(bool, unknownCard);
        CardStore store(m_clock, storeDir());
        const Card card = makeCard(m_clock, QStringLiteral("s"));
        // Unlike append, setCards leaves no save due, so a save due at the end could come only
        // from the edit under test.
        store.setCards({card});
        const QUuid c = unknownCard ? QUuid::createUuid() : card.id;
        // With an unknown card the turn's id is a real one. An edit that searched by turn alone
        // would find it and fail here.
        const QUuid t = unknownCard ? card.turns.at(0).id : QUuid::createUuid();
        QSignalSpy changed(&store, &CardStore::cardsChanged);
        std::optional<Turn> result;
        if (operation == "finishTurn")
            result = store.finishTurn(c, t, TurnState::Done, QStringLiteral("e"));
        else if (operation == "appendAnswerText")
            result = store.appendAnswerText(c, t, QStringLiteral("x"));
        else if (operation == "resetAnswer")
            result = store.resetAnswer(c, t);
        else if (operation == "setModel")
            result = store.setModel(c, t, QStringLiteral("m"));
        else if (operation == "markTruncated")
            result = store.markTruncated(c, t);
        else if (operation == "trimAnswer")
            result = store.trimAnswer(c, t);
        else if (operation == "setAnswer")
            result = store.setAnswer(c, t, QStringLiteral("a"));
        else if (operation == "appendParagraph")
            result = store.appendParagraph(c, t, QStringLiteral("a"), QStringLiteral("b"));
        else
            result = store.updateTurn(c, t, [](Turn &turn) { turn.answer = QStringLiteral("changed"); });
        QVERIFY(!result);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(store.cards(), QList<Card>{card});
        QVERIFY(!store.saveDueAtMs());
    }

    void removeKeepsOrderAndAlwaysSaves()
    {
        CardStore store(m_clock, storeDir());
        const QList<Card> cards = manyCards(m_clock, 4);
        store.setCards(cards);
        QSignalSpy changed(&store, &CardStore::cardsChanged);
        // An unknown id removes nothing, yet the signal is sent and a save becomes due.
        store.remove({QUuid::createUuid()});
        QCOMPARE(store.cards(), cards);
        QCOMPARE(changed.count(), 1);
        QVERIFY(store.saveDueAtMs());
        // The ids are given in reverse order; the remaining cards keep the order of the list.
        store.remove({cards.at(2).id, cards.at(0).id});
        QCOMPARE(store.cards(), (QList<Card>{cards.at(1), cards.at(3)}));
    }

    // Change times (ms on the monotonic clock) and when the one save is due.
    void debounce_data()
    {
        QTest::addColumn<QList<int>>("changes");
        QTest::addColumn<int>("due");
        // The save is due 1000 ms after the latest change, but no later than 5000 ms after the
        // oldest unsaved one. Changes at 0, 300 and 600 give 1600. In the capped rows the last
        // changes, at 4500 and 4800, would give 5500 and 5800, so the cap of 5000 applies.
        QTest::newRow("one change") << QList<int>{0} << 1000;
        QTest::newRow("three changes 0.3 s apart") << QList<int>{0, 300, 600} << 1600;
        QTest::newRow("a stream capped at 5 s") << QList<int>{0, 900, 1800, 2700, 3600, 4500} << 5000;
        QTest::newRow("cap counts from the oldest unsaved change")
            << QList<int>{0, 800, 1600, 2400, 3200, 4000, 4800} << 5000;
    }
    void debounce()
    {
        QFETCH(QList<int>, changes);
        QFETCH(int, due);
        CardStore store(m_clock, storeDir());
        Card card = makeCard(m_clock, QStringLiteral("s"));
        store.append(card);
        // The clock may have been advanced by earlier tests, so times are counted from here. The
        // append just above falls on the same moment and is the oldest unsaved change.
        const qint64 start = m_clock.monotonicMs();
        QSignalSpy saved(&store, &CardStore::saved);
        for (int at : changes) {
            // Advances by the difference, since the row gives times from the start and not steps.
            m_clock.advance(start + at - m_clock.monotonicMs());
            store.appendAnswerText(card.id, card.turns.at(0).id, QStringLiteral("x"));
        }
        QCOMPARE(*store.saveDueAtMs(), start + due);
        // One millisecond early nothing may start; one millisecond later the save must.
        m_clock.advance(start + due - 1 - m_clock.monotonicMs());
        store.saveIfDue();
        QCOMPARE(saved.count(), 0);
        m_clock.advance(1);
        store.saveIfDue();
        // The due time is cleared as soon as the save is handed over, before the write has
        // finished. The signal follows later through the event loop.
        QVERIFY(!store.saveDueAtMs());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        // A second call with nothing due must not write again. Waiting for the worker and then
        // running the event loop delivers a signal that might still be queued, so the count is
        // final.
        store.saveIfDue();
        store.saver().waitForIdle();
        QCoreApplication::processEvents();
        QCOMPARE(saved.count(), 1);
        // The next change starts a fresh window.
        store.appendAnswerText(card.id, card.turns.at(0).id, QStringLiteral("y"));
        QCOMPARE(*store.saveDueAtMs(), m_clock.monotonicMs() + 1000);
    }

    void timerRunsTheSave()
    {
        // The system clock is used because the store's own timer has to fire here, with no call to
        // saveIfDue. The save is due after one second, and the wait allows three.
        CardStore store(Clock::system(), storeDir());
        QSignalSpy saved(&store, &CardStore::saved);
        store.append(makeCard(Clock::system(), QStringLiteral("s")));
        QVERIFY(saved.wait(3000));
        QCOMPARE(saved.count(), 1);
        QVERIFY(QFile::exists(store.filePath()));
    }

    void failedWriteIsLoggedAndRetried_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("save") << false;
        // Failing on the worker thread, logged on the GUI thread.
        QTest::newRow("background") << true;
    }

    // A write that fails is logged, and the next change saves.
    void failedWriteIsLoggedAndRetried()
    {
        QFETCH(bool, background);
        // A plain file where the store folder should be: nothing can be written.
        const QString blocked = m_dir.path() + QStringLiteral("/blocked-") + QString::fromLatin1(QTest::currentDataTag());
        QDir(blocked).removeRecursively();
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        CardStore store(m_clock, blocked + QStringLiteral("/Brindlark"));
        QSignalSpy saved(&store, &CardStore::saved);
        LogCapture log;
        store.append(makeCard(m_clock, QStringLiteral("s")));
        if (background) {
            m_clock.advance(1000);
            store.saveIfDue();
            // A failed write is not tried again by itself: nothing is due until the next change.
            QVERIFY(!store.saveDueAtMs());
            // The failure happens on the worker and is logged from the event loop, so the log has
            // to be polled while events run.
            QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("history not saved")), 10000);
        } else {
            QVERIFY(!store.save());
            QVERIFY(log.contains(QStringLiteral("history not saved")));
            QVERIFY(!store.saveDueAtMs());
        }
        QCOMPARE(log.lines().last().level, Logger::Level::Error);
        QCOMPARE(saved.count(), 0);

        // With the plain file gone, the folder can be created. The save has to do that, as it was
        // impossible when the store was built.
        QVERIFY(QFile::remove(blocked));
        store.append(makeCard(m_clock, QStringLiteral("t")));
        QVERIFY(store.saveDueAtMs());
        m_clock.advance(1000);
        store.saveIfDue();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        CardStore again(m_clock, blocked + QStringLiteral("/Brindlark"));
        again.load();
        // Each save writes the whole list, so the card whose write failed reaches the disk along
        // with the new one.
        QCOMPARE(again.cards().size(), 2);
    }

    // While the worker is still writing, the GUI thread streams a 20 KB answer into a
    // full history and asks for a save after every piece: none of it waits for the
    // disk (a wait would never end, as the worker is held), the snapshots that pile
    // up collapse into one, and that one is the newest.
    void guiThreadNeverWaitsForAWrite()
    {
        CardStore store(m_clock, storeDir());
        store.setCards(fullHistory(m_clock));
        Card streaming = makeCard(m_clock, QStringLiteral("streaming"));
        store.append(streaming);
        QSignalSpy saved(&store, &CardStore::saved);
        HeldWorker worker(store.saver());

        store.startSave();
        // From here on the worker is surely inside the first write and stays there until it gets a
        // permit.
        QVERIFY(worker.waitEntered());
        QString answer;
        for (int piece = 0; piece < 200; ++piece) {
            // "piece 000 " has 10 characters and is padded to 100, so 200 pieces make the 20000
            // characters checked below.
            const QString text = QStringLiteral("piece %1 ").arg(piece, 3, 10, QLatin1Char('0')).leftJustified(100, u'.');
            answer += text;
            QVERIFY(store.appendAnswerText(streaming.id, streaming.turns.at(0).id, text));
            store.startSave();
            QVERIFY(store.isSaving());
        }
        QCOMPARE(answer.size(), 20000);
        // Two hundred more requests have not started a second write while the first is held.
        QCOMPARE(worker.writes.load(), 1);
        QCOMPARE(saved.count(), 0);

        // One permit for the held write and one for the single snapshot left waiting. More
        // snapshots would raise the count of writes above 2 or leave the worker blocked until the
        // wait below times out.
        worker.release.release(2);
        QTRY_VERIFY_WITH_TIMEOUT(!store.isSaving(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
        QCOMPARE(worker.writes.load(), 2);
        CardStore again(m_clock, storeDir());
        again.load();
        QCOMPARE(again.cards().size(), CardStore::maximumCards);
        // The waiting snapshot holds the complete answer. The answer alone is compared, because
        // the streaming turn comes back as stopped.
        QCOMPARE(again.cards().last().turns.at(0).answer, answer);
    }

    // Quitting while a save runs: the quit's own write waits for it and comes last,
    // with the newest state; a snapshot still waiting is never written after it.
    void quitSaveWaitsForTheRunningWrite()
    {
        CardStore store(m_clock, storeDir());
        store.setCards(fullHistory(m_clock));
        HeldWorker worker(store.saver());
        store.startSave();
        QVERIFY(worker.waitEntered());
        // This state is handed over as a snapshot behind the held write; the card added next
        // exists only in the store when save() is called.
        store.append(makeCard(m_clock, QStringLiteral("waiting")));
        store.startSave();
        const Card last = makeCard(m_clock, QStringLiteral("newest"));
        store.append(last);

        std::atomic<bool> saveReturned = false;
        bool returnedWhileHeld = false;
        // save() blocks this thread, so another one has to release the worker.
        std::thread releaser([&] {
            // The quit's write is blocked behind the held one until this lets it go.
            QThread::msleep(100);
            // Read before the permits are given: had save() returned without waiting, the flag
            // would normally be set within the 100 ms.
            returnedWhileHeld = saveReturned.load();
            // More permits than needed, so a stray write would run and be counted instead of
            // blocking the test.
            worker.release.release(10);
        });
        QVERIFY(store.save());
        saveReturned = true;
        // The join also makes it valid to read returnedWhileHeld, which is a plain bool written by
        // the other thread.
        releaser.join();
        QVERIFY(!returnedWhileHeld);
        QVERIFY(!store.isSaving());
        // The hook saw the held write alone: the waiting snapshot was dropped, and the write made
        // by save() itself does not pass through the hook.
        QCOMPARE(worker.writes.load(), 1);
        CardStore again(m_clock, storeDir());
        again.load();
        QCOMPARE(again.cards().size(), CardStore::maximumCards);
        QCOMPARE(again.cards().last().id, last.id);
    }

    // One date that JSON cannot hold makes the whole save fail before the file is touched. The
    // history written earlier, with its one good card, stays readable.
    void unwritableDateSkipsTheSave()
    {
        CardStore store(m_clock, storeDir());
        store.append(makeCard(m_clock, QStringLiteral("good")));
        QVERIFY(store.save());
        Card bad = makeCard(m_clock, QStringLiteral("bad"));
        bad.turns[0].finishedAt = std::numeric_limits<double>::quiet_NaN();
        store.append(bad);
        LogCapture log;
        QVERIFY(!store.save());
        CardStore again(m_clock, storeDir());
        again.load();
        QCOMPARE(again.cards().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCardStore)
#include "tst_cardstore.moc"
