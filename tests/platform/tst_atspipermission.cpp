// Runs on a private session bus with the AT-SPI bus launcher (tests/support/desktop-session.sh).
#include "platform/AccessibilityPermission.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

namespace {

// Asks the bus directly, so the cases check the state without going through the class under test.
// A failed call or an empty reply gives an invalid QVariant, whose toBool() is false: a failed
// read then looks the same as a property that is off.
QVariant a11yProperty(const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    // Properties.Get returns its value inside a D-Bus variant, so the QDBusVariant has to be
    // opened before toBool() can see the boolean.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

bool setEnabled(bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    // Set takes a variant as its third argument. A bare bool would go out as a plain boolean and
    // the signature would not match.
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
    // The call blocks until the reply, so the new value is accepted before the case goes on.
    return QDBusConnection::sessionBus().call(set).type() == QDBusMessage::ReplyMessage;
}

} // namespace

class TestAtspiPermission : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grantedFollowsIsEnabled()
    {
        AtspiAccessibilityPermission permission;
        QVERIFY(setEnabled(true));
        QVERIFY(permission.isGranted());
        QVERIFY(setEnabled(false));
        QVERIFY(!permission.isGranted());
    }

    void questionsAskedAheadAnswerOnce()
    {
        AtspiAccessibilityPermission permission;
        QVERIFY(setEnabled(true));
        permission.askAhead();
        QVERIFY(permission.isGranted());
        // The answer asked ahead serves one call: the next one asks again.
        QVERIFY(setEnabled(false));
        // An answer kept from askAhead() would still say true here.
        QVERIFY(!permission.isGranted());
    }

    void switchOnSetsIsEnabledOnly()
    {
        AtspiAccessibilityPermission permission;
        // Starting from off means that a true value below can only come from switchOn().
        QVERIFY(setEnabled(false));
        // Read before the switch, so the case needs no fixed starting value for this property.
        const bool screenReaderBefore = a11yProperty(QStringLiteral("ScreenReaderEnabled")).toBool();
        QVERIFY(permission.switchOn());
        QCOMPARE(a11yProperty(QStringLiteral("IsEnabled")).toBool(), true);
        QCOMPARE(a11yProperty(QStringLiteral("ScreenReaderEnabled")).toBool(), screenReaderBefore);
        QVERIFY(permission.isGranted());
    }
};

QTEST_GUILESS_MAIN(TestAtspiPermission)
#include "tst_atspipermission.moc"
