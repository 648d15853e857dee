#pragma once

#include "platform/KeySender.h"

#include <functional>

// Records the keys the program types; onCopy plays the application's reaction.
class FakeKeySender final : public KeySender
{
public:
    bool modifiersReleased = true;
    bool sendWorks = true;
    int modifierWaits = 0;
    int copiesSent = 0;
    std::function<void()> onCopy;

    bool waitForModifiersReleased(int) override
    {
        ++modifierWaits;
        return modifiersReleased;
    }
    bool sendCopy() override
    {
        if (!sendWorks)
            return false;
        ++copiesSent;
        if (onCopy)
            onCopy();
        return true;
    }
};
