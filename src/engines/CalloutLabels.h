#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The callout kinds an answer may end with, and their bold labels in the
// languages we know. Prompts take their labels from here; the Markdown view
// recognises a callout line by its label in any of these languages.
namespace CalloutLabels {

struct Kind
{
    QString symbol;                // name of the symbol image shown beside the callout
    QMap<QString, QString> names;  // language name ("English", "Arabic", …) → label

    bool operator==(const Kind &) const = default;
};

// The six kinds, in their fixed order. Built once, never changed.
const QList<Kind> &kinds();

// The label of the kind whose English label is `englishLabel`, in `language`;
// the English label itself when no kind has it or the kind lacks that language.
QString label(const QString &englishLabel, const QString &language);

} // namespace CalloutLabels

// Whether a text should be laid out right to left: among the letters near its
// start, right-to-left ones outnumber the others.
bool isMostlyRightToLeft(const QString &text);
