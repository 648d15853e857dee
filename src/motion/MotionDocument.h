#pragma once

#include <QString>

// The page an animation is shown in: the model's markup wrapped in a document of
// our own (a strict content security policy, the balloon's colours as CSS
// variables, a transparent page).
namespace MotionDocument {

// The full document for the model's markup.
QString build(const QString &html, bool dark);
// What identifies one load: the replay count, the appearance and the markup.
QString loadKey(const QString &html, int replay, bool dark);
// Whether the engine can load a document this long (it loads documents as data:
// addresses, which may not exceed 2 MiB once percent-encoded).
bool fitsEngine(const QString &document);
inline constexpr qsizetype maxAddressLength = 2 * 1024 * 1024;

} // namespace MotionDocument
