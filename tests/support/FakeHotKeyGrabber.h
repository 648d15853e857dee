#pragma once

#include "platform/HotKeyGrabber.h"

#include <QHash>
#include <QList>

// Records grabs and lets the test press keys and hold modifiers.
class FakeHotKeyGrabber final : public HotKeyGrabber
{
public:
    using HotKeyGrabber::HotKeyGrabber;

    int grab(quint32 id, const Combination &combination) override
    {
        grabCalls.append(id);
        if (const auto it = refusals.constFind(combination); it != refusals.cend())
            return *it;
        grabs.insert(id, combination);
        return 0;
    }
    void ungrab(quint32 id) override
    {
        ungrabCalls.append(id);
        grabs.remove(id);
    }
    quint32 heldModifiers() const override { return held; }

    // A press as the display would report it: the combination's modifiers go down with it.
    void press(quint32 id, quint32 timestamp = 0)
    {
        held = grabs.value(id).modifiers;
        Q_EMIT pressed(id, timestamp);
    }
    void release(quint32 id, quint32 timestamp = 0) { Q_EMIT released(id, timestamp); }
    void lose(quint32 id, int status)
    {
        grabs.remove(id);
        Q_EMIT lost(id, status);
    }

    QHash<quint32, Combination> grabs;
    QHash<Combination, int> refusals; // combinations another program holds, with the status
    QList<quint32> grabCalls;
    QList<quint32> ungrabCalls;
    quint32 held = 0;
};
