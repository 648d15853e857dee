#include "platform/NetworkAddress.h"

#include <QTest>

using NetworkAddress::Interface;
using Kind = NetworkAddress::Interface::Kind;

namespace {

Interface nic(const QString &name, Kind kind, QList<QString> ipv4, bool isVirtual = false, bool running = true)
{
    Interface interface;
    interface.name = name;
    interface.kind = kind;
    interface.up = true;
    interface.running = running;
    interface.isVirtual = isVirtual;
    interface.ipv4 = std::move(ipv4);
    return interface;
}

const Interface loopback = nic(QStringLiteral("lo"), Kind::Loopback, {QStringLiteral("127.0.0.1")}, true);
const Interface ethernet = nic(QStringLiteral("enp3s0"), Kind::Ethernet, {QStringLiteral("192.168.1.20")});
const Interface wifi = nic(QStringLiteral("wlp2s0"), Kind::Wifi, {QStringLiteral("192.168.1.30")});
const Interface wifiNoAddress = nic(QStringLiteral("wlp2s0"), Kind::Wifi, {});
const Interface ethernetDown = nic(QStringLiteral("enp3s0"), Kind::Ethernet, {QStringLiteral("10.0.0.5")}, false, false);
const Interface docker = nic(QStringLiteral("docker0"), Kind::Ethernet, {QStringLiteral("172.17.0.1")}, true);
const Interface vpn = nic(QStringLiteral("wg0"), Kind::Other, {QStringLiteral("10.8.0.2")}, true);
const Interface tun = nic(QStringLiteral("tun0"), Kind::Other, {QStringLiteral("10.9.0.2")});
const Interface linkLocalFirst =
    nic(QStringLiteral("enp3s0"), Kind::Ethernet, {QStringLiteral("169.254.3.4"), QStringLiteral("192.168.7.7")});
const Interface linkLocalOnly = nic(QStringLiteral("enp3s0"), Kind::Ethernet, {QStringLiteral("169.254.3.4")});

} // namespace

Q_DECLARE_METATYPE(NetworkAddress::Interface)

class TestNetworkAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QList<Interface>>("interfaces");
        QTest::addColumn<QString>("defaultRoute");
        QTest::addColumn<QString>("expected"); // empty: no address

        QTest::newRow("no interfaces") << QList<Interface>{} << QString() << QString();
        QTest::newRow("loopback only") << QList<Interface>{loopback} << QString() << QString();
        QTest::newRow("loopback and a VPN") << QList<Interface>{loopback, vpn} << "wg0" << QString();
        QTest::newRow("wifi when ethernet has nothing") << QList<Interface>{loopback, ethernetDown, wifi} << "wlp2s0"
                                                        << "192.168.1.30";
        QTest::newRow("default route decides between two") << QList<Interface>{loopback, ethernet, wifi} << "wlp2s0"
                                                           << "192.168.1.30";
        QTest::newRow("list order without a default route") << QList<Interface>{loopback, ethernet, wifi} << QString()
                                                            << "192.168.1.20";
        QTest::newRow("VPN default route is passed over") << QList<Interface>{vpn, wifi, ethernet} << "wg0"
                                                          << "192.168.1.30";
        QTest::newRow("tunnel of another kind is passed over") << QList<Interface>{tun, ethernet} << "tun0"
                                                               << "192.168.1.20";
        QTest::newRow("bridges are not networks") << QList<Interface>{docker, wifi} << QString() << "192.168.1.30";
        QTest::newRow("interface without IPv4 skipped") << QList<Interface>{wifiNoAddress, ethernet} << "wlp2s0"
                                                        << "192.168.1.20";
        QTest::newRow("link-local address is the last choice") << QList<Interface>{linkLocalFirst} << QString()
                                                               << "192.168.7.7";
        QTest::newRow("link-local alone still offered") << QList<Interface>{linkLocalOnly} << QString()
                                                        << "169.254.3.4";
    }
    void choose()
    {
        QFETCH(QList<Interface>, interfaces);
        QFETCH(QString, defaultRoute);
        QFETCH(QString, expected);
        const std::optional<QString> chosen = NetworkAddress::choose(interfaces, defaultRoute);
        QCOMPARE(chosen.value_or(QString()), expected);
    }

    void defaultRoute_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("expected");
        const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("no default route") << header + "enp3s0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                          << QString();
        QTest::newRow("one default route")
            << header + "enp3s0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                        "enp3s0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
            << "enp3s0";
        QTest::newRow("lowest metric wins")
            << header + "enp3s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                        "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
            << "wlp2s0";
        QTest::newRow("route that is not up") << header + "enp3s0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                                              << QString();
        QTest::newRow("garbage") << QByteArray("\x01\x02 nonsense\n\n\n zz zz zz zz zz zz zz zz") << QString();
    }
    void defaultRoute()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, expected);
        QCOMPARE(NetworkAddress::defaultRouteInterface(table), expected);
    }

    void systemListIsReadable()
    {
        // Whatever the machine has, the loopback is there and is never offered.
        const QList<Interface> all = NetworkAddress::systemInterfaces();
        bool sawLoopback = false;
        for (const Interface &interface : all)
            sawLoopback = sawLoopback || interface.kind == Kind::Loopback;
        QVERIFY(sawLoopback);
        const std::optional<QString> address = NetworkAddress::localNetworkAddress();
        if (address)
            QVERIFY(!address->startsWith(QStringLiteral("127.")));
    }
};

QTEST_GUILESS_MAIN(TestNetworkAddress)
#include "tst_networkaddress.moc"
