// The controller with the real link: what a companion receives when it links,
// and what a new pairing code does to companions of the old one.
#include "AppFixture.h"
#include "LinkFixture.h"

#include "app/LinkServerAdapter.h"
#include "history/CardStore.h"

#include <QTcpSocket>
#include <QtTest>

namespace {

const QString firstCode = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");
const QString secondCode = QStringLiteral("23456789ABCDEFGHJKMN");

std::unique_ptr<PskClient> linkedClient(quint16 port, const QString &code, const QString &name)
{
    auto client = std::make_unique<PskClient>(code);
    client->connectTo(port);
    if (!QTest::qWaitFor([&] { return client->isEncrypted(); }, 20000))
        return nullptr;
    client->sendHello(name);
    return client;
}

// The controller on the real link server, started with the first code stored.
struct LinkedApp
{
    AppFixture f;
    FakeServiceAdvertiser advertiser;
    LinkServer server{&advertiser, LinkFixture::loopback()};
    LinkServerAdapter link{server};

    LinkedApp()
    {
        f.secrets.items.insert(QString::fromLatin1(AppModel::pairingCodeAccount), firstCode);
        f.model = std::make_unique<AppModel>(f.services({.link = &link}));
        f.model->start();
    }
};

} // namespace

class TestLinkController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helloStateCardsAndPong();
    void newCodeCutsOldCompanions();
    void silentDeviceLeavesRoomForTheCompanion();
};

void TestLinkController::helloStateCardsAndPong()
{
    LinkedApp app;
    auto &[f, advertiser, server, link] = app;
    QTRY_VERIFY(server.port() != 0);
    QCOMPARE(server.code(), firstCode);
    QVERIFY(!advertiser.calls.isEmpty());

    auto phone = linkedClient(server.port(), firstCode, QStringLiteral("Phone"));
    QVERIFY(phone);
    QTRY_COMPARE(phone->frames().size(), 3);
    QCOMPARE(phone->caseNames(), (QStringList{QStringLiteral("hello"), QStringLiteral("state"), QStringLiteral("cards")}));
    QCOMPARE(link.peers().size(), 1);
    QCOMPARE(link.peers().first().name, QStringLiteral("Phone"));

    phone->sendPing();
    QTRY_COMPARE(phone->count(QStringLiteral("pong")), 1);
    QCOMPARE(phone->frames().size(), 4);
}

void TestLinkController::newCodeCutsOldCompanions()
{
    LinkedApp app;
    auto &[f, advertiser, server, link] = app;
    QTRY_VERIFY(server.port() != 0);
    auto old = linkedClient(server.port(), firstCode, QStringLiteral("Old phone"));
    QVERIFY(old);
    QTRY_COMPARE(link.peers().size(), 1);

    // What the Settings window does with a new code.
    f.model->setPairingCode(secondCode);
    f.model->restartLink();
    QCOMPARE(server.code(), secondCode);
    QTRY_VERIFY(old->isClosed());
    QCOMPARE(link.peers().size(), 0);
    QVERIFY(server.port() != 0);

    PskClient stale(firstCode);
    stale.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(stale.failed() || stale.isClosed(), 20000);
    QVERIFY(!stale.isEncrypted());

    auto fresh = linkedClient(server.port(), secondCode, QStringLiteral("New phone"));
    QVERIFY(fresh);
    QTRY_COMPARE(fresh->frames().size(), 3);
    QCOMPARE(link.peers().size(), 1);
}

// A device on the network that opens connections and never starts TLS, as a
// port scanner does, while the owner's phone links: the phone is answered at
// once, and the device's connections go by the handshake timeout.
void TestLinkController::silentDeviceLeavesRoomForTheCompanion()
{
    LinkedApp app;
    auto &[f, advertiser, server, link] = app;
    QTRY_VERIFY(server.port() != 0);
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(silent.back()->bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        silent.back()->connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(silent.back()->waitForConnected(20000));
    }

    PskClient phone(firstCode);
    phone.connectTo(server.port());
    // Written ahead of the handshake, sent the moment it ends.
    phone.sendHello(QStringLiteral("Phone"));
    QTRY_COMPARE_WITH_TIMEOUT(phone.frames().size(), 3, 1000);
    QCOMPARE(phone.caseNames(), (QStringList{QStringLiteral("hello"), QStringLiteral("state"), QStringLiteral("cards")}));

    // The handshake timeout of ten seconds closes what the device still holds.
    for (auto &socket : silent)
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 11000);
    QCOMPARE(link.peers().size(), 1);
}

QTEST_GUILESS_MAIN(TestLinkController)
#include "tst_linkcontroller.moc"
