#pragma once

// The children of an element of another application's accessibility tree, asked
// directly over the accessibility bus: what the capture tests walk to find a window
// or a page before they read it.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QString>

#include <utility>

inline QList<std::pair<QString, QString>> accessibleChildren(QDBusConnection &bus, const QString &service,
                                                             const QString &path)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                                      QStringLiteral("GetChildren"));
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 2000);
    QList<std::pair<QString, QString>> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const QDBusArgument children = reply.arguments().first().value<QDBusArgument>();
    children.beginArray();
    while (!children.atEnd()) {
        QString name;
        QDBusObjectPath object;
        children.beginStructure();
        children >> name >> object;
        children.endStructure();
        out.append({name, object.path()});
    }
    children.endArray();
    return out;
}
