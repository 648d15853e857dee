// The Avahi advertiser without a system bus (the test's bus address leads
// nowhere), and the cut of names too long for DNS-SD.
#include "LogCapture.h"

#include "platform/AvahiAdvertiser.h"

#include <QTest>

class TestAvahiAdvertiser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutName_data();
    void cutName();
    void noSystemBusSaysSoOncePerAdvertise();
};

void TestAvahiAdvertiser::cutName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("announced");

    const QString e(QChar(0x00E9));           // 2 bytes in UTF-8
    const QString snowman(QChar(0x2603));     // 3 bytes
    // Above U+FFFF a character no longer fits one QChar, so this one is built from its UTF-8
    // bytes.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, a surrogate pair
    QTest::newRow("short") << QStringLiteral("Desk") << QStringLiteral("Desk");
    QTest::newRow("63 bytes") << QString(63, u'a') << QString(63, u'a');
    QTest::newRow("64 bytes") << QString(64, u'a') << QString(63, u'a');
    // 32 characters make 64 bytes, one over the 63 that fit. Half a character may not stay, so 31
    // remain, or 62 bytes.
    QTest::newRow("two-byte characters") << e.repeated(32) << e.repeated(31);
    QTest::newRow("three-byte character across the cut") << QString(62, u'a') + snowman << QString(62, u'a');
    // 61 + 4 + 1 bytes: a plain cut at 63 would keep two of the emoji's four bytes. The whole
    // emoji goes, and the "b" behind it may not move up into the gap.
    QTest::newRow("four-byte character across the cut") << QString(61, u'a') + emoji + u'b' << QString(61, u'a');
    QTest::newRow("four-byte character just fits") << QString(59, u'a') + emoji + u'b' << QString(59, u'a') + emoji;
}

void TestAvahiAdvertiser::cutName()
{
    QFETCH(QString, name);
    QFETCH(QString, announced);
    const QString cut = AvahiAdvertiser::cutName(name);
    QCOMPARE(cut, announced);
    // The limit counts UTF-8 bytes, not QChars: 31 two-byte characters have a QString size of 31
    // but take 62 bytes.
    QVERIFY(cut.toUtf8().size() <= AvahiAdvertiser::maximumNameBytes);
}

void TestAvahiAdvertiser::noSystemBusSaysSoOncePerAdvertise()
{
    LogCapture log;
    AvahiAdvertiser advertiser;
    advertiser.advertise(QStringLiteral("Desk"), QStringLiteral("_brindlark._tcp"), 47611);
    advertiser.withdraw();
    advertiser.withdraw();
    // Lets the event loop run, so that a message repeated late would be in the log before the
    // count.
    QTest::qWait(50);
    QCOMPARE(log.texts().filter(QStringLiteral("link is not advertised on the local network: ")).size(), 1);
    advertiser.advertise(QStringLiteral("Desk"), QStringLiteral("_brindlark._tcp"), 47612);
    // The log is not cleared in between, so the second advertise brings the total to 2.
    QCOMPARE(log.texts().filter(QStringLiteral("link is not advertised on the local network: ")).size(), 2);
    QCOMPARE(log.lines().first().category, QStringLiteral("link"));
}

QTEST_GUILESS_MAIN(TestAvahiAdvertiser)
#include "tst_avahiadvertiser.moc"
