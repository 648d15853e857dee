#pragma once

#include "capture/SelectionReader.h"
#include "platform/AppIdentity.h"
#include "platform/AtspiBackend.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/X11Connection.h"
#include "platform/X11FrontmostApp.h"

// The reader with the real platform and the key sender of the test's choice, for the
// desktop reading tests.
template<typename Keys>
struct ReaderRig
{
    explicit ReaderRig(X11Connection &x11)
        : pasteboard(&x11)
        , frontmost(x11, identity)
    {
    }

    AtspiBackend accessibility;
    QtPasteboard pasteboard;
    OwnClipboard own{pasteboard};
    Keys keys;
    AppIdentity identity;
    X11FrontmostApp frontmost;
    SelectionReader reader{{accessibility, pasteboard, own, keys, frontmost}};
};
