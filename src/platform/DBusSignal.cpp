#include "platform/DBusSignal.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

namespace DBusSignal {

bool connect(QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
             const QString &name, QObject *receiver, const char *slot, const Logger &logger)
{
    // Whatever D-Bus type a slot takes must be known by its name before Qt parses the slot.
    static const bool registered = [] {
        qRegisterMetaType<QDBusVariant>();
        qRegisterMetaType<QDBusObjectPath>();
        qRegisterMetaType<QDBusSignature>();
        qRegisterMetaType<QDBusUnixFileDescriptor>();
        qRegisterMetaType<QDBusArgument>();
        qRegisterMetaType<QDBusMessage>();
        return true;
    }();
    Q_UNUSED(registered);
    if (bus.connect(service, path, interface, name, receiver, slot))
        return true;
    // SLOT() puts a digit before the signature.
    const QString handler = QString::fromLatin1(slot && *slot ? slot + 1 : "");
    const QString reason = bus.lastError().isValid() ? bus.lastError().message() : QStringLiteral("no reason given");
    logger.error(QStringLiteral("could not follow the D-Bus signal %1.%2 of %3 at %4 with %5 (%6); its changes will "
                                "not be seen"),
                 {Logger::pub(interface), Logger::pub(name), Logger::pub(service), Logger::pub(path),
                  Logger::pub(handler), Logger::pub(reason)});
    return false;
}

} // namespace DBusSignal
