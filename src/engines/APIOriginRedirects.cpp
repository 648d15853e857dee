#include "engines/APIOriginRedirects.h"

bool APIOriginRedirects::allows(const QUrl &original, const QUrl &target)
{
    if (original.isEmpty() || target.isEmpty() || !original.isValid() || !target.isValid())
        return false;
    // An absent part reads as an empty text or port -1, so "absent in both" compares equal
    // and "present in only one" compares different.
    return original.scheme() == target.scheme() && original.host() == target.host()
           && original.port() == target.port();
}
