#pragma once

#include <QString>

// Filters that keep only some Unicode scalars of a text, in their order, changing
// nothing else (no case folding, no normalisation). Used to count letters, digits
// and CJK characters, and to build comparison texts.

// Keeps letters, marks and numbers (Unicode general categories L, M and N).
QString onlyAlphanumerics(const QString &text);

// Keeps Hangul syllables (U+AC00–U+D7AF), Hiragana and Katakana (U+3040–U+30FF) and
// CJK unified ideographs (U+4E00–U+9FFF); no other CJK block.
QString onlyCJK(const QString &text);

// The tests behind the two filters, one Unicode scalar at a time.
bool isAlphanumericScalar(char32_t scalar);
bool isCJKScalar(char32_t scalar);
