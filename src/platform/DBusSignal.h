#pragma once

#include <QString>

class Logger;
class QDBusConnection;
class QObject;

// Following a signal of another program on a D-Bus connection. Qt resolves a
// string slot's argument types by name, and a D-Bus type nobody has registered by
// name yet (QDBusVariant) makes the connection fail without a word; so the D-Bus
// types are registered first, and a connection that fails all the same is said
// once in the log rather than leaving the program deaf to that signal.
namespace DBusSignal {

// Connects `slot` (as SLOT() gives it) of `receiver` to the signal `name` of
// `interface` at `path`, sent by `service`. False, with one error line in
// `logger`, when nothing was connected.
bool connect(QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
             const QString &name, QObject *receiver, const char *slot, const Logger &logger);

} // namespace DBusSignal
