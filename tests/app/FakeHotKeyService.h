/*
 * Keeps hot-key registrations in memory, so press() runs the handler last stored for an id and
 * does nothing for an id that was refused or unregistered.
 */
#pragma once

#include "app/services/HotKeyService.h"

#include <QMap>

// The hot-key registry as a map; the test presses keys by id.
class FakeHotKeyService final : public HotKeyService
{
public:
    struct Registration
    {
        int key = 0;
        quint32 modifiers = 0;
        bool repeats = false;
        Handler handler;
    };

    QMap<quint32, Registration> registered;
    // Ids the desktop refuses: registering them leaves nothing.
    QList<quint32> refused;
    // Every attempt in call order, refused ids and repeats included.
    QList<quint32> registerCalls;

    void registerKey(quint32 id, int key, quint32 modifiers, bool repeats, Handler handler) override
    {
        registerCalls.append(id);
        // The old entry goes before the refusal check, so registering a refused id again also
        // loses the registration it had.
        registered.remove(id);
        if (!refused.contains(id))
            registered.insert(id, {key, modifiers, repeats, std::move(handler)});
    }
    void unregister(const QList<quint32> &ids) override
    {
        for (quint32 id : ids)
            registered.remove(id);
    }
    bool isRegistered(quint32 id) const override { return registered.contains(id); }

    void press(quint32 id)
    {
        if (const auto it = registered.constFind(id); it != registered.cend() && it->handler)
            it->handler();
    }
};
