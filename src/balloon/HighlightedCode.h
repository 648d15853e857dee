#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextLayout>

// Code with a foreground colour on every character: what the code block draws.
// Runs cover the text in order without gaps, and their ends always fall on the
// boundaries of user-perceived characters (an emoji or a letter with its marks
// is never split between two colours).
class HighlightedCode
{
public:
    // Kept small: a long block has thousands of runs and is coloured again at every streamed piece.
    struct Run
    {
        int start = 0;   // UTF-16 offset into text
        int length = 0;  // UTF-16 units
        QRgb rgba = 0;

        QColor color() const { return QColor::fromRgba(rgba); }

        friend bool operator==(const Run &, const Run &) = default;
    };

    QString text;
    QList<Run> runs;

    // The runs as character formats for a QTextLayout or QSyntaxHighlighter.
    QList<QTextLayout::FormatRange> formats() const;
    // The colour of the character at UTF-16 offset `position` (invalid outside the text).
    QColor colorAt(qsizetype position) const;

    friend bool operator==(const HighlightedCode &, const HighlightedCode &) = default;
};
