#pragma once

#include <QString>

// Whether Brindlark starts when the user logs in.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // The real state, as the desktop will act on it at the next login.
    virtual bool isEnabled() const = 0;
    // Registers or unregisters the program. On failure returns false and sets
    // `error` to a sentence that says why.
    virtual bool setEnabled(bool enabled, QString *error = nullptr) = 0;
};
