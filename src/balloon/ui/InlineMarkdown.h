#pragma once

#include "platform/AnswerFonts.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextLayout>

// The inline formatting of answer text: emphasis, strong emphasis, code spans,
// strike-through and links, read with the usual inline Markdown rules (delimiter
// runs and their flanking, backslash escapes, entity references, inline links
// and autolinks). Raw HTML is never interpreted: it shows as the text it is.
// Reading never fails; what does not form a construct stays literal text.
namespace InlineMarkdown {

enum Flag : quint8 {
    Strong = 1,
    Emphasis = 2,
    Code = 4,
    Strike = 8,
};

// A stretch of text with one set of attributes.
struct Run
{
    QString text;
    quint8 flags = 0;
    QString link;  // the destination of the link the run is part of, empty for none

    friend bool operator==(const Run &, const Run &) = default;
};

// The runs of a text, in order; neighbours never share all their attributes.
QList<Run> parse(const QString &text);

} // namespace InlineMarkdown

// Text with character formats, ready for a text document.
struct StyledText
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// The colours inline formatting draws with.
struct InlineColors
{
    QColor ink;
    QColor link;
    QColor codeSpan;
};

// Inline Markdown as styled text. Line feeds become spaces (a paragraph's lines
// flow together). Code spans are monospaced at 0.9 of `size`, regular and upright,
// on the code-span background; strong emphasis turns a regular `weight` semibold
// and any other bold; emphasis is italic; strike-through is struck; links are
// underlined in the link colour and keep their destination (as an anchor).
StyledText inlineMarkdown(const QString &text, qreal size, QFont::Weight weight, AnswerFonts::Design design,
                          const InlineColors &colors);
