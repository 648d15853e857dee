// Following another program's D-Bus signal: a slot that takes a D-Bus variant is
// connected however early it is asked for (nothing in this process has used the
// type before the first case), and a connection that fails says so in the log.
#include "LogCapture.h"
#include "platform/DBusSignal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QtTest>

namespace {

const QString path = QStringLiteral("/app/brindlark/Test");
const QString interface = QStringLiteral("app.brindlark.Test");

class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QVariant> values;

public Q_SLOTS:
    void changed(const QString &, const QString &, const QDBusVariant &value) { values.append(value.variant()); }
};

} // namespace

class TestDBusSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsASignalWithAVariantFromTheStart()
    {
        LogCapture log;
        const Logger logger(QStringLiteral("test"));
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        Receiver receiver;
        QVERIFY(DBusSignal::connect(bus, QString(), path, interface, QStringLiteral("Changed"), &receiver,
                                    SLOT(changed(QString, QString, QDBusVariant)), logger));
        QVERIFY(log.lines().isEmpty());

        // Sent by another connection, as another program would.
        const QString name = QStringLiteral("sender");
        QDBusConnection sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("Changed"));
        signal << QStringLiteral("space") << QStringLiteral("key") << QVariant::fromValue(QDBusVariant(uint(2)));
        QVERIFY(sender.send(signal));
        QTRY_COMPARE(receiver.values, QList<QVariant>{QVariant(uint(2))});
        QDBusConnection::disconnectFromBus(name);
    }

    void aConnectionThatFailsIsLoggedOnce()
    {
        LogCapture log;
        const Logger logger(QStringLiteral("test"));
        QDBusConnection bus = QDBusConnection::sessionBus();
        Receiver receiver;
        QVERIFY(!DBusSignal::connect(bus, QString(), path, interface, QStringLiteral("Gone"), &receiver,
                                     SLOT(missing(QString)), logger));
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first().level, Logger::Level::Error);
        QVERIFY2(log.contains(QStringLiteral("app.brindlark.Test.Gone")), qPrintable(log.texts().join(u'\n')));
        QVERIFY(log.contains(QStringLiteral("missing(QString)")));
    }
};

QTEST_GUILESS_MAIN(TestDBusSignal)
#include "tst_dbussignal.moc"
