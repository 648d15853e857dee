#pragma once

#include <QUrl>

// Decides which redirects an API request may follow. A request carries its key in a
// header that would go along with any redirect, so only redirects that keep the
// scheme, host and port of the address the request was first sent to are followed.
class APIOriginRedirects
{
public:
    // True when a redirect from a request first sent to `original` may go to `target`.
    // Both must be present; scheme, host and port must each be absent in both or
    // present and equal in both.
    static bool allows(const QUrl &original, const QUrl &target);
};
