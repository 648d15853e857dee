#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The reader's standing notes as the model's remember and forget markers change
// them. Pure rules; the controller applies the result (AppModel::updateStandingNotes).
class StandingNotes
{
public:
    // Notes kept after an update; the oldest go first.
    static constexpr qsizetype maximumNotes = 8;
    // User-perceived characters kept of a remembered note.
    static constexpr qsizetype maximumNoteLength = 240;

    // The notes after one answer's markers: a forget "all" empties the list;
    // other forget items that read as whole numbers name 1-based positions in
    // `notes` as it stands now, all removed at once; then each remembered note
    // (cut to its first 240 characters) is appended unless a note equal to it
    // ignoring case is already there; the newest 8 are kept.
    static QStringList apply(const QStringList &notes, const QStringList &remember, const QStringList &forget);

    // The position a forget item names: an optional sign and decimal digits only.
    // A number too large for the list (however many digits) reads as a position
    // past any list, never as a wrapped value; none when it is not a number.
    static std::optional<qint64> position(QStringView item);
};
