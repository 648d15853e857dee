// A stand-in for a screen reader, for tests: it registers with the AT-SPI registry
// for focus events, as Orca does (which switches on the parts of an application's
// accessibility bridge that wait for a listener), and prints one line for each
// focus event it hears:
//   focus <role> "<name>" <width>x<height>
// It prints "ready" once the registry has its registration, and ends when its
// input closes.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

// The program makes two hops: it asks the session bus for the accessibility bus's address, then
// opens its own connection there. It subscribes to the two focus signals first and registers with
// the registry second, so an event sent right after registration already has a receiver. Each
// accepted event goes from a Listener slot to describe(), which calls the sender back for its
// details, and ends as one flushed line. Everything runs on one thread, so events wait their turn
// while a call blocks.
const QString registry = QStringLiteral("org.a11y.atspi.Registry");

// Asks the object that sent an event what it is; empty parts where it does not answer.
QString describe(const QDBusConnection &bus, const QString &service, const QString &path)
{
    // The name is a D-Bus property, so it is read with Properties.Get, whose reply wraps the value
    // in a variant that has to be unwrapped. The role comes from an ordinary method and arrives as
    // a plain string.
    QDBusMessage nameCall = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
    nameCall << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
    // Each of the three calls here waits at most 3 seconds, so a sender that never answers can
    // delay its line, and those behind it, by about 9 seconds.
    const QDBusMessage name = bus.call(nameCall, QDBus::Block, 3000);
    QString shownName;
    if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
        shownName = name.arguments().first().value<QDBusVariant>().variant().toString();

    const QDBusMessage role = bus.call(QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                                                      QStringLiteral("GetRoleName")),
                                       QDBus::Block, 3000);
    QString shownRole = QStringLiteral("?");
    // Hyphens keep the role a single word in the printed line: "combo box" becomes "combo-box".
    if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
        shownRole = role.arguments().first().toString().replace(u' ', u'-');

    QDBusMessage extentsCall = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Component"),
                                                              QStringLiteral("GetExtents"));
    extentsCall << quint32(0);
    const QDBusMessage extents = bus.call(extentsCall, QDBus::Block, 3000);
    // These stay at -1 when no extents come back, so the line ends in "-1x-1" and cannot be
    // mistaken for a real size.
    int width = -1;
    int height = -1;
    if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
        // The extents arrive as one structure, which must be read in its order; x and y are read
        // only to reach the size.
        const QDBusArgument box = extents.arguments().first().value<QDBusArgument>();
        int x = 0;
        int y = 0;
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
    }
    // A role of "combo box", the name "Mode" and a size of 120 by 24 give: combo-box "Mode"
    // 120x24.
    return QStringLiteral("%1 \"%2\" %3x%4").arg(shownRole, shownName).arg(width).arg(height);
}

class Listener : public QObject
{
    Q_OBJECT

public:
    explicit Listener(const QDBusConnection &bus)
        : m_bus(bus)
    {
    }

public Q_SLOTS:
    // The first argument names the state and the second is 1 when it is gained. So "focused" with
    // 1 is printed, while "focused" with 0 (focus lost) and changes of other states are dropped.
    // The size is checked first because at() needs a valid index.
    void stateChanged(const QDBusMessage &event)
    {
        const QVariantList args = event.arguments();
        if (args.size() < 2 || args.at(0).toString() != u"focused" || args.at(1).toInt() != 1)
            return;
        say(event);
    }
    // This signal itself means focus was gained, so nothing is filtered. An application that sends
    // both kinds of event for one change produces two lines.
    void focus(const QDBusMessage &event) { say(event); }

private:
    void say(const QDBusMessage &event)
    {
        const QString line = QStringLiteral("focus ") + describe(m_bus, event.service(), event.path());
        std::printf("%s\n", qPrintable(line));
        // Output to a pipe is buffered in blocks; without the flush a waiting test would not see
        // the line in time.
        std::fflush(stdout);
    }

    QDBusConnection m_bus;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) {
        std::fprintf(stderr, "atspi-listener: no accessibility bus\n");
        return 1;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(address.arguments().first().toString(), QStringLiteral("atspi-listener"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "atspi-listener: cannot reach the accessibility bus\n");
        return 1;
    }
    Listener listener(bus);
    // An empty service and path match any sender and any object, so events from every application
    // on this bus arrive.
    if (!bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                     &listener, SLOT(stateChanged(QDBusMessage)))
        || !bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"),
                        &listener, SLOT(focus(QDBusMessage)))) {
        std::fprintf(stderr, "atspi-listener: cannot listen for events\n");
        return 1;
    }
    for (const QString &event : {QStringLiteral("object:state-changed:focused"), QStringLiteral("focus:")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"), registry,
                                                           QStringLiteral("RegisterEvent"));
        call << event << QStringList() << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        // An error reply and a 10-second timeout both end here. Both registrations must succeed,
        // because "ready" promises them to the reader.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "atspi-listener: the registry refused %s: %s\n", qPrintable(event),
                         qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    // The slots run from the event loop started below, so no focus line can come before this one.
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256] = {};
        // What is read is thrown away, but it must be read, or the notifier would keep firing for
        // the same bytes. Zero means the input was closed; an error ends the program too.
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0)
            app.quit();
    });
    return app.exec();
}

#include "atspi-listener.moc"
