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
    // When set, answers the waits for the keys instead of `modifiersReleased`
    // (a desktop test waits on the real keyboard).
    std::function<bool(int timeoutMs)> onWait;

    bool waitForKeysReleased(int timeoutMs) override
    {
        ++modifierWaits;
        return onWait ? onWait(timeoutMs) : modifiersReleased;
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
