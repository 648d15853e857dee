#pragma once

#include "platform/LoginItem.h"

// A login item that is a flag. `refusal` non-empty makes setEnabled fail with that text.
class FakeLoginItem final : public LoginItem
{
public:
    bool enabled = false;
    QString refusal;
    int calls = 0;

    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on, QString *error = nullptr) override
    {
        ++calls;
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        enabled = on;
        return true;
    }
};
