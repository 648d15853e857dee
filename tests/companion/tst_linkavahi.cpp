// The link announced on the local network through a real avahi-daemon, and a
// companion that vanishes from the network, inside a network namespace of the
// test's own (desktop-session.sh --needs netns,sysbus,avahi): nothing leaves
// the machine.
#include "LinkFixture.h"
#include "LogCapture.h"

#include "companion/LinkServer.h"
#include "platform/AvahiAdvertiser.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

// Equality covers name and port together, so a search for one does not match the right name on an
// old port.
struct Announced
{
    QString name;
    quint16 port = 0;
    friend bool operator==(const Announced &, const Announced &) = default;
};

// avahi-browse -p writes "\." for a dot, "\\" for a backslash and "\DDD" (decimal)
// for other bytes, such as the space.
QString unescape(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash. "\032" becomes byte 32, a space; the loop's
        // own step then passes the fourth character.
        if (field[i] == '\\' && i + 3 < field.size() + 0 && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += char(field.mid(i + 1, 3).toInt());
            i += 3;
        } else if (field[i] == '\\' && i + 1 < field.size()) {
            out += field[++i];
        } else {
            out += field[i];
        }
    }
    // Decoded only once all bytes are together, since a character can span several escapes:
    // "\195\169" is one é.
    return QString::fromUtf8(out);
}

QList<Announced> browse()
{
    QProcess avahi;
    // The options make avahi-browse resolve each service, exit once it has listed what is there,
    // and print fields separated by semicolons.
    avahi.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rtp"), QStringLiteral("_brindlark._tcp")});
    if (!avahi.waitForFinished(15000)) {
        avahi.kill();
        avahi.waitForFinished();
        return {};
    }
    QList<Announced> found;
    for (const QByteArray &line : avahi.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        // Lines starting with "=" are resolved services, the only ones with a port; field 3 is the
        // name and field 8 the port. A service can appear once per interface and protocol, so the
        // list may hold duplicates.
        if (fields.size() >= 9 && fields[0] == "=")
            found.append({unescape(fields[3]), quint16(fields[8].toUInt())});
    }
    return found;
}

// With `present` false it waits until the service is gone. Each poll is a complete blocking
// browse, so the wait can overrun its 30 seconds by the length of the last one.
bool announcedSoon(const Announced &wanted, bool present = true)
{
    return QTest::qWaitFor([&] { return browse().contains(wanted) == present; }, 30000);
}

// Blocks until the program ends. A program that cannot be started or crashes gives a negative
// number, so comparing with 0 catches those cases too.
int run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments);
}

const QString computer = QStringLiteral("Test Computer");

} // namespace

class TestLinkAvahi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void announcedAndWithdrawn();
    void fallbackPortIsAnnounced();
    void nameTakenTakesAnother();
    void longNameIsCut();
    void vanishedCompanion_data();
    void vanishedCompanion();
    void daemonGoneAndBack();

private:
    bool restartDaemon();
    // Shared by the tests, which mostly use the same name and port, so each one stops its server
    // to withdraw the service before the next begins.
    AvahiAdvertiser m_avahi;
    QProcess m_daemon; // the daemon once this test has started it again
};

void TestLinkAvahi::initTestCase()
{
    // restartDaemon() passes this variable to avahi-daemon as its configuration file.
    QVERIFY2(qEnvironmentVariableIsSet("BRINDLARK_AVAHI_CONFIG"), "run through desktop-session.sh --needs avahi");
}

void TestLinkAvahi::cleanupTestCase()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

void TestLinkAvahi::announcedAndWithdrawn()
{
    LinkServer server(&m_avahi);
    server.setCode(LinkFixture::code);
    server.setServiceName(computer);
    server.start(quint16(47611));
    QCOMPARE(server.port(), quint16(47611));
    QVERIFY(announcedSoon({computer, 47611}));
    server.stop();
    QVERIFY(announcedSoon({computer, 47611}, false));
}

void TestLinkAvahi::fallbackPortIsAnnounced()
{
    QTcpServer holder;
    // Takes the wanted port on all IPv4 and IPv6 addresses, so the server has to settle for
    // another.
    QVERIFY(holder.listen(QHostAddress::Any, 47611));
    LinkServer server(&m_avahi);
    server.setCode(LinkFixture::code);
    server.setServiceName(computer);
    server.start(quint16(47611));
    QVERIFY(server.port() != 0 && server.port() != 47611);
    // The announcement must carry the port in use, not the one asked for, or companions would
    // connect to `holder`.
    QVERIFY(announcedSoon({computer, server.port()}));
    server.stop();
}

void TestLinkAvahi::nameTakenTakesAnother()
{
    QProcess other;
    other.start(QStringLiteral("avahi-publish"), {QStringLiteral("-s"), computer, QStringLiteral("_brindlark._tcp"),
                                                 QStringLiteral("9")});
    // Waits until the other publisher holds the name; otherwise the server could claim it first
    // and there would be no conflict.
    QVERIFY(announcedSoon({computer, 9}));
    LogCapture log;
    LinkServer server(&m_avahi);
    server.setCode(LinkFixture::code);
    server.setServiceName(computer);
    server.start(quint16(47611));
    // Avahi's next choice for a taken name is the same name with " #2" added.
    QVERIFY(announcedSoon({computer + QStringLiteral(" #2"), server.port()}));
    QVERIFY(log.contains(QStringLiteral("link name is taken on the local network")));
    server.stop();
    other.terminate();
    other.waitForFinished();
}

void TestLinkAvahi::longNameIsCut()
{
    // 32 two-byte characters: 64 bytes, one over; the cut may not split a character.
    const QString name(32, QChar(0x00E9));
    LinkServer server(&m_avahi);
    server.setCode(LinkFixture::code);
    server.setServiceName(name);
    server.start(quint16(47611));
    QVERIFY(announcedSoon({QString(31, QChar(0x00E9)), server.port()}));
    server.stop();
}

void TestLinkAvahi::vanishedCompanion_data()
{
    QTest::addColumn<bool>("streaming");
    QTest::newRow("idle") << false;
    QTest::newRow("while deltas flow") << true;
}

// A phone that leaves the network without closing: a client in a second
// namespace over a veth pair whose address is then taken away.
void TestLinkAvahi::vanishedCompanion()
{
    QFETCH(bool, streaming);
    const QString ns = QStringLiteral("brindlark-peer");
    const auto inPeer = [&](QStringList arguments) {
        return run(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns} + arguments);
    };
    // A run that was broken off can leave the namespace behind, and adding one under an existing
    // name fails.
    if (QFile::exists(QStringLiteral("/run/netns/") + ns))
        run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns});
    QCOMPARE(run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), ns}), 0);
    // The far end of the pair is created inside the peer namespace, so it never has to be moved
    // there.
    QCOMPARE(run(QStringLiteral("ip"), QStringLiteral("link add veth-host type veth peer name veth-peer netns %1").arg(ns).split(' ')), 0);
    QCOMPARE(run(QStringLiteral("ip"), QStringLiteral("addr add 192.0.2.1/24 dev veth-host").split(' ')), 0);
    QCOMPARE(run(QStringLiteral("ip"), QStringLiteral("link set veth-host up").split(' ')), 0);
    // Both addresses lie in the same /24, so the two ends reach each other without a route being
    // added.
    QCOMPARE(inPeer(QStringLiteral("ip addr add 192.0.2.2/24 dev veth-peer").split(' ')), 0);
    QCOMPARE(inPeer(QStringLiteral("ip link set veth-peer up").split(' ')), 0);
    // Declared before the server and the phone, so it runs after both are gone. Deleting the
    // namespace may already take the veth pair with it, so the results are not checked.
    const auto cleanUp = qScopeGuard([&] {
        run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns});
        run(QStringLiteral("ip"), QStringLiteral("link del veth-host").split(' '));
    });

    LogCapture log;
    // No advertiser is needed, since the phone is given the address directly.
    LinkServer server(nullptr);
    server.setCode(LinkFixture::code);
    server.start(quint16(47611));
    QProcess phone;
    // The client must be a process of its own to run in the other namespace; a PskClient here
    // would open its socket in the test's. s_client wants the key in hex, and -quiet also keeps it
    // from treating input as commands or leaving at end of input.
    phone.start(QStringLiteral("ip"),
                {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("openssl"), QStringLiteral("s_client"),
                 QStringLiteral("-connect"), QStringLiteral("192.0.2.1:%1").arg(server.port()), QStringLiteral("-tls1_2"),
                 QStringLiteral("-psk"), QString::fromLatin1(PskClient::keyFor(LinkFixture::code).toHex()),
                 QStringLiteral("-psk_identity"), QStringLiteral("brindlark"), QStringLiteral("-quiet")});
    QVERIFY(phone.waitForStarted());
    // s_client passes its standard input on through TLS, so the frame can be written before the
    // handshake is done.
    phone.write(PskClient::frame(R"({"hello":{"_0":{"name":"Phone","version":1}}})"));
    QTRY_COMPARE_WITH_TIMEOUT(server.peers().size(), qsizetype(1), 20000);
    const auto stopPhone = qScopeGuard([&] {
        phone.kill();
        phone.waitForFinished();
    });

    // The phone leaves: nothing it was sent is answered any more, not even with a reset.
    QCOMPARE(inPeer(QStringLiteral("ip addr del 192.0.2.2/24 dev veth-peer").split(' ')), 0);
    QElapsedTimer gone;
    gone.start();
    QTimer deltas;
    const MacMessage delta = MacMessage::Delta{QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("more text")};
    connect(&deltas, &QTimer::timeout, &server, [&] { server.broadcast(delta); });
    // With deltas going out, TCP has unacknowledged data to retransmit; on an idle link it has
    // none. The drop has to fall in the same time window either way.
    if (streaming)
        deltas.start(40);
    // Waits beyond the 16 seconds allowed below, so a drop after 17 seconds still fails with its
    // measured time instead of a plain timeout.
    QTRY_VERIFY_WITH_TIMEOUT(server.peers().isEmpty(), 20000);
    const qint64 elapsed = gone.elapsed();
    qInfo("dropped %lld ms after the phone left", elapsed);
    // Too early is a failure as well: a companion that is only briefly silent must not lose its
    // link.
    QVERIFY2(elapsed >= 8000 && elapsed <= 16000, qPrintable(QString::number(elapsed)));
    // The log has to show the placeholder and not the companion's name.
    QVERIFY(log.contains(QStringLiteral("companion unlinked: <private>")));
    server.stop();
}

bool TestLinkAvahi::restartDaemon()
{
    // setpriv has the kernel send TERM to the daemon if the test dies without reaching
    // cleanupTestCase(). It then becomes avahi-daemon by exec, so m_daemon.terminate() reaches the
    // daemon itself.
    m_daemon.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), QStringLiteral("--"),
                    QStringLiteral("avahi-daemon"), QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"),
                    QStringLiteral("--no-rlimits"), QStringLiteral("-f"),
                    qEnvironmentVariable("BRINDLARK_AVAHI_CONFIG")});
    return m_daemon.waitForStarted();
}

void TestLinkAvahi::daemonGoneAndBack()
{
    LogCapture log;
    LinkServer server(&m_avahi);
    server.setCode(LinkFixture::code);
    server.setServiceName(computer);
    server.start(quint16(47611));
    QVERIFY(announcedSoon({computer, 47611}));

    QCOMPARE(run(QStringLiteral("avahi-daemon"), {QStringLiteral("--kill")}), 0);
    // --kill only signals the daemon, and --check returns 0 while one is running. The new daemon
    // may start only after the old one has gone.
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("avahi-daemon"), {QStringLiteral("--check")}) != 0, 20000);
    QVERIFY(restartDaemon());
    // The server was not touched meanwhile, so the announcement has to come back without another
    // start().
    QVERIFY(announcedSoon({computer, 47611}));

    // Without a daemon a start says so once, and companions still link.
    server.stop();
    m_daemon.terminate();
    QVERIFY(m_daemon.waitForFinished(10000));
    // Drops what the earlier outage logged, so the count at the end covers this start only.
    log.clear();
    server.start(quint16(47611));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("link is not advertised on the local network: ")), 20000);
    PskClient phone(LinkFixture::code);
    phone.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(phone.isEncrypted(), 20000);
    phone.sendHello(QStringLiteral("Phone"));
    QTRY_COMPARE(server.peers().size(), qsizetype(1));
    // Counted after the phone has linked, which gives a repeated message time to appear.
    QCOMPARE(log.texts().filter(QStringLiteral("not advertised")).size(), 1);
    server.stop();
}

QTEST_GUILESS_MAIN(TestLinkAvahi)
#include "tst_linkavahi.moc"
