#pragma once

#include "balloon/HighlightCache.h"
#include "balloon/HighlightedCode.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

// Colours the code of a fenced block by token kind: one forward pass over the
// characters with a few rules per language family, not a parser. It draws with
// its own two colour sets, not the palette. Results are cached, so redrawing a
// streaming answer colours an unchanged block once. Main thread only.
//
// Offsets count user-perceived characters (grapheme clusters). "Letter" and
// "number" mean the Unicode properties of a character's first scalar
// (alphabetic; having a numeric value), not only ASCII.
class SyntaxHighlighter
{
public:
    enum class Kind : quint8 { Keyword, String, Comment, Number, Type, Function, Tag, Added, Removed };

    // Offsets fit 32 bits: code holds at most Characters::maxUnits units.
    struct Token
    {
        qint32 start = 0;  // first character
        qint32 end = 0;    // after the last character
        Kind kind = Kind::Keyword;

        friend bool operator==(const Token &, const Token &) = default;
    };

    // The colour of every token kind, and of the characters in no token.
    struct Colors
    {
        QColor plain;
        QColor keyword;
        QColor string;
        QColor comment;
        QColor number;
        QColor type;
        QColor function;
        QColor tag;
        QColor added;
        QColor removed;

        QColor of(Kind kind) const;
    };

    // Keyword sets are looked up with views into the code, without copying words.
    struct WordHash
    {
        using is_transparent = void;
        size_t operator()(QStringView word) const noexcept { return qHash(word); }
    };
    struct WordEqual
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    using WordSet = std::unordered_set<QString, WordHash, WordEqual>;

    // The rules of one language family for the general tokenizer.
    struct Spec
    {
        WordSet keywords;
        QStringList lineComments;                             // tried in order
        std::optional<std::pair<QString, QString>> blockComment;  // open, close
        bool backticks = false;        // a backtick starts a string, which may span lines
        bool tripleQuotes = false;     // three equal quotes start a string up to the next three
        bool caseInsensitive = false;  // words are lower-cased before the keyword lookup
        bool capitalTypes = false;     // an unknown capitalised word of two or more characters is a type
        bool dollarNames = false;      // "$" starts a name
    };

    // The code cut into user-perceived characters once; every rule indexes this.
    class Characters
    {
    public:
        // Code of at most `maxUnits` UTF-16 units; longer code is cut there.
        explicit Characters(const QString &code);
        static constexpr qsizetype maxUnits = std::numeric_limits<qint32>::max() - 1;

        qsizetype size() const { return m_size; }
        // Whether character i is exactly the single character `ch`.
        bool is(qsizetype i, char16_t ch) const { return m_entries[i].single == ch; }
        bool isLetter(qsizetype i) const { return m_entries[i].flags & Letter; }
        bool isNumber(qsizetype i) const { return m_entries[i].flags & Number; }
        bool isUppercase(qsizetype i) const { return m_entries[i].flags & Upper; }
        // A line feed, or a carriage return with its line feed.
        bool isNewline(qsizetype i) const { return m_entries[i].flags & Newline; }
        // Letter, number or "_": what continues a word.
        bool isWordPart(qsizetype i) const
        {
            return (m_entries[i].flags & (Letter | Number)) || m_entries[i].single == u'_';
        }
        // UTF-16 offset of character i; size() gives the end of the code.
        qsizetype offset(qsizetype i) const { return m_offsets ? m_offsets[i] : i; }
        // Characters [from, to) as text.
        QStringView text(qsizetype from, qsizetype to) const;
        const QString &code() const { return m_code; }

        // Whether the code has more than `limit` characters, found without cutting all of it.
        static bool longerThan(const QString &code, qsizetype limit);

    private:
        enum Flag : quint8 { Letter = 1, Number = 2, Upper = 4, Newline = 8 };
        // Left uninitialised when allocated: every entry is written once.
        struct Entry
        {
            char16_t single;  // the character when it is one UTF-16 unit, else 0
            quint8 flags;
        };
        QString m_code;
        std::unique_ptr<Entry[]> m_entries;  // size() + 1 entries; the last one marks the end
        // Where each character starts (see maxUnits); none while every character is one unit.
        std::unique_ptr<qint32[]> m_offsets;
        qsizetype m_size = 0;
    };

    // Longer code is drawn plain, so that a pasted log cannot stall drawing.
    static constexpr qsizetype sizeLimit = 24000;

    // The code with a colour on every character; never fails.
    static HighlightedCode highlight(const QString &code, const std::optional<QString> &language, bool dark);

    // Tokens in increasing order, not overlapping; `language` already lower-cased.
    static QList<Token> tokenize(const Characters &chars, const std::optional<QString> &language);
    // Whether the characters from `pos` on begin with `text` (of single-unit characters).
    static bool matches(const Characters &chars, qsizetype pos, QStringView text);

    static QList<Token> tokenizeCode(const Characters &chars, const Spec &spec);
    static QList<Token> tokenizeJSON(const Characters &chars);
    static QList<Token> tokenizeMarkup(const Characters &chars);
    static QList<Token> tokenizeCSS(const Characters &chars);
    static QList<Token> tokenizeDiff(const Characters &chars);

    static const Colors &darkColors();
    static const Colors &lightColors();
    // Every language name and alias, lower case, to its family's rules.
    static const QHash<QString, std::shared_ptr<const Spec>> &specs();
    // For no language, or one no tokenizer knows.
    static const Spec &fallbackSpec();
    // A space-separated word list as a set.
    static WordSet words(QStringView list);

    static HighlightCache &cache();
};
