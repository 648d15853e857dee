/*
 * Announces one service on the local network through the Avahi daemon, with asynchronous calls on
 * the system bus. advertise() leads through newGroup(), addService() and commit(), each step sent
 * from the answer to the one before. A name collision goes through takeAlternativeName() and
 * resetAndAdd() back to addService(). Since answers can arrive after the announcement has changed,
 * m_generation is raised at each change and whenAnswered() tells the handler whether its answer
 * still counts. The state has no lock, so everything must run on the object's own thread.
 */
#include "platform/AvahiAdvertiser.h"

#include "platform/DBusSignal.h"
#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QThread>

namespace {

const QString avahiService = QStringLiteral("org.freedesktop.Avahi");
const QString serverInterface = QStringLiteral("org.freedesktop.Avahi.Server");
const QString groupInterface = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
const QString collisionError = QStringLiteral("org.freedesktop.Avahi.CollisionError");

// Avahi's server and entry-group states (avahi-common/defs.h).
enum ServerState { ServerRegistering = 1, ServerRunning = 2, ServerCollision = 3 };
// The two states that groupStateChanged() acts on; it ignores the others.
enum GroupState { GroupCollision = 3, GroupFailure = 4 };

const Logger &linkLog()
{
    static const Logger logger(QStringLiteral("link"));
    return logger;
}

QDBusMessage serverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(avahiService, QStringLiteral("/"), serverInterface, method);
}

} // namespace

AvahiAdvertiser::AvahiAdvertiser(QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::systemBus())
{
    // Lets QtDBus marshal the empty list of byte arrays that addService() passes as the TXT
    // record.
    qDBusRegisterMetaType<QList<QByteArray>>();
}

AvahiAdvertiser::~AvahiAdvertiser()
{
    // Avahi frees a client's groups when the client leaves the bus; say it anyway.
    forgetGroup(true);
}

QString AvahiAdvertiser::cutName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= maximumNameBytes)
        return name;
    // bytes[end] is the first byte to be dropped. If it is the second byte of é (C3 A9), the loop
    // steps back once to C3, and truncate() then drops the whole character instead of leaving half
    // of it.
    qsizetype end = maximumNameBytes;
    // Step back over continuation bytes to the start of the character cut in two.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

void AvahiAdvertiser::advertise(const QString &name, const QString &type, quint16 port)
{
    Q_ASSERT(QThread::currentThread() == thread());
    forgetGroup(true);
    // Raised before newGroup() sends its call, because whenAnswered() stores the number current at
    // sending. Answers to calls of the previous announcement no longer match it.
    ++m_generation;
    m_active = true;
    m_reported = false;
    m_name = cutName(name);
    m_type = type;
    m_port = port;
    if (!m_bus.isConnected()) {
        const QString reason = m_bus.lastError().message();
        notAdvertised(reason.isEmpty() ? QStringLiteral("no system bus") : reason);
        return;
    }
    watchDaemon();
    newGroup();
}

// The daemon watcher stays connected, but its handlers start nothing while m_active is false. A
// group still being created is freed when its answer arrives in newGroup().
void AvahiAdvertiser::withdraw()
{
    Q_ASSERT(QThread::currentThread() == thread());
    m_active = false;
    ++m_generation;
    forgetGroup(true);
}

void AvahiAdvertiser::watchDaemon()
{
    // The subscriptions last as long as the object, so a second advertise() must not add them
    // again.
    if (m_watching)
        return;
    m_watching = true;
    m_daemonWatcher = new QDBusServiceWatcher(avahiService, m_bus,
                                              QDBusServiceWatcher::WatchForRegistration
                                                  | QDBusServiceWatcher::WatchForUnregistration,
                                              this);
    connect(m_daemonWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        Q_ASSERT(QThread::currentThread() == thread());
        // Its groups went with it.
        forgetGroup(false);
        // Calls still waiting for the lost daemon may now fail; the new number keeps those errors
        // from being reported.
        ++m_generation;
    });
    connect(m_daemonWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        Q_ASSERT(QThread::currentThread() == thread());
        if (!m_active)
            return;
        // The old path means nothing to the new daemon, and newGroup() would return at once if
        // m_group were still set.
        forgetGroup(false);
        ++m_generation;
        m_reported = false;
        newGroup();
    });
    DBusSignal::connect(m_bus, avahiService, QStringLiteral("/"), serverInterface, QStringLiteral("StateChanged"), this,
                        SLOT(serverStateChanged(int, QString)), linkLog());
}

// Runs `done` for each answer, including outdated ones, and passes whether the answer still
// belongs to the current announcement. Outdated answers are not dropped here because newGroup()
// has to clear its flag and free the group they bring.
template <typename Done>
void AvahiAdvertiser::whenAnswered(const QDBusPendingCall &call, Done done)
{
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    const quint64 generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, done](QDBusPendingCallWatcher *w) {
        Q_ASSERT(QThread::currentThread() == thread());
        w->deleteLater();
        done(*w, generation == m_generation && m_active);
    });
}

void AvahiAdvertiser::newGroup()
{
    // At most one creation is in flight. A second advertise() during that time returns here and
    // relies on the pending answer to start again.
    if (m_creatingGroup || !m_group.isEmpty())
        return;
    m_creatingGroup = true;
    whenAnswered(m_bus.asyncCall(serverCall(QStringLiteral("EntryGroupNew"))),
                 [this](QDBusPendingCallWatcher &call, bool current) {
                     // Cleared first, or the newGroup() call below would return without doing
                     // anything.
                     m_creatingGroup = false;
                     QDBusPendingReply<QDBusObjectPath> reply = call;
                     // Example: advertise() sends the call as number 1, and a second advertise()
                     // raises the number to 2. The answer for 1 is then outdated, so its group is
                     // freed and a new one is requested for the second name.
                     if (!current || !m_group.isEmpty()) {
                         // Asked for an announcement that has been replaced or withdrawn since.
                         if (!reply.isError())
                             m_bus.asyncCall(QDBusMessage::createMethodCall(avahiService, reply.value().path(),
                                                                            groupInterface, QStringLiteral("Free")));
                         if (m_active && m_group.isEmpty())
                             newGroup();
                         return;
                     }
                     if (reply.isError()) {
                         notAdvertised(reply.error().message());
                         return;
                     }
                     const QString path = reply.value().path();
                     m_group = path;
                     // Subscribed before the service is added, so that a collision signalled soon
                     // after the commit is not missed.
                     DBusSignal::connect(m_bus, avahiService, m_group, groupInterface,
                                         QStringLiteral("StateChanged"), this, SLOT(groupStateChanged(QDBusMessage)),
                                         linkLog());
                     addService();
                 });
}

void AvahiAdvertiser::addService()
{
    QDBusMessage call = QDBusMessage::createMethodCall(avahiService, m_group, groupInterface,
                                                       QStringLiteral("AddService"));
    // Every interface and protocol, no flags, default domain and host, no TXT record.
    // The port must travel as a D-Bus uint16: a plain int is refused as another method.
    call << qint32(-1) << qint32(-1) << quint32(0) << m_name << m_type << QString() << QString()
         << QVariant::fromValue(m_port) << QVariant::fromValue(QList<QByteArray>());
    whenAnswered(m_bus.asyncCall(call), [this](QDBusPendingCallWatcher &call, bool current) {
        if (!current)
            return;
        QDBusPendingReply<> reply = call;
        if (reply.isError()) {
            // A collision can show here as the call's error or later as a state in
            // groupStateChanged(); both take the same way out.
            if (reply.error().name() == collisionError)
                takeAlternativeName();
            else
                notAdvertised(reply.error().message());
            return;
        }
        commit();
    });
}

// A successful answer does not yet mean the name is free on the network: Avahi probes for it
// afterwards and reports a clash through the group's state signal.
void AvahiAdvertiser::commit()
{
    whenAnswered(m_bus.asyncCall(QDBusMessage::createMethodCall(avahiService, m_group, groupInterface,
                                                                QStringLiteral("Commit"))),
                 [this](QDBusPendingCallWatcher &call, bool current) {
                     QDBusPendingReply<> reply = call;
                     if (current && reply.isError())
                         notAdvertised(reply.error().message());
                 });
}

// Empties the group but keeps the object, so its path and the signal subscription stay valid. The
// service is added once the Reset has been answered, since the old entry would otherwise still be
// in the group.
void AvahiAdvertiser::resetAndAdd()
{
    if (m_group.isEmpty())
        return;
    whenAnswered(m_bus.asyncCall(QDBusMessage::createMethodCall(avahiService, m_group, groupInterface,
                                                                QStringLiteral("Reset"))),
                 [this](QDBusPendingCallWatcher &call, bool current) {
                     QDBusPendingReply<> reply = call;
                     if (!current)
                         return;
                     if (reply.isError()) {
                         notAdvertised(reply.error().message());
                         return;
                     }
                     addService();
                 });
}

void AvahiAdvertiser::takeAlternativeName()
{
    QDBusMessage call = serverCall(QStringLiteral("GetAlternativeServiceName"));
    call << m_name;
    whenAnswered(m_bus.asyncCall(call), [this](QDBusPendingCallWatcher &call, bool current) {
        if (!current)
            return;
        QDBusPendingReply<QString> reply = call;
        if (reply.isError()) {
            notAdvertised(reply.error().message());
            return;
        }
        // The new name replaces the requested one, so a further collision or a daemon restart
        // continues from it. The next advertise() sets the caller's name again.
        m_name = cutName(reply.value());
        linkLog().info(QStringLiteral("link name is taken on the local network: advertised as %1"),
                       {Logger::priv(m_name)});
        resetAndAdd();
    });
}

void AvahiAdvertiser::serverStateChanged(int state, const QString &)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Without a group there is nothing to reset; newGroup() adds the service when its answer
    // comes.
    if (!m_active || m_group.isEmpty())
        return;
    if (state == ServerRegistering || state == ServerCollision) {
        // The host's own records are being set up again: ours wait until it runs.
        m_bus.asyncCall(QDBusMessage::createMethodCall(avahiService, m_group, groupInterface, QStringLiteral("Reset")));
    } else if (state == ServerRunning) {
        // Resetting first gives the same result whether or not the group still holds the entry.
        resetAndAdd();
    }
}

// Takes the whole message to be able to compare its path: a signal still on its way from a group
// that has been replaced must not rename the current one.
void AvahiAdvertiser::groupStateChanged(const QDBusMessage &message)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_active || message.path() != m_group || message.arguments().isEmpty())
        return;
    const int state = message.arguments().constFirst().toInt();
    if (state == GroupCollision) {
        takeAlternativeName();
    } else if (state == GroupFailure) {
        const QString reason = message.arguments().size() > 1 ? message.arguments().at(1).toString() : QString();
        notAdvertised(reason.isEmpty() ? QStringLiteral("Avahi could not announce it") : reason);
    }
}

// Does nothing without a group, so callers need not check. It leaves m_generation alone; a caller
// that goes on using the object raises it. The path is cleared last because both the disconnect
// and the Free call need it.
void AvahiAdvertiser::forgetGroup(bool free)
{
    if (m_group.isEmpty())
        return;
    m_bus.disconnect(avahiService, m_group, groupInterface, QStringLiteral("StateChanged"), this,
                     SLOT(groupStateChanged(QDBusMessage)));
    if (free && m_bus.isConnected())
        m_bus.asyncCall(QDBusMessage::createMethodCall(avahiService, m_group, groupInterface, QStringLiteral("Free")));
    m_group.clear();
}

// Logs the first failure of an announcement and stays silent until advertise() or the daemon's
// return clears m_reported. m_active is left set, so a daemon that starts later still gets the
// service.
void AvahiAdvertiser::notAdvertised(const QString &reason)
{
    if (m_reported)
        return;
    m_reported = true;
    linkLog().info(QStringLiteral("link is not advertised on the local network: %1"), {Logger::pub(reason)});
}
