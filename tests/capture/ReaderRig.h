#pragma once

#include "capture/SelectionReader.h"
#include "platform/AppIdentity.h"
#include "platform/AtspiBackend.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/X11Connection.h"
#include "platform/X11FrontmostApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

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

// A read's outcome in a failure message.
inline QString describe(const SelectionReader::Outcome &outcome)
{
    using Kind = SelectionReader::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::Text: return QStringLiteral("text \"%1\"").arg(outcome.selection.text);
    case Kind::Empty: return QStringLiteral("empty");
    case Kind::Unknown: return QStringLiteral("unknown");
    case Kind::Secure: return QStringLiteral("secure");
    }
    return {};
}

// The selection (PRIMARY) as this process sees it.
inline QString primaryText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}
