#pragma once

#include <QObject>

class QDBusMessage;

// Windows of every application becoming active or inactive, as the applications
// tell assistive technology (AT-SPI's window:activate and window:deactivate). Heard
// on the accessibility bus connection of Qt's own bridge, so only while the bridge
// is up, which is when a screen reader could hear anything of this program. Nothing
// is registered with the accessibility registry: no application is asked for
// events it would not send anyway. Main thread only.
class WindowActivations : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts listening once Qt's bridge is connected; cheap to call again. True
    // while listening.
    bool listen();

Q_SIGNALS:
    void activated();
    void deactivated();

private Q_SLOTS:
    void activate(const QDBusMessage &message);
    void deactivate(const QDBusMessage &message);

private:
    bool m_listening = false;
};
