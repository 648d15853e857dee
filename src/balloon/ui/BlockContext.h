#pragma once

#include "balloon/Palette.h"

#include <QColor>
#include <QUrl>

#include <functional>

class OwnClipboard;
class TimerSource;

// What every block widget of one answer draws and acts with. Owned by the
// MarkdownView and shared by all its blocks, which read it whenever they draw or
// restyle; when the view changes it, it asks every block to restyle.
struct BlockContext
{
    qreal scale = 1.0;
    bool dark = false;
    // The code blocks' Copy writes here; without one it is disabled.
    OwnClipboard *clipboard = nullptr;
    // Makes the timers of copy confirmations (tests pass a fake).
    TimerSource *timers = nullptr;
    // Called when the user activates a link in the text.
    std::function<void(const QUrl &)> openLink;

    // A palette colour for this appearance, faded by `opacity` (quotes draw their
    // content fainter).
    QColor color(const Palette::Color &color, qreal opacity = 1.0) const
    {
        QColor value = color.resolve(dark);
        value.setAlphaF(float(value.alphaF() * opacity));
        return value;
    }
};
