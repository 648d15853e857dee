/*
 * Drives SseLineReader with byte chunks and checks the lines its callback receives. `feed` hands
 * on lines whose end has been found, `finish` hands on an unended last one after the final chunk,
 * and a callback that returns false stops the reading. The tests cover line ends cut across
 * chunks, early stopping, the bytes held between calls, and the length limit beyond which the
 * reader refuses all further input.
 */
#include "engines/SseLineReader.h"

#include <QtTest>

namespace {

// Feeds the pieces and returns every line, the unfinished last one included.
QList<QByteArray> linesOf(const QList<QByteArray> &pieces)
{
    SseLineReader reader;
    QList<QByteArray> lines;
    // A QByteArrayView does not own its bytes, so each line is copied to outlive the callback.
    // Returning true asks for the next line.
    auto collect = [&](QByteArrayView line) {
        lines.append(line.toByteArray());
        return true;
    };
    for (const QByteArray &piece : pieces)
        reader.feed(piece, collect);
    reader.finish(collect);
    return lines;
}

} // namespace

class TestSseLineReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsAtEveryCut_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("lines");

        using L = QList<QByteArray>;
        QTest::newRow("line feeds") << QByteArray("a\nbb\n\nccc\n") << L{"a", "bb", "", "ccc"};
        QTest::newRow("carriage returns") << QByteArray("a\rbb\r\rccc\r") << L{"a", "bb", "", "ccc"};
        QTest::newRow("pairs") << QByteArray("a\r\nbb\r\n\r\nccc\r\n") << L{"a", "bb", "", "ccc"};
        // Read from the left, the ends are CRLF, CR, LF, CRLF, LF, LF: six ends, so six lines,
        // three of them blank.
        QTest::newRow("mixed ends") << QByteArray("a\r\n\rb\n\r\nc\n\n") << L{"a", "", "b", "", "c", ""};
        QTest::newRow("line feed then carriage return is two ends") << QByteArray("a\n\rb") << L{"a", "", "b"};
        QTest::newRow("last line without end") << QByteArray("data: 1\ndata: 2") << L{"data: 1", "data: 2"};
        QTest::newRow("only an unfinished line") << QByteArray("data") << L{"data"};
        QTest::newRow("empty") << QByteArray() << L{};
        QTest::newRow("blank lines") << QByteArray("\n\r\n\r") << L{"", "", ""};
        QTest::newRow("utf-8 kept whole") << QByteArray("é→日本🌿\r\nx") << L{"é→日本🌿", "x"};
    }

    // Every cut into two and three pieces gives the same lines as the whole input.
    void splitsAtEveryCut()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(linesOf({input}), lines);
        // Both loops include their end values, so empty first, middle and last pieces occur too.
        // In the "pairs" row a cut at 2 puts the carriage return in one piece and its line feed in
        // the next, which must still count as one line end.
        for (qsizetype i = 0; i <= input.size(); ++i) {
            QCOMPARE(linesOf({input.left(i), input.mid(i)}), lines);
            for (qsizetype j = i; j <= input.size(); ++j)
                QCOMPARE(linesOf({input.left(i), input.mid(i, j - i), input.mid(j)}), lines);
        }
        // One byte per piece is the finest cut. For the empty input this list has no pieces, so
        // `finish` runs alone and must hand on nothing.
        QList<QByteArray> bytes;
        for (char c : input)
            bytes.append(QByteArray(1, c));
        QCOMPARE(linesOf(bytes), lines);
    }

    void emptyChunkKeepsPendingCarriageReturn()
    {
        // The empty chunk must not make the reader forget the carriage return before it; otherwise
        // the line feed would end a second, blank line and give "a", "", "b".
        QCOMPARE(linesOf({"a\r", "", "\nb"}), (QList<QByteArray>{"a", "b"}));
    }

    void stopsWhenAsked()
    {
        SseLineReader reader;
        QList<QByteArray> lines;
        const bool goOn = reader.feed("one\ntwo\nthree\n", [&](QByteArrayView line) {
            lines.append(line.toByteArray());
            // The size is 1 after "one", which continues, and 2 after "two", which stops. `feed`
            // passes that false on to its caller, and "three" is not delivered.
            return lines.size() < 2;
        });
        QVERIFY(!goOn);
        QCOMPARE(lines, (QList<QByteArray>{"one", "two"}));
    }

    void holdsOnlyTheUnfinishedLine()
    {
        SseLineReader reader;
        int count = 0;
        // Each chunk ends two lines, the data line and a blank one, and leaves "da" over. That
        // rest becomes the start of the next chunk's first line, so the count is 2000 while 2
        // bytes stay pending, however many chunks have gone through.
        for (int i = 0; i < 1000; ++i)
            reader.feed("data: {\"type\":\"ping\"}\n\nda", [&](QByteArrayView) { return ++count > 0; });
        QCOMPARE(reader.pendingSize(), 2);
        QCOMPARE(count, 2 + 999 * 2);
    }

    // A line is held up to the limit and refused beyond it, whether it arrives in
    // pieces or in one chunk, ended or not: nothing of it is handed on, and the
    // reader never holds more than the limit.
    void boundsALine_data()
    {
        QTest::addColumn<qsizetype>("lineBytes");
        QTest::addColumn<qsizetype>("chunkBytes");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("accepted");

        // The accepted rows follow the reader's own limit, but the 9 MiB rows are fixed sizes:
        // they expect a refusal only as long as the limit stays below 9 MiB.
        const qsizetype limit = SseLineReader::maximumLineBytes;
        const qsizetype mib = 1024 * 1024;
        QTest::newRow("8 MiB in 64 KiB pieces") << limit << qsizetype(64 * 1024) << true << true;
        QTest::newRow("8 MiB at once") << limit << limit + 1 << true << true;
        QTest::newRow("8 MiB unended, handed on at the end") << limit << qsizetype(64 * 1024) << false << true;
        QTest::newRow("one byte more, in pieces") << limit + 1 << qsizetype(64 * 1024) << true << false;
        QTest::newRow("9 MiB in 64 KiB pieces") << 9 * mib << qsizetype(64 * 1024) << true << false;
        QTest::newRow("9 MiB at once, ended") << 9 * mib << 9 * mib + 1 << true << false;
        QTest::newRow("9 MiB never ended") << 9 * mib << qsizetype(1000 * 1000) << false << false;
    }
    void boundsALine()
    {
        QFETCH(qsizetype, lineBytes);
        QFETCH(qsizetype, chunkBytes);
        QFETCH(bool, ended);
        QFETCH(bool, accepted);

        // The short lines around the long one are 7 bytes each without their line feed, which is
        // where the 7s in the expected sizes come from.
        const QByteArray input = "data: 1\n" + QByteArray(lineBytes, 'x') + (ended ? "\ndata: 2\n" : "");
        SseLineReader reader;
        QList<qsizetype> lines;
        auto collect = [&](QByteArrayView line) {
            lines.append(line.size());
            return true;
        };
        bool goOn = true;
        qsizetype mostHeld = 0;
        // The loop ends at the first refusal, and std::min shortens the last chunk so the view
        // does not run past the input.
        for (qsizetype at = 0; at < input.size() && goOn; at += chunkBytes) {
            goOn = reader.feed(QByteArrayView(input.constData() + at, std::min(chunkBytes, input.size() - at)), collect);
            mostHeld = std::max(mostHeld, reader.pendingSize());
        }
        // `finish` matters for the unended 8 MiB row, whose long line is handed on here and not by
        // `feed`.
        if (goOn)
            goOn = reader.finish(collect);
        QVERIFY(mostHeld <= SseLineReader::maximumLineBytes);
        QCOMPARE(goOn, accepted);
        QCOMPARE(reader.lineTooLong(), !accepted);
        if (accepted) {
            QCOMPARE(lines, ended ? (QList<qsizetype>{7, lineBytes, 7}) : (QList<qsizetype>{7, lineBytes}));
        } else {
            // The line before the oversized one was already delivered and stays so. The refused
            // bytes are dropped, not kept pending.
            QCOMPARE(lines, QList<qsizetype>{7});
            QCOMPARE(reader.pendingSize(), 0);
            // Once refused, the stream stays refused.
            QVERIFY(!reader.feed("data: 3\n", collect));
            QVERIFY(!reader.finish(collect));
            QCOMPARE(lines.size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestSseLineReader)
#include "tst_sselinereader.moc"
