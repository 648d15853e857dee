// A minimal StatusNotifierItem watcher with a host, for tests: Qt shows its tray
// icon over D-Bus when one runs. It prints the service name of each item that
// registers, and on "activate X Y" (a line on its input) asks the last item to
// activate as a host does on a click at X, Y.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

// Qt exports this object on the session bus, so its slots, signals and properties form the
// interface that tray clients see, and their names must stay exactly as they are. A registration
// flows in through the slot, which stores, prints and announces it; a command on the input flows
// the other way, from main() to the item stored last. Both run in one event loop, so the list
// needs no lock.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // True from the start, without any host registering, because clients may hold back their icon
    // when the watcher reports no host.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }
    QString last() const { return m_items.isEmpty() ? QString() : m_items.last(); }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        // Entries are neither removed nor checked for duplicates: registering A, B and A again
        // leaves three entries, with A as the last.
        m_items.append(service);
        std::printf("item %s\n", qPrintable(service));
        std::fflush(stdout);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    // The object is exported before the name is claimed, so a client that reacts to the name finds
    // the object in place. Claiming fails if another watcher owns the name.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "sni-watcher: cannot own the watcher name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256] = {};
        // Reading one byte less than the buffer holds leaves a zero at the end, so the text is
        // terminated even when the read fills up.
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            app.quit();
            return;
        }
        const QStringList words = QString::fromLatin1(line).simplified().split(u' ');
        // One read must hold one command: "activate 900 12" gives three words and is sent, while
        // two such lines read together give six and are ignored.
        if (words.size() == 3 && words.first() == u"activate" && !watcher.last().isEmpty()) {
            QDBusMessage call = QDBusMessage::createMethodCall(watcher.last(), QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
            call << words.at(1).toInt() << words.at(2).toInt();
            // The call does not wait for the item's answer, so the loop stays free for further
            // registrations and input.
            bus.asyncCall(call);
        }
    });
    return app.exec();
}

#include "sni-watcher.moc"
