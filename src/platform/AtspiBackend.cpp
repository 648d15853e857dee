/*
 * Answers questions about other applications' widgets (what has the focus, what lies at a point,
 * what text is selected, which menus there are) with blocking calls on the accessibility bus. The
 * public methods unwrap an element to a bus name and object path with refOf(), put their questions
 * through call(), and wrap what they find with element(). The connection is opened when first
 * needed, and a service that let a call time out is left alone for a while. Process ids, pauses
 * and interface lists are remembered between calls, and application() drops the interface lists,
 * so a read should begin with it. Selected text takes a longer way: selection() finds the element
 * that holds the whole range, and HypertextSelection::expand then asks back through the nested
 * Hypertext source.
 */
#include "platform/AtspiBackend.h"

#include "platform/Clock.h"
#include "platform/X11ClientWindows.h"
#include "platform/X11Connection.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QQueue>
#include <QUuid>

#include <algorithm>

#include <atspi/atspi-constants.h>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString collectionInterface = QStringLiteral("org.a11y.atspi.Collection");
const QString hypertextInterface = QStringLiteral("org.a11y.atspi.Hypertext");
const QString hyperlinkInterface = QStringLiteral("org.a11y.atspi.Hyperlink");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The path AT-SPI uses for "no element"; readReference() turns it into none, so the callers need
// not know it.
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
// Stands for every interface of an element that does not list its own.
const QString anyInterface = QStringLiteral("*");
// The registry's root has the running accessible applications as its children, so listing
// applications is a plain children() call on this pair.
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// States are bit numbers, not masks: ATSPI_STATE_ACTIVE is 1 and so tests the value 2. The 1 is
// widened before the shift because states from 32 up live in the upper half, out of an int's
// reach.
bool hasState(quint64 states, AtspiStateType state)
{
    return states & (quint64(1) << state);
}

// Tells a silent application from one that answers with an error. An unknown method or a vanished
// object is a prompt answer and must not pause the service. The error call() makes up for a paused
// service has the NoReply name too, so it counts as a timeout here.
bool isTimeout(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage
        && (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"));
}

// An invalid variant stands for an error reply as well as for one without arguments. Callers
// either test isValid() or lean on the conversions, which make 0, false or an empty string of it.
QVariant firstArgument(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first();
}

} // namespace

// What an Element holds for this backend: an address and nothing read from the element. The widget
// behind it may be gone by the time it is used; calls on it then come back as errors.
class AtspiBackend::Handle final : public AccessibilityBackend::Node
{
public:
    explicit Handle(Ref ref)
        : ref(std::move(ref))
    {
    }
    Ref ref;
};

// Qt keeps connections by name for the whole process, so the random part keeps two backends from
// sharing one, or closing each other's. The bus is not contacted yet; connected() does that when
// first needed.
AtspiBackend::AtspiBackend()
    : m_connectionName(QStringLiteral("brindlark-a11y-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_clientWindows(std::make_unique<X11ClientWindows>())
{
}

AtspiBackend::~AtspiBackend()
{
    // The own handle goes first: Qt closes a named connection only when the last QDBusConnection
    // referring to it is gone.
    if (m_bus) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

// Makes sure there is an open connection, opening one if need be, so it can block while the
// address is asked for. After it returns true, m_bus is set and may be used directly.
bool AtspiBackend::connected()
{
    if (m_bus && m_bus->isConnected())
        return true;
    // The connection has dropped. Bus names are handed out by the bus itself, and a restarted one
    // can give a known name to another application, so what was remembered under the old names
    // goes with it.
    if (m_bus) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_pidOfService.clear();
        m_hungUntil.clear();
        m_interfaces.clear();
    }
    // An address in the environment wins; otherwise the session bus is asked where the
    // accessibility bus listens.
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        address = firstArgument(QDBusConnection::sessionBus().call(ask, QDBus::Block, callTimeoutMs)).toString();
    }
    if (address.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    // A failed attempt stays registered in Qt under its name, and connecting again by that name
    // would hand back the dead connection. Removing it lets the next call try afresh.
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        return false;
    }
    m_bus = bus;
    return true;
}

// Sends one call to an element and waits for the reply, at most callTimeoutMs. Failures come back
// as error messages: also where there is no bus, or where the service is in its pause, when
// nothing is sent at all.
QDBusMessage AtspiBackend::call(const Ref &ref, const QString &interface, const QString &method, const QVariantList &args)
{
    const qint64 now = Clock::system().monotonicMs();
    // connected() has to run first: it may open a new connection, and it then empties m_hungUntil,
    // which is looked at next.
    if (!connected() || m_hungUntil.value(ref.service, 0) > now)
        return QDBusMessage::createError(QDBusError::NoReply, QString());
    QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = m_bus->call(message, QDBus::Block, callTimeoutMs);
    // One application that hangs would otherwise cost the full wait for each question in a tree
    // walk. The clock is read again because now dates from before the wait: after a wait of 300
    // ms, a pause counted from now would be 300 ms short.
    if (isTimeout(reply))
        m_hungUntil.insert(ref.service, Clock::system().monotonicMs() + hungPauseMs);
    return reply;
}

// None for an empty element and for a node that is not this backend's Handle. The public methods
// turn that into their empty result.
std::optional<AtspiBackend::Ref> AtspiBackend::refOf(const Element &element)
{
    const auto *handle = dynamic_cast<const Handle *>(element.get());
    if (!handle)
        return std::nullopt;
    return handle->ref;
}

// Makes a new Handle each time, so two Elements for the same widget are different pointers.
// Compare their Refs to learn whether they are the same.
AccessibilityBackend::Element AtspiBackend::element(const Ref &ref)
{
    return std::make_shared<Handle>(ref);
}

namespace {

// An "(so)" value: the bus name and object path of an element.
std::optional<std::pair<QString, QString>> readReference(const QDBusArgument &argument)
{
    // Looked at before anything is extracted, because reading a QDBusArgument expects exactly the
    // shape that is there.
    if (argument.currentSignature() != QLatin1String("(so)"))
        return std::nullopt;
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    if (service.isEmpty() || path.path().isEmpty() || path.path() == nullPath)
        return std::nullopt;
    return std::make_pair(service, path.path());
}

// A method's reply carries the reference directly, while a property read through Get has it
// wrapped in a variant. The wrapping is taken off, however deep, before the structure is read.
std::optional<std::pair<QString, QString>> referenceFrom(const QVariant &value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return referenceFrom(value.value<QDBusVariant>().variant());
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    return readReference(value.value<QDBusArgument>());
}

// An empty list can mean no elements, an error reply or an unexpected type; callers cannot tell
// these apart. Null references inside the array are left out, so the list may be shorter than what
// was sent.
QList<std::pair<QString, QString>> referencesFrom(const QVariant &value)
{
    QList<std::pair<QString, QString>> out;
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return out;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // This check also keeps the loop below finite: readReference() returns without moving on when
    // the signature is not "(so)", and atEnd() would then never come true. Inside an "a(so)" array
    // each item has that signature.
    if (argument.currentSignature() != QLatin1String("a(so)"))
        return out;
    argument.beginArray();
    while (!argument.atEnd()) {
        if (const auto ref = readReference(argument))
            out << *ref;
    }
    argument.endArray();
    return out;
}

} // namespace

// None when the element does not answer. Comparing the result with a role number is then simply
// false, which is why callers compare without unwrapping.
std::optional<quint32> AtspiBackend::role(const Ref &ref)
{
    const QVariant value = firstArgument(call(ref, accessibleInterface, QStringLiteral("GetRole")));
    if (!value.isValid())
        return std::nullopt;
    return value.toUInt();
}

std::optional<quint64> AtspiBackend::states(const Ref &ref)
{
    const QVariant value = firstArgument(call(ref, accessibleInterface, QStringLiteral("GetState")));
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QList<uint> words = qdbus_cast<QList<uint>>(value.value<QDBusArgument>());
    // The 64 states arrive as two 32-bit words, the low one first: {2, 1} becomes bits 1 and 32.
    // With fewer words the answer counts as none.
    if (words.size() < 2)
        return std::nullopt;
    return quint64(words.at(0)) | (quint64(words.at(1)) << 32);
}

// Keeps the application's own order, which deepestAt() takes as drawing order and
// documentSelection() as reading order. Empty on failure too.
QList<AtspiBackend::Ref> AtspiBackend::children(const Ref &ref)
{
    QList<Ref> out;
    const auto refs = referencesFrom(firstArgument(call(ref, accessibleInterface, QStringLiteral("GetChildren"))));
    for (const auto &[service, path] : refs)
        out << Ref{service, path};
    return out;
}

// Parent is a property, not a method, hence the call through the Properties interface. None at the
// top of a tree, where the null path is given, and when there is no answer.
std::optional<AtspiBackend::Ref> AtspiBackend::parentRef(const Ref &ref)
{
    const QVariant value = firstArgument(
        call(ref, propertiesInterface, QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Parent")}));
    const auto parent = referenceFrom(value);
    if (!parent)
        return std::nullopt;
    return Ref{parent->first, parent->second};
}

// Finds the application whose bus connection belongs to the process. Empty for a pid of 0 or
// below, without a bus, and when the process is not registered.
AccessibilityBackend::Element AtspiBackend::application(qint64 pid)
{
    if (pid <= 0 || !connected())
        return {};
    // Each read starts here: what earlier reads learnt of elements may be out of date.
    m_interfaces.clear();
    const QList<Ref> applications = children(Ref{registryService, rootPath});
    forgetDeparted(applications);
    for (const Ref &app : applications) {
        // A service's process does not change while it is on the bus, so it is asked for once and
        // then remembered.
        auto known = m_pidOfService.constFind(app.service);
        if (known == m_pidOfService.cend()) {
            QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                              QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("GetConnectionUnixProcessID"));
            ask.setArguments({app.service});
            // The bus daemon answers this one, not the application, so it goes past call() and its
            // pauses: even a hung application can be matched to its process.
            const QVariant answer = firstArgument(m_bus->call(ask, QDBus::Block, callTimeoutMs));
            // Nothing is remembered on a failure, so the next read asks again.
            if (!answer.isValid())
                continue;
            known = m_pidOfService.insert(app.service, answer.toLongLong());
        }
        if (*known == pid)
            return element(app);
    }
    return {};
}

// From memory alone, without asking the bus. There is one entry for each bus name, so a process
// with two connections appears twice.
QList<qint64> AtspiBackend::rememberedProcesses() const
{
    return m_pidOfService.values();
}

// Keeps the remembered process ids and pauses from growing as applications come and go. Takes the
// full list of registered applications; a partial one would drop entries of applications still
// running.
void AtspiBackend::forgetDeparted(const QList<Ref> &applications)
{
    // An empty list may be a registry that did not answer: nothing is forgotten on it.
    if (applications.isEmpty())
        return;
    // The registry is not among its own children; without this its own pause would be forgotten
    // here.
    QSet<QString> present{registryService};
    for (const Ref &app : applications)
        present.insert(app.service);
    const qint64 now = Clock::system().monotonicMs();
    for (auto it = m_pidOfService.begin(); it != m_pidOfService.end();)
        it = present.contains(it.key()) ? std::next(it) : m_pidOfService.erase(it);
    // Pauses that have run out go as well, even where the application is still there; call()
    // treats a missing entry as no pause.
    for (auto it = m_hungUntil.begin(); it != m_hungUntil.end();)
        it = present.contains(it.key()) && *it > now ? std::next(it) : m_hungUntil.erase(it);
}

// Whether an element has an interface, from its own list, which is fetched once and kept until
// application() starts the next read or the connection is renewed.
bool AtspiBackend::offers(const Ref &ref, const QString &interface)
{
    // Neither a bus name nor an object path can contain a space, so the joined key cannot stand
    // for two different elements.
    const QString key = ref.service + QLatin1Char(' ') + ref.path;
    auto known = m_interfaces.constFind(key);
    if (known == m_interfaces.cend()) {
        // Asking an element through an interface it lacks makes some toolkits (GTK's
        // bridge) log a critical warning in the application: its own list first.
        const QDBusMessage reply = call(ref, accessibleInterface, QStringLiteral("GetInterfaces"));
        if (reply.type() == QDBusMessage::ErrorMessage
            && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            // A toolkit that keeps no list: every interface is tried, as it answers.
            known = m_interfaces.insert(key, {anyInterface});
        } else {
            const QVariant value = firstArgument(reply);
            // No answer counts as "not offered" for now and is not kept, unlike an empty list,
            // which is an answer and is remembered as one.
            if (!value.isValid())
                return false;
            known = m_interfaces.insert(key, value.toStringList());
        }
    }
    return known->contains(interface) || known->contains(anyInterface);
}

// The application's windows with the active ones first, so that callers who take the first match
// prefer them. Windows that are neither active nor showing are left out, as are those that do not
// answer.
QList<AtspiBackend::Ref> AtspiBackend::windows(const Ref &application, bool activeOnly)
{
    QList<Ref> active;
    QList<Ref> others;
    const QList<Ref> tops = children(application);
    for (const Ref &window : tops) {
        const std::optional<quint64> state = states(window);
        if (!state)
            continue;
        if (hasState(*state, ATSPI_STATE_ACTIVE))
            active << window;
        else if (!activeOnly && hasState(*state, ATSPI_STATE_SHOWING))
            others << window;
    }
    return active + others;
}

// The focused element at or below a window, or none. The search call costs one round trip, the
// walk up to two for each element looked at.
std::optional<AtspiBackend::Ref> AtspiBackend::focusIn(const Ref &window)
{
    // One call when the application offers the collection search ...
    {
        // The match rule's fields in the order the interface lays down: states, attributes, roles
        // and interfaces, each followed by how to match, then whether to invert the rule. The
        // empty ones matched with "all" set no condition, so the focused state alone decides.
        QDBusArgument rule;
        rule.beginStructure();
        // States travel as two 32-bit words here too. ATSPI_STATE_FOCUSED is 12, so the low word
        // is 4096 and the high one 0.
        rule << QList<int>{int(1u << ATSPI_STATE_FOCUSED), 0} << int(ATSPI_Collection_MATCH_ALL);
        rule << QMap<QString, QString>() << int(ATSPI_Collection_MATCH_ALL);
        rule << QList<int>() << int(ATSPI_Collection_MATCH_ALL);
        rule << QStringList() << int(ATSPI_Collection_MATCH_ALL);
        rule << false;
        rule.endStructure();
        const QDBusMessage reply = call(window, collectionInterface, QStringLiteral("GetMatches"),
                                        {QVariant::fromValue(rule), uint(ATSPI_Collection_SORT_ORDER_CANONICAL), 1, true});
        // Any proper reply is final, also one without matches: the application has searched its
        // tree, and walking it again would only repeat that. An error, such as a missing
        // interface, leads on to the walk.
        if (reply.type() == QDBusMessage::ReplyMessage) {
            const auto found = referencesFrom(firstArgument(reply));
            if (!found.isEmpty())
                return Ref{found.first().first, found.first().second};
            return std::nullopt;
        }
        // After a timeout call() refuses this service for a while, so a walk could find nothing.
        if (isTimeout(reply))
            return std::nullopt;
    }
    // ... otherwise a breadth-first walk through what is showing.
    QQueue<Ref> queue;
    queue.enqueue(window);
    // Counts elements taken from the queue, those without an answer included, so a huge tree
    // cannot hold the caller up without end.
    int looked = 0;
    while (!queue.isEmpty() && looked < focusSearchBudget) {
        const Ref node = queue.dequeue();
        ++looked;
        const std::optional<quint64> state = states(node);
        if (!state)
            continue;
        // Tested before the two skips below: a container that manages its descendants may have the
        // focus itself, though its children are not gone through.
        if (hasState(*state, ATSPI_STATE_FOCUSED))
            return node;
        // GTK 4.8 gives no element below its window the showing state: visible will do.
        if (node != window && !hasState(*state, ATSPI_STATE_SHOWING) && !hasState(*state, ATSPI_STATE_VISIBLE))
            continue;
        // Such containers, large tables and lists for instance, can have a vast number of children
        // or make them up on demand; listing them could use up the whole budget.
        if (hasState(*state, ATSPI_STATE_MANAGES_DESCENDANTS))
            continue;
        const QList<Ref> kids = children(node);
        for (const Ref &kid : kids)
            queue.enqueue(kid);
    }
    return std::nullopt;
}

// Looks in active windows only: an application in the background has no focused element here, even
// if one of its widgets still carries the state.
AccessibilityBackend::Element AtspiBackend::focusedElement(const Element &application)
{
    const auto app = refOf(application);
    if (!app)
        return {};
    const QList<Ref> active = windows(*app, true);
    for (const Ref &window : active) {
        if (const auto focus = focusIn(window))
            return element(*focus);
    }
    return {};
}

// Goes through the applications in the registry's order and stops at the first active window in
// which a focus is found. The interface lists are not dropped here, and nothing on this way uses
// them.
AccessibilityBackend::Element AtspiBackend::systemFocusedElement()
{
    if (!connected())
        return {};
    const qint64 ownPid = QCoreApplication::applicationPid();
    const QList<Ref> applications = children(Ref{registryService, rootPath});
    forgetDeparted(applications);
    for (const Ref &app : applications) {
        if (m_pidOfService.value(app.service, 0) == ownPid)
            continue;
        const QList<Ref> active = windows(app, true);
        for (const Ref &window : active) {
            if (const auto focus = focusIn(window))
                return element(*focus);
        }
    }
    return {};
}

// The process behind a bus name, from the same memory as application() uses and filled in the same
// way. A failed question is not remembered.
std::optional<qint64> AtspiBackend::pidOf(const QString &service)
{
    if (const auto known = m_pidOfService.constFind(service); known != m_pidOfService.cend())
        return *known;
    if (!connected())
        return std::nullopt;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    ask.setArguments({service});
    const QVariant answer = firstArgument(m_bus->call(ask, QDBus::Block, callTimeoutMs));
    if (!answer.isValid())
        return std::nullopt;
    m_pidOfService.insert(service, answer.toLongLong());
    return answer.toLongLong();
}

// The box comes as one structure of four numbers, unlike the text interface's extents, which come
// as four separate arguments. The size is passed on as given, even when it is empty.
std::optional<QRect> AtspiBackend::componentExtents(const Ref &ref, uint coordinates)
{
    const QVariant box = firstArgument(call(ref, componentInterface, QStringLiteral("GetExtents"), {coordinates}));
    if (box.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    int x = 0, y = 0, w = 0, h = 0;
    const QDBusArgument rect = box.value<QDBusArgument>();
    rect.beginStructure();
    rect >> x >> y >> w >> h;
    rect.endStructure();
    return QRect(x, y, w, h);
}

// Takes a position in logical pixels. The first window whose box holds the point decides, active
// windows before the others, and the search then goes on inside that window only.
AccessibilityBackend::Element AtspiBackend::elementAt(const Element &application, QPointF position)
{
    const auto app = refOf(application);
    if (!app)
        return {};
    // Boxes on the bus are compared in device pixels, so the point is converted once, up front.
    const QPoint device = X11Connection::toDevicePixels(position).toPoint();
    const QList<Ref> candidates = windows(*app, false);
    // Two layers of none: the outer one means the window's corner has not been looked up yet, the
    // inner one that the look-up found no window at the point. The X11 question is thus asked once
    // at most, however many windows there are.
    std::optional<std::optional<QPoint>> origin;
    for (const Ref &window : candidates) {
        const std::optional<QRect> onScreen = componentExtents(window, ATSPI_COORD_TYPE_SCREEN);
        if (!onScreen)
            continue;
        // GTK 4 measures from its window's corner whatever it is asked, and finds no
        // entry or button by a point: there the point is made the window's own, and the
        // search goes down by each child's box.
        if (componentExtents(window, ATSPI_COORD_TYPE_WINDOW) == onScreen) {
            if (!origin)
                origin = m_clientWindows->originAt(device, pidOf(app->service).value_or(0));
            if (!*origin)
                continue;
            // For a point at (500, 300) and a window whose corner is at (420, 260) this gives (80,
            // 40), which can be compared with boxes measured from that corner.
            const QPoint inWindow = device - **origin;
            if (!onScreen->contains(inWindow))
                continue;
            return element(deepestAt(window, inWindow, ATSPI_COORD_TYPE_WINDOW, true));
        }
        if (!onScreen->contains(device))
            continue;
        return element(deepestAt(window, device, ATSPI_COORD_TYPE_SCREEN, false));
    }
    return {};
}

// The innermost element at a point, or the window itself if nothing inside it is found. The point
// must be in the coordinates named by the second argument; with byBoxes the search goes on where
// the application's own answer stops.
AtspiBackend::Ref AtspiBackend::deepestAt(const Ref &window, QPoint point, uint coordinates, bool byBoxes)
{
    const QVariantList at{point.x(), point.y(), coordinates};
    Ref deepest = window;
    // An application may answer with an element that is only one step further in, so the answer is
    // asked again until it gives none or itself. The limit ends the case of two elements that keep
    // naming each other.
    for (int depth = 0; depth < 32; ++depth) {
        const auto inner = referenceFrom(firstArgument(call(deepest, componentInterface, QStringLiteral("GetAccessibleAtPoint"), at)));
        if (!inner || (Ref{inner->first, inner->second} == deepest))
            break;
        deepest = Ref{inner->first, inner->second};
    }
    if (!byBoxes)
        return deepest;
    // On down through the children whose boxes hold the point, the last drawn first;
    // never into a password field, whose parts are the field's.
    int asked = 0;
    for (int depth = 0; depth < 32 && asked < pointSearchBudget; ++depth) {
        // The window is not asked for its role. For anything below it the role is checked before
        // its children are listed, so the field itself is the result.
        if (deepest != window && role(deepest) == quint32(ATSPI_ROLE_PASSWORD_TEXT))
            break;
        const QList<Ref> kids = children(deepest);
        std::optional<Ref> holder;
        for (auto kid = kids.crbegin(); kid != kids.crend() && asked < pointSearchBudget; ++kid) {
            // Counted across all levels and before the call, so children without a box use up the
            // budget as well.
            ++asked;
            const std::optional<QRect> box = componentExtents(*kid, coordinates);
            if (box && box->contains(point)) {
                holder = *kid;
                break;
            }
        }
        if (!holder)
            break;
        // Only the child that holds the point is followed; its siblings are not tried again if
        // nothing deeper turns up.
        deepest = *holder;
    }
    return deepest;
}

AccessibilityBackend::Element AtspiBackend::parent(const Element &element)
{
    const auto ref = refOf(element);
    if (!ref)
        return {};
    const auto up = parentRef(*ref);
    // Written with the class name because the parameter called element hides the method.
    return up ? AtspiBackend::element(*up) : Element();
}

bool AtspiBackend::isPasswordField(const Element &element)
{
    const auto ref = refOf(element);
    if (!ref)
        return false;
    if (role(*ref) == quint32(ATSPI_ROLE_PASSWORD_TEXT))
        return true;
    // A part of one (GTK 4's peek icon) is in it too.
    const std::optional<Ref> up = parentRef(*ref);
    // One step up and no further: what lies deeper inside a field is not matched by this.
    return up && role(*up) == quint32(ATSPI_ROLE_PASSWORD_TEXT);
}

// False also when the element is not this backend's or does not answer.
bool AtspiBackend::isEditable(const Element &element)
{
    const auto ref = refOf(element);
    const std::optional<quint64> state = ref ? states(*ref) : std::nullopt;
    return state && hasState(*state, ATSPI_STATE_EDITABLE);
}

bool AtspiBackend::isTerminal(const Element &element)
{
    const auto ref = refOf(element);
    return ref && role(*ref) == quint32(ATSPI_ROLE_TERMINAL);
}

// The first selection's start and end as the application gives them, end exclusive. Nothing is
// checked: callers ask for the number of selections first, and selection() deals with an end that
// is not after the start.
std::optional<std::pair<int, int>> AtspiBackend::selectionRange(const Ref &ref)
{
    const QDBusMessage reply = call(ref, textInterface, QStringLiteral("GetSelection"), {0});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    return std::make_pair(reply.arguments().at(0).toInt(), reply.arguments().at(1).toInt());
}

// The expansion's view of the bus: text, selections and embedded children over AT-SPI.
class AtspiBackend::Hypertext final : public HypertextSelection::Source
{
public:
    explicit Hypertext(AtspiBackend &backend)
        : m_backend(backend)
    {
    }

    // The characters from start up to, but not including, end. None means no text interface or no
    // answer, which differs from an empty string.
    std::optional<QString> text(const HypertextSelection::Object &object, int start, int end) override
    {
        if (!m_backend.offers(refOf(object), textInterface))
            return std::nullopt;
        const QVariant value = firstArgument(m_backend.call(refOf(object), textInterface, QStringLiteral("GetText"), {start, end}));
        if (!value.isValid())
            return std::nullopt;
        return value.toString();
    }

    // None both where nothing is selected and where there is no answer. Further selections of the
    // same element are not looked at.
    std::optional<std::pair<int, int>> selection(const HypertextSelection::Object &object) override
    {
        const Ref ref = refOf(object);
        if (!m_backend.offers(ref, textInterface))
            return std::nullopt;
        const QVariant count = firstArgument(m_backend.call(ref, textInterface, QStringLiteral("GetNSelections")));
        if (!count.isValid() || count.toInt() <= 0)
            return std::nullopt;
        return m_backend.selectionRange(ref);
    }

    // From a character position to the element embedded there, in three steps: the link's index at
    // the offset, the link with that index, and the link's first object. A failure at any step
    // gives none.
    std::optional<HypertextSelection::Object> embedded(const HypertextSelection::Object &object, int offset) override
    {
        const Ref ref = refOf(object);
        if (!m_backend.offers(ref, hypertextInterface))
            return std::nullopt;
        const QVariant index = firstArgument(m_backend.call(ref, hypertextInterface, QStringLiteral("GetLinkIndex"), {offset}));
        // A negative index is the answer for an ordinary character, one with no link on it.
        if (!index.isValid() || index.toInt() < 0)
            return std::nullopt;
        const auto link = referenceFrom(firstArgument(m_backend.call(ref, hypertextInterface, QStringLiteral("GetLink"), {index.toInt()})));
        if (!link)
            return std::nullopt;
        const auto child = referenceFrom(
            firstArgument(m_backend.call(Ref{link->first, link->second}, hyperlinkInterface, QStringLiteral("GetObject"), {0})));
        if (!child)
            return std::nullopt;
        return HypertextSelection::Object{child->first, child->second};
    }

    bool isBlock(const HypertextSelection::Object &object) override
    {
        const Ref ref = refOf(object);
        // Browsers name the layout of each element; roles stand in where they do not.
        const QVariant value = firstArgument(m_backend.call(ref, accessibleInterface, QStringLiteral("GetAttributes")));
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument argument = value.value<QDBusArgument>();
            if (argument.currentSignature() == QLatin1String("a{ss}")) {
                const auto attributes = qdbus_cast<QMap<QString, QString>>(argument);
                const QString display = attributes.value(QStringLiteral("display"));
                // Once a layout is named it settles the matter and the role is not asked: "block",
                // "flex" and "table-cell" are blocks, "inline" and "inline-block" are not.
                // "contents" is not one either, since such an element makes no box of its own.
                if (!display.isEmpty())
                    return !display.startsWith(QLatin1String("inline")) && display != QLatin1String("contents");
            }
        }
        // An element that gives no role counts as invalid and so as running text.
        switch (m_backend.role(ref).value_or(ATSPI_ROLE_INVALID)) {
        case ATSPI_ROLE_PARAGRAPH:
        case ATSPI_ROLE_HEADING:
        case ATSPI_ROLE_SECTION:
        case ATSPI_ROLE_LIST:
        case ATSPI_ROLE_LIST_ITEM:
        case ATSPI_ROLE_BLOCK_QUOTE:
        case ATSPI_ROLE_TABLE_ROW:
        case ATSPI_ROLE_ARTICLE:
        case ATSPI_ROLE_FORM:
        case ATSPI_ROLE_PANEL:
        case ATSPI_ROLE_CAPTION:
        case ATSPI_ROLE_HEADER:
        case ATSPI_ROLE_FOOTER:
        case ATSPI_ROLE_LANDMARK:
        case ATSPI_ROLE_DOCUMENT_WEB:
            return true;
        default:
            return false;
        }
    }

    bool isPassword(const HypertextSelection::Object &object) override
    {
        return m_backend.role(refOf(object)) == quint32(ATSPI_ROLE_PASSWORD_TEXT);
    }

    static Ref refOf(const HypertextSelection::Object &object) { return Ref{object.service, object.path}; }

private:
    // Held by reference, so a source must not outlive its backend; selection() makes one on the
    // stack for a single expansion.
    AtspiBackend &m_backend;
};

// An element without a role is not taken for a window. Dialogs are not in the list, so their text
// is still considered.
bool AtspiBackend::isTopLevel(const Ref &ref)
{
    switch (role(ref).value_or(ATSPI_ROLE_INVALID)) {
    case ATSPI_ROLE_APPLICATION:
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DESKTOP_FRAME:
        return true;
    default:
        return false;
    }
}

// Where this element's embedded character stands in its parent's text, or none when it is not part
// of a text.
std::optional<int> AtspiBackend::offsetInParent(const Ref &ref)
{
    if (!offers(ref, hyperlinkInterface))
        return std::nullopt;
    const QVariant value = firstArgument(
        call(ref, propertiesInterface, QStringLiteral("Get"), {hyperlinkInterface, QStringLiteral("StartIndex")}));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // The property comes wrapped in a variant. A value that is no number and a negative one both
    // mean there is no position.
    const int offset = value.value<QDBusVariant>().variant().toInt(&ok);
    if (!ok || offset < 0)
        return std::nullopt;
    return offset;
}

// None means the element cannot say; an empty Selected means it answered and nothing is selected.
// Callers pass this difference on, so the two kinds of early return must not be mixed up.
std::optional<HypertextSelection::Selected> AtspiBackend::selection(const Ref &ref)
{
    // A window or the application is no text holder, whatever its Text interface says:
    // Chromium and Electron applications answer there, with nothing selected, while
    // they keep the page's tree to themselves. That is no answer.
    if (!offers(ref, textInterface) || isTopLevel(ref))
        return std::nullopt;
    const QVariant count = firstArgument(call(ref, textInterface, QStringLiteral("GetNSelections")));
    if (!count.isValid())
        return std::nullopt;
    // Also covers the negative count some implementation may give; from here on at least one
    // selection is claimed.
    if (count.toInt() <= 0)
        return HypertextSelection::Selected();
    std::optional<std::pair<int, int>> range = selectionRange(ref);
    if (!range)
        return std::nullopt;
    // An empty or reversed range is a bare caret position: an answer, with nothing selected.
    if (range->second <= range->first)
        return HypertextSelection::Selected();
    // A selection that goes on beyond this element (a link, a paragraph) belongs to the
    // ancestor whose selected range holds this element's embedded character.
    Ref holder = ref;
    // Climbs while each ancestor's selection covers the element below it. The limit bounds the
    // calls and ends a tree whose parents run in a circle.
    for (int depth = 0; depth < HypertextSelection::depthLimit; ++depth) {
        const std::optional<int> offset = offsetInParent(holder);
        if (!offset)
            break;
        const std::optional<Ref> up = parentRef(holder);
        if (!up || !offers(*up, textInterface) || isTopLevel(*up))
            break;
        const QVariant upCount = firstArgument(call(*up, textInterface, QStringLiteral("GetNSelections")));
        if (!upCount.isValid() || upCount.toInt() <= 0)
            break;
        const std::optional<std::pair<int, int>> upRange = selectionRange(*up);
        // The end is exclusive. With an ancestor's selection of 3 to 9, an element embedded at 5
        // leads up to it; one embedded at 9 lies just behind the selection, and the climb stops.
        if (!upRange || *offset < upRange->first || *offset >= upRange->second)
            break;
        // Holder and range move together: the offsets mean something only in the text of the
        // element they came from.
        holder = *up;
        range = upRange;
    }
    Hypertext source(*this);
    // Expansion starts from the topmost holder and goes back down, so text selected in the
    // holder's other embedded children is found as well, not just that of the element asked about.
    return HypertextSelection::expand(source, {holder.service, holder.path}, range->first, range->second);
}

// Keeps the two cases of selection() apart: none for no answer, an empty string for nothing
// selected.
std::optional<QString> AtspiBackend::selectedText(const Element &element)
{
    const auto ref = refOf(element);
    if (!ref)
        return std::nullopt;
    const std::optional<HypertextSelection::Selected> selected = selection(*ref);
    if (!selected)
        return std::nullopt;
    return selected->text;
}

// One box around the selected pieces, in logical pixels. It reads the selection from the bus anew
// rather than reusing an earlier selectedText(). Pieces without a box are passed over; if none has
// one, the result is none.
std::optional<QRectF> AtspiBackend::selectionBounds(const Element &element)
{
    const auto ref = refOf(element);
    if (!ref)
        return std::nullopt;
    const std::optional<HypertextSelection::Selected> selected = selection(*ref);
    if (!selected)
        return std::nullopt;
    std::optional<QRect> box;
    for (const HypertextSelection::Piece &piece : selected->pieces) {
        if (const std::optional<QRect> pieceBox = rangeBox({piece.object.service, piece.object.path}, piece.start, piece.end))
            box = box ? box->united(*pieceBox) : *pieceBox;
    }
    if (!box)
        return std::nullopt;
    // Converted after the boxes are joined, so the joining is done in whole device pixels.
    return X11Connection::toLogical(QRectF(*box));
}

// Expects end to be after start; the result is in device pixels.
std::optional<QRect> AtspiBackend::rangeBox(const Ref &ref, int start, int end)
{
    // Toolkits disagree on whether a range's end offset is measured too (Qt's bridge
    // measures it, which past the end of the text makes the application warn), so
    // only offsets of selected characters are asked for: the range up to the last
    // one, and the last one on its own.
    const uint screen = uint(ATSPI_COORD_TYPE_SCREEN);
    // For a range of 4 to 9 the last character is 8: its own box is asked for, then the range 4 to
    // 8, and the two are joined. For 4 to 5 the single character is all there is, and the second
    // call is left out.
    const int last = end - 1;
    std::optional<QRect> box = extents(ref, QStringLiteral("GetCharacterExtents"), {last, screen});
    if (last > start) {
        if (const std::optional<QRect> rest = extents(ref, QStringLiteral("GetRangeExtents"), {start, last, screen}))
            box = box ? box->united(*rest) : *rest;
    }
    return box;
}

// Finds a document that has no text interface itself, so that its selection is spread over the
// elements inside it. It looks upwards from the element first, then a little way down. None sends
// the caller back to the ordinary selection.
std::optional<AtspiBackend::Ref> AtspiBackend::splitDocumentOf(const Ref &ref)
{
    const auto isDocument = [](quint32 kind) {
        switch (kind) {
        case ATSPI_ROLE_DOCUMENT_FRAME:
        case ATSPI_ROLE_DOCUMENT_TEXT:
        case ATSPI_ROLE_DOCUMENT_WEB:
        case ATSPI_ROLE_DOCUMENT_EMAIL:
        case ATSPI_ROLE_DOCUMENT_SPREADSHEET:
        case ATSPI_ROLE_DOCUMENT_PRESENTATION:
            return true;
        default:
            return false;
        }
    };
    // A document with a text of its own (a web page) holds its selection there.
    Ref at = ref;
    for (int depth = 0; depth < documentSearchDepth; ++depth) {
        const quint32 kind = role(at).value_or(ATSPI_ROLE_INVALID);
        // The nearest document settles it either way: if it has text of its own, no document
        // further up is tried.
        if (isDocument(kind))
            return offers(at, textInterface) ? std::nullopt : std::optional<Ref>(at);
        // A window, dialog or application marks the end of what can enclose the element, and an
        // element without a role gives nothing to go on.
        if (kind == ATSPI_ROLE_INVALID || kind == ATSPI_ROLE_APPLICATION || kind == ATSPI_ROLE_FRAME
            || kind == ATSPI_ROLE_WINDOW || kind == ATSPI_ROLE_DIALOG || kind == ATSPI_ROLE_DESKTOP_FRAME)
            break;
        const std::optional<Ref> up = parentRef(at);
        if (!up)
            break;
        at = *up;
    }
    // An element without text of its own may be the window the document is shown in
    // (Writer marks its edit window focused, and while table cells are selected no
    // paragraph): a few levels down.
    if (offers(ref, textInterface))
        return std::nullopt;
    QList<std::pair<Ref, int>> ahead{{ref, 0}};
    int looked = 0;
    // Breadth first, so the nearest document is met first. Depth and number of elements are both
    // limited because each element costs calls that block.
    while (!ahead.isEmpty() && looked < documentBelowBudget) {
        const auto [node, depth] = ahead.takeFirst();
        ++looked;
        // The starting element was the first one looked at on the way up, so its role is not asked
        // again.
        if (node != ref && isDocument(role(node).value_or(ATSPI_ROLE_INVALID)))
            return offers(node, textInterface) ? std::nullopt : std::optional<Ref>(node);
        if (depth < documentBelowDepth) {
            const QList<Ref> kids = children(node);
            for (const Ref &kid : kids)
                ahead.append({kid, depth + 1});
        }
    }
    return std::nullopt;
}

// The selected pieces of a document in reading order, each with its box if it has one. None means
// there is no such document; an empty list means one was found but no selected text in it. When
// the budget runs out, what has been gathered so far is returned.
std::optional<QList<AccessibilityBackend::SelectedPart>> AtspiBackend::documentSelection(const Element &element)
{
    const auto ref = refOf(element);
    if (!ref)
        return std::nullopt;
    const std::optional<Ref> document = splitDocumentOf(*ref);
    if (!document)
        return std::nullopt;
    QList<SelectedPart> parts;
    // Depth first, each element before its children: the document's order.
    QList<Ref> ahead{*document};
    int looked = 0;
    while (!ahead.isEmpty() && looked < documentSearchBudget) {
        const Ref node = ahead.takeLast();
        ++looked;
        // A password field's text is never read, nor anything inside it.
        if (node != *document && role(node) == quint32(ATSPI_ROLE_PASSWORD_TEXT))
            continue;
        if (node != *document && offers(node, textInterface)) {
            // However many selections the element claims, only so many are asked for.
            const int count = std::min(firstArgument(call(node, textInterface, QStringLiteral("GetNSelections"))).toInt(),
                                       selectionsPerElement);
            for (int index = 0; index < count; ++index) {
                const QDBusMessage reply = call(node, textInterface, QStringLiteral("GetSelection"), {index});
                // A failed reply ends this element's selections, while an empty range or text
                // below only skips that one.
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
                    break;
                const int start = reply.arguments().at(0).toInt();
                const int end = reply.arguments().at(1).toInt();
                if (end <= start)
                    continue;
                const QString text =
                    firstArgument(call(node, textInterface, QStringLiteral("GetText"), {start, end})).toString();
                if (text.isEmpty())
                    continue;
                SelectedPart part{text, std::nullopt};
                // The text counts even where the application gives no box for it; bounds then
                // stays none.
                if (const std::optional<QRect> box = rangeBox(node, start, end))
                    part.bounds = X11Connection::toLogical(QRectF(*box));
                parts << part;
            }
        }
        const QList<Ref> kids = children(node);
        // The list is used as a stack, so the children go on in reverse: for A and B, B is put
        // down first and A taken next, with everything inside A coming before B.
        for (auto kid = kids.crbegin(); kid != kids.crend(); ++kid)
            ahead << *kid;
    }
    return parts;
}

// Shared by the two text measurements, whose replies differ only in the method asked. The box is
// in the coordinates named in the arguments.
std::optional<QRect> AtspiBackend::extents(const Ref &ref, const QString &method, const QVariantList &args)
{
    if (!offers(ref, textInterface))
        return std::nullopt;
    const QDBusMessage reply = call(ref, textInterface, method, args);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 4)
        return std::nullopt;
    const QVariantList box = reply.arguments();
    const QRect rect(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt());
    // A box without area says nothing about where the text is, and joining it with others could
    // stretch the result to a place where no text stands.
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

// Level by level, so the menu bar nearest to a window's top is found. None when there is no window
// or the bar lies deeper than the limit.
AccessibilityBackend::Element AtspiBackend::menuBar(const Element &application)
{
    const auto app = refOf(application);
    if (!app)
        return {};
    // The menu bar sits near the top of its window: a few levels down at most.
    QList<Ref> level = windows(*app, false);
    // The windows themselves are the first of the four levels, so the search reaches three levels
    // below them.
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<Ref> next;
        for (const Ref &node : std::as_const(level)) {
            if (role(node) == quint32(ATSPI_ROLE_MENU_BAR))
                return element(node);
            next += children(node);
        }
        level = next;
    }
    return {};
}

// The bar's direct children as they come, without a look at their roles.
QList<AccessibilityBackend::Element> AtspiBackend::menus(const Element &menuBar)
{
    QList<Element> out;
    if (const auto ref = refOf(menuBar)) {
        const QList<Ref> kids = children(*ref);
        for (const Ref &kid : kids)
            out << element(kid);
    }
    return out;
}

QList<AccessibilityBackend::Element> AtspiBackend::menuItems(const Element &menu)
{
    QList<Element> out;
    const auto ref = refOf(menu);
    if (!ref)
        return out;
    QList<Ref> kids = children(*ref);
    // Some toolkits put the menu itself below its entry in the menu bar.
    if (kids.size() == 1) {
        const std::optional<quint32> kind = role(kids.first());
        if (kind == quint32(ATSPI_ROLE_MENU) || kind == quint32(ATSPI_ROLE_POPUP_MENU))
            kids = children(kids.first());
    }
    for (const Ref &kid : std::as_const(kids))
        out << element(kid);
    return out;
}

// The key binding of the item's first action, in whatever notation the toolkit uses; it is not
// taken apart here. An empty binding counts as no shortcut.
std::optional<QString> AtspiBackend::shortcut(const Element &item)
{
    const auto ref = refOf(item);
    if (!ref)
        return std::nullopt;
    const QVariant binding = firstArgument(call(*ref, actionInterface, QStringLiteral("GetKeyBinding"), {0}));
    if (!binding.isValid() || binding.toString().isEmpty())
        return std::nullopt;
    return binding.toString();
}

// None when the state cannot be read, so callers can tell "unknown" from "disabled". Either of the
// two states is enough, as toolkits do not agree on which one they set.
std::optional<bool> AtspiBackend::isEnabled(const Element &item)
{
    const auto ref = refOf(item);
    const std::optional<quint64> state = ref ? states(*ref) : std::nullopt;
    if (!state)
        return std::nullopt;
    return hasState(*state, ATSPI_STATE_ENABLED) || hasState(*state, ATSPI_STATE_SENSITIVE);
}

// Runs the item's first action. True means the application accepted it, not that its effect is
// complete; an error reply or a timeout gives false.
bool AtspiBackend::press(const Element &item)
{
    const auto ref = refOf(item);
    return ref && firstArgument(call(*ref, actionInterface, QStringLiteral("DoAction"), {0})).toBool();
}

AccessibilityBackend::SwitchOn AtspiBackend::switchOnAccessibility()
{
    // The session's switch; toolkits and browsers that follow it turn their trees on.
    // Never the screen-reader switch, which would start a screen reader.
    QDBusConnection session = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.a11y.Bus");
    const QString path = QStringLiteral("/org/a11y/bus");
    const QString status = QStringLiteral("org.a11y.Status");
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get.setArguments({status, QStringLiteral("IsEnabled")});
    const QVariant current = firstArgument(session.call(get, QDBus::Block, callTimeoutMs));
    // Read first so that the caller learns whether this call made the change. If the reading
    // fails, the switch is set all the same.
    if (current.isValid() && current.value<QDBusVariant>().variant().toBool())
        return SwitchOn::AlreadyOn;
    QDBusMessage set = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Set"));
    // Set takes its value as a variant; a plain bool would be sent with another signature and not
    // match the method.
    set.setArguments({status, QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(true))});
    const QDBusMessage reply = session.call(set, QDBus::Block, callTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? SwitchOn::Changed : SwitchOn::Failed;
}

// Whether the application's tree holds anything beyond its bare windows. False also when it does
// not answer, or does not name its toolkit.
bool AtspiBackend::showsItsWidgets(const Element &application)
{
    const auto app = refOf(application);
    if (!app)
        return false;
    // Chromium registers its frames before it has a tree, and it may build the tree
    // in its own time: its frames say nothing about what it shows.
    const QVariantList toolkitName{QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("ToolkitName")};
    const QVariant toolkit = firstArgument(call(*app, propertiesInterface, QStringLiteral("Get"), toolkitName));
    if (!toolkit.isValid())
        return false;
    if (toolkit.value<QDBusVariant>().variant().toString().compare(QLatin1String("Chromium"), Qt::CaseInsensitive) == 0)
        return false;
    const QList<Ref> shown = windows(*app, false);
    for (const Ref &window : shown) {
        // A single window with a child is enough, so the search ends there rather than listing the
        // children of the others.
        if (!children(window).isEmpty())
            return true;
    }
    return false;
}
