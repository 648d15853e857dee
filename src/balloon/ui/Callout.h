#pragma once

#include <QString>

#include <optional>

// A paragraph that opens with the bold label of one of the callout kinds (in any
// of the languages we know) followed by a colon: drawn as a box with the kind's
// symbol instead of as a plain paragraph.
struct Callout
{
    QString label;   // as the label table writes it, whatever the answer's letter case
    QString symbol;  // the kind's symbol name
    QString body;    // the rest of the paragraph, stripped; inline Markdown

    // The callout a paragraph's text (lines joined with "\n") opens with, if any.
    // A label with nothing after its colon is no callout.
    static std::optional<Callout> detect(const QString &text);

    friend bool operator==(const Callout &, const Callout &) = default;
};
