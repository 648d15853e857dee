#pragma once

#include <QList>

#include <functional>

// The registry of the program's global hot keys, as the controller uses it.
// Modifiers are HotKeyModifier bits (platform/HotKeyGrabber.h); keys are Qt::Key values.
class HotKeyService
{
public:
    using Handler = std::function<void()>;

    virtual ~HotKeyService() = default;

    // Replaces what the id had. A combination the desktop refuses is logged and left out.
    virtual void registerKey(quint32 id, int key, quint32 modifiers, bool repeats, Handler handler) = 0;
    // Removes each id that is registered.
    virtual void unregister(const QList<quint32> &ids) = 0;
    virtual bool isRegistered(quint32 id) const = 0;
};
