#include "engines/ErrorBodyReader.h"

#include <QtTest>

using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptText)

class TestErrorBodyReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsOneBytePastTheLimit_data()
    {
        QTest::addColumn<qsizetype>("bodySize");
        QTest::addColumn<qsizetype>("chunkSize");
        QTest::addColumn<qsizetype>("kept");
        QTest::addColumn<bool>("full");

        QTest::newRow("small") << qsizetype(100) << qsizetype(7) << qsizetype(100) << false;
        QTest::newRow("exactly the limit") << qsizetype(65536) << qsizetype(4096) << qsizetype(65536) << false;
        QTest::newRow("one past") << qsizetype(65537) << qsizetype(4096) << qsizetype(65537) << true;
        QTest::newRow("200 KB in big chunks") << qsizetype(200 * 1024) << qsizetype(50000) << qsizetype(65537) << true;
        QTest::newRow("200 KB at once") << qsizetype(200 * 1024) << qsizetype(200 * 1024) << qsizetype(65537) << true;
    }

    void keepsOneBytePastTheLimit()
    {
        QFETCH(qsizetype, bodySize);
        QFETCH(qsizetype, chunkSize);
        QFETCH(qsizetype, kept);
        QFETCH(bool, full);
        const QByteArray body(bodySize, 'x');
        ErrorBodyReader reader;
        for (qsizetype at = 0; at < body.size() && !reader.isFull(); at += chunkSize)
            reader.add(QByteArrayView(body).sliced(at, qMin(chunkSize, body.size() - at)));
        QCOMPARE(reader.body().size(), kept);
        QCOMPARE(reader.isFull(), full);
        QCOMPARE(reader.wanted(), 65537 - kept);
        reader.add("more");
        QCOMPARE(reader.body().size(), qMin<qsizetype>(kept + 4, 65537));
    }

    void serviceError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<OptText>("type");
        QTest::addColumn<OptText>("message");

        const OptText none;
        QTest::newRow("service shape")
            << QByteArray(R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})")
            << OptText("authentication_error") << OptText("invalid x-api-key");
        QTest::newRow("type only") << QByteArray(R"({"error":{"type":"rate_limit_error"}})")
                                   << OptText("rate_limit_error") << none;
        QTest::newRow("members of other types") << QByteArray(R"({"error":{"type":7,"message":["a"]}})") << none << none;
        QTest::newRow("error is text") << QByteArray(R"({"error":"bad"})") << none << none;
        QTest::newRow("array") << QByteArray(R"([{"error":{"type":"x"}}])") << none << none;
        QTest::newRow("html") << QByteArray("<html><body>Bad gateway</body></html>") << none << none;
        QTest::newRow("empty") << QByteArray() << none << none;
        QTest::newRow("cut json") << QByteArray("{\"error\":{\"type\":\"api_error\",\"message\":\"over") << none << none;
    }

    void serviceError()
    {
        QFETCH(QByteArray, body);
        QFETCH(OptText, type);
        QFETCH(OptText, message);
        ErrorBodyReader reader;
        reader.add(body);
        const ErrorBodyReader::ServiceError error = reader.serviceError();
        QCOMPARE(error.type, type);
        QCOMPARE(error.message, message);
    }

    void bodyCutAtTheLimitIsNoLongerJson()
    {
        const QByteArray body = QByteArray("{\"error\":{\"type\":\"api_error\",\"message\":\"big\"},\"pad\":\"") + QByteArray(200 * 1024, 'p') + "\"}";
        ErrorBodyReader reader;
        reader.add(body);
        QVERIFY(reader.isFull());
        QCOMPARE(reader.serviceError(), ErrorBodyReader::ServiceError{});
    }
};

QTEST_GUILESS_MAIN(TestErrorBodyReader)
#include "tst_errorbodyreader.moc"
