#include "LinkFixture.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <sys/resource.h>

namespace {

bool tlsLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("libssl.so") || text.contains("libcrypto.so");
}

} // namespace

// The link before and at its first connection, in a process that has not loaded
// the TLS library yet: each case needs that, so nothing here links before it must.
class TestLinkFirstKnock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listeningLeavesTlsUnloaded();
    void firstKnockShortOfDescriptors();
};

void TestLinkFirstKnock::listeningLeavesTlsUnloaded()
{
    LinkFixture link;
    QVERIFY(link.server.port() != 0);
    QCOMPARE(link.advertiser.calls.size(), 1);
    QVERIFY(!tlsLibraryMapped());

    // A restart with a new code before anyone knocked is still just a port.
    link.server.stop();
    link.server.setCode(QStringLiteral("ZZZZZZZZZZZZZZZZZZZZ"));
    link.server.start(std::nullopt);
    QVERIFY(link.server.port() != 0);
    QVERIFY(!tlsLibraryMapped());
}

// The library is loaded once per process and a load that fails is never tried
// again: the first knock, arriving with no descriptor to spare, must not spend it.
void TestLinkFirstKnock::firstKnockShortOfDescriptors()
{
    LogCapture log;
    LinkServer::Options options = LinkFixture::loopback();
    options.handshakeTimeout = std::chrono::milliseconds(1000);
    LinkFixture link(options);
    // A silent opener: taken once the listener is up, and let go when its time is out.
    QTcpSocket knock;
    knock.connectToHost(QHostAddress::LocalHost, link.server.port());
    QVERIFY(knock.waitForConnected(20000));

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
    // The listing counts the descriptor it reads with: one to spare.
    const auto open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    rlimit tight = saved;
    tight.rlim_cur = open;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &tight) == 0);
    const bool refused = QTest::qWaitFor([&] { return log.contains(QStringLiteral("link could not accept")); }, 20000);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &saved) == 0);
    QVERIFY(refused);

    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
    QVERIFY(LinkFixture::pingAnswered(*companion));
    QTRY_COMPARE_WITH_TIMEOUT(knock.state(), QAbstractSocket::UnconnectedState, 30000);
    QCOMPARE(link.server.port(), link.advertiser.calls.last().port);
}

QTEST_GUILESS_MAIN(TestLinkFirstKnock)
#include "tst_linkfirstknock.moc"
