#include "engines/SseLineReader.h"

#include <QtTest>

namespace {

// Feeds the pieces and returns every line, the unfinished last one included.
QList<QByteArray> linesOf(const QList<QByteArray> &pieces)
{
    SseLineReader reader;
    QList<QByteArray> lines;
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
        for (qsizetype i = 0; i <= input.size(); ++i) {
            QCOMPARE(linesOf({input.left(i), input.mid(i)}), lines);
            for (qsizetype j = i; j <= input.size(); ++j)
                QCOMPARE(linesOf({input.left(i), input.mid(i, j - i), input.mid(j)}), lines);
        }
        QList<QByteArray> bytes;
        for (char c : input)
            bytes.append(QByteArray(1, c));
        QCOMPARE(linesOf(bytes), lines);
    }

    void emptyChunkKeepsPendingCarriageReturn()
    {
        QCOMPARE(linesOf({"a\r", "", "\nb"}), (QList<QByteArray>{"a", "b"}));
    }

    void stopsWhenAsked()
    {
        SseLineReader reader;
        QList<QByteArray> lines;
        const bool goOn = reader.feed("one\ntwo\nthree\n", [&](QByteArrayView line) {
            lines.append(line.toByteArray());
            return lines.size() < 2;
        });
        QVERIFY(!goOn);
        QCOMPARE(lines, (QList<QByteArray>{"one", "two"}));
    }

    void holdsOnlyTheUnfinishedLine()
    {
        SseLineReader reader;
        int count = 0;
        for (int i = 0; i < 1000; ++i)
            reader.feed("data: {\"type\":\"ping\"}\n\nda", [&](QByteArrayView) { return ++count > 0; });
        QCOMPARE(reader.pendingSize(), 2);
        QCOMPARE(count, 2 + 999 * 2);
    }
};

QTEST_GUILESS_MAIN(TestSseLineReader)
#include "tst_sselinereader.moc"
