#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The sixteen colours of every view that draws an answer (the balloon, its
// turns, the Markdown blocks, the code block, the animation view) and of the
// history window. Each has a dark and a light value; a view resolves it when it
// paints, with the appearance in effect then, so an open balloon follows a
// switch of the desktop's colour scheme (repaint on Appearance::darkChanged).
// The values are fixed: no setting changes them.
class Palette
{
public:
    struct Color
    {
        QColor dark;
        QColor light;

        QColor resolve(bool darkAppearance) const { return darkAppearance ? dark : light; }
        // The value for the desktop's current appearance (Appearance::shared()).
        QColor current() const;

        friend bool operator==(const Color &, const Color &) = default;
    };

    static const Color &accent();          // accent text and symbols, list markers, callout symbols
    static const Color &muted();           // least prominent text: captions, language labels
    static const Color &secondary();       // secondary text and idle symbols
    static const Color &hairline();        // 1-point outlines and dividers (translucent)
    static const Color &raised();          // fills of controls and chips on the surface
    static const Color &surface();         // background of the balloon and of tables
    static const Color &ink();             // primary text
    static const Color &highlight();       // marker-pen background of quoted text (translucent)
    static const Color &onMarker();        // text and symbols on a marker fill
    static const Color &marker();          // bright fills: send button, quote bar, callout border
    static const Color &danger();          // failures
    static const Color &warning();         // notices under a finished turn
    static const Color &codeBackground();  // fill of a code block
    static const Color &canvas();          // window backgrounds of the history window
    static const Color &codeSpan();        // background of inline code (translucent)
    static const Color &link();            // links in Markdown text

    // Every colour with its name, in the order above.
    static QList<std::pair<QString, Color>> all();
};
