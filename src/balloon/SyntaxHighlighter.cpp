/*
 * Turns source text into colored runs. highlight() first asks a shared cache, then wraps the text
 * in Characters, lets tokenize() choose a scanner by language name, and converts the resulting
 * tokens to runs. Tokens count user-perceived characters while runs count UTF-16 units, and
 * Characters::offset() translates from one to the other. The scanners walk forward once, emit
 * tokens in ascending order without overlap and leave plain text out, so highlight() has to fill
 * the gaps. Language tables and palettes are built on first use in function-local statics and then
 * shared.
 */
#include "balloon/SyntaxHighlighter.h"

#include "balloon/CharacterClass.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace {

using Kind = SyntaxHighlighter::Kind;
using Token = SyntaxHighlighter::Token;
using Characters = SyntaxHighlighter::Characters;

QColor rgb(double red, double green, double blue)
{
    // Components are fractions from 0 to 1; the casts match the float parameters of fromRgbF in Qt
    // 6, so the palettes can be written with plain double literals.
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// The first position at or after `from` where `text` begins, or the end.
qsizetype find(const Characters &chars, qsizetype from, QStringView text)
{
    const qsizetype n = chars.size();
    // matches() refuses a position where `text` would run past the end, so a result of n can be
    // read as "not found".
    for (qsizetype i = from; i < n; ++i) {
        if (SyntaxHighlighter::matches(chars, i, text))
            return i;
    }
    return n;
}

// After `close` when it is found from `from` on, else the end.
qsizetype endAfter(const Characters &chars, qsizetype from, QStringView close)
{
    const qsizetype at = find(chars, from, close);
    return at < chars.size() ? at + close.size() : at;
}

void add(QList<Token> &tokens, qsizetype start, qsizetype end, Kind kind)
{
    // Positions are character indexes, not UTF-16 offsets, and `end` is exclusive.
    tokens.append({qint32(start), qint32(end), kind});
}

// matches(), with the first character compared before the call: most positions start nothing.
inline bool startsWith(const Characters &chars, qsizetype pos, QStringView text)
{
    // The test for empty text must come first, because text[0] may not be read from an empty view.
    // The answer true agrees with what matches() gives for empty text.
    return text.isEmpty() || (chars.is(pos, text[0].unicode()) && SyntaxHighlighter::matches(chars, pos, text));
}

qsizetype nextNewline(const Characters &chars, qsizetype from)
{
    qsizetype i = from;
    while (i < chars.size() && !chars.isNewline(i))
        ++i;
    // The index is that of the newline itself, so a token ending here leaves the newline out, and
    // the caller meets it next.
    return i;
}

qsizetype skipSpaces(const Characters &chars, qsizetype from)
{
    qsizetype i = from;
    // Tabs and newlines stop the skip: a name followed by a line break and then "(" is not taken
    // for a call.
    while (i < chars.size() && chars.is(i, u' '))
        ++i;
    return i;
}

// A quoted string from the opening quote at `start`: a backslash skips two
// characters; the same quote ends it (included); a newline ends it before the
// newline unless `acrossLines`; the end of the text ends it. Returns the end and
// whether the closing quote or a newline ended it.
std::pair<qsizetype, bool> quoted(const Characters &chars, qsizetype start, bool acrossLines)
{
    const qsizetype n = chars.size();
    // The caller must have checked that a quote stands at `start`. The same unit is then what
    // closes the string, so a ' inside "..." has no effect.
    const char16_t quote = chars.code()[chars.offset(start)].unicode();
    qsizetype j = start + 1;
    while (j < n) {
        // Tested before the quote, so that an escaped quote does not close the string: in "a\"b"
        // with its outer quotes, j goes 1, 2, 4, 5 and the end is 6. A backslash before a newline
        // carries the string into the next line even without `acrossLines`. A backslash as the
        // last character takes j past n, and the final return still gives n.
        if (chars.is(j, u'\\')) {
            j += 2;
        } else if (chars.is(j, quote)) {
            return {j + 1, true};
        } else if (!acrossLines && chars.isNewline(j)) {
            return {j, true};
        } else {
            ++j;
        }
    }
    return {n, false};
}

void registerFamily(QHash<QString, std::shared_ptr<const SyntaxHighlighter::Spec>> &specs, QStringView names,
                    SyntaxHighlighter::Spec spec)
{
    // The aliases of a family point to one immutable Spec, so a long keyword set is stored once
    // however many names lead to it.
    const auto shared = std::make_shared<const SyntaxHighlighter::Spec>(std::move(spec));
    for (const QStringView name : names.split(u' ', Qt::SkipEmptyParts))
        specs.insert(name.toString(), shared);
}

SyntaxHighlighter::Spec makeSpec(QStringView keywords, QStringList lineComments, bool blockComment, bool backticks,
                                 bool tripleQuotes, bool caseInsensitive, bool capitalTypes, bool dollarNames)
{
    SyntaxHighlighter::Spec spec;
    spec.keywords = SyntaxHighlighter::words(keywords);
    spec.lineComments = std::move(lineComments);
    // Without block comments the field stays unset, and tokenizeCode() tests it before reading the
    // pair.
    if (blockComment)
        spec.blockComment = std::make_pair(QStringLiteral("/*"), QStringLiteral("*/"));
    spec.backticks = backticks;
    spec.tripleQuotes = tripleQuotes;
    spec.caseInsensitive = caseInsensitive;
    spec.capitalTypes = capitalTypes;
    spec.dollarNames = dollarNames;
    return spec;
}

} // namespace

// ------------------------------------------------------------------ characters

namespace {

// Where the user-perceived character that starts at `i` ends. Between two units
// below U+0300 there is always a boundary (except inside CR LF), so the boundary
// finder is made, once, only for text that needs it.
qsizetype characterEnd(const QString &code, qsizetype i, std::optional<QTextBoundaryFinder> &finder)
{
    const qsizetype units = code.size();
    const char16_t unit = code[i].unicode();
    // The fast path also covers the last unit of the text, which has no successor to join with. CR
    // LF is the one pair below U+0300 that forms a single character, hence i + 2.
    if (unit < 0x300 && (i + 1 == units || code[i + 1].unicode() < 0x300))
        return (unit == u'\r' && i + 1 < units && code[i + 1] == u'\n') ? i + 2 : i + 1;
    // The finder is bound to the text it was made with, so a caller must keep passing the same
    // `code` along with the same `finder`.
    if (!finder)
        finder.emplace(QTextBoundaryFinder::Grapheme, code);
    finder->setPosition(i);
    const qsizetype end = finder->toNextBoundary();
    // toNextBoundary() gives -1 when there is no further boundary. Falling back to the end of the
    // text guarantees a result greater than i, without which the calling loops would not finish.
    return end > i ? end : units;
}

} // namespace

// Splits the text into one entry per user-perceived character, holding its UTF-16 unit and its
// class flags. Text beyond maxUnits is cut off first and gets no entries. m_offsets stays
// unallocated as long as each character is one unit long, since index and offset are then the same
// number.
SyntaxHighlighter::Characters::Characters(const QString &code)
    : m_code(code.size() > maxUnits ? code.first(maxUnits) : code)
{
    // The properties of the ASCII characters, looked up instead of asked for one by one.
    static const std::array<quint8, 128> ascii = [] {
        std::array<quint8, 128> table{};
        for (char32_t c = 0; c < 128; ++c) {
            table[c] = quint8((CharacterClass::isAlphabetic(c) ? Letter : 0) | (CharacterClass::isNumeric(c) ? Number : 0)
                              | (CharacterClass::isUppercase(c) ? Upper : 0) | (c == U'\n' ? Newline : 0));
        }
        return table;
    }();

    const QChar *data = m_code.constData();
    const qsizetype units = m_code.size();
    // There can't be more characters than units, so this size is enough, with one slot more for
    // the terminator. The memory is not zeroed: slots after the terminator hold no meaningful data
    // and must not be read.
    m_entries = std::make_unique_for_overwrite<Entry[]>(size_t(units) + 1);
    Entry *out = m_entries.get();
    qint32 *offsets = nullptr;
    qsizetype count = 0;
    std::optional<QTextBoundaryFinder> finder;
    qsizetype i = 0;
    while (i < units) {
        const char16_t unit = data[i].unicode();
        // An ASCII unit can be taken alone if nothing after it may join it. An "e" followed by
        // U+0301 fails the last test and goes the slow way, becoming one character of two units.
        // CR is excluded because it may be the first half of CR LF.
        if (unit < 0x80 && unit != u'\r' && (i + 1 == units || data[i + 1].unicode() < 0x300)) {
            if (offsets)
                offsets[count] = qint32(i);
            out[count++] = {unit, ascii[unit]};
            ++i;
            continue;
        }
        const qsizetype end = characterEnd(m_code, i, finder);
        if (!offsets && end > i + 1) {
            // The first character of more than one unit: from here on index and offset part.
            m_offsets = std::make_unique_for_overwrite<qint32[]>(size_t(units) + 1);
            offsets = m_offsets.get();
            // The characters so far were one unit each, so their offsets equal their indexes. For
            // "ab", an emoji of two units and "c", the table becomes 0, 1, 2, 4, with 5 as the
            // end.
            for (qsizetype k = 0; k < count; ++k)
                offsets[k] = qint32(k);
        }
        qsizetype scalarUnits = 0;
        // The flags come from the first code point of the character, so a letter with combining
        // marks still counts as a letter.
        const char32_t first = CharacterClass::scalarAt(m_code, i, &scalarUnits);
        quint8 flags = 0;
        if (CharacterClass::isAlphabetic(first))
            flags |= Letter;
        if (CharacterClass::isNumeric(first))
            flags |= Number;
        if (CharacterClass::isUppercase(first))
            flags |= Upper;
        // CR LF is one character and counts as one newline. A CR on its own is not a newline here.
        if (unit == u'\n' || (unit == u'\r' && end == i + 2 && data[i + 1] == u'\n'))
            flags |= Newline;
        if (offsets)
            offsets[count] = qint32(i);
        // A character of several units is stored with unit 0, so it can't be mistaken for a
        // delimiter: a quote with a combining mark on it opens no string. CR LF is stored as 0 as
        // well and is recognized by its Newline flag.
        out[count++] = {end == i + 1 ? unit : char16_t(0), flags};
        i = end;
    }
    // The terminator has no flags. Its offset is the length of the text, which lets size() serve
    // as an exclusive end in text() and in highlight().
    out[count] = {0, 0};
    if (offsets)
        offsets[count] = qint32(units);
    m_size = count;
}

bool SyntaxHighlighter::Characters::longerThan(const QString &code, qsizetype limit)
{
    if (code.size() <= limit)
        return false;  // never more characters than UTF-16 units
    std::optional<QTextBoundaryFinder> finder;
    qsizetype count = 0;
    for (qsizetype i = 0; i < code.size(); i = characterEnd(code, i, finder)) {
        // Counting stops at the first character over the limit, so the cost depends on the limit
        // and not on the length of a huge text. With a limit of 3, "abcd" returns true when the
        // count reaches 4.
        if (++count > limit)
            return true;
    }
    return false;
}

QStringView SyntaxHighlighter::Characters::text(qsizetype from, qsizetype to) const
{
    // Needs from <= to <= size(). The view points into m_code and must not outlive this object.
    return QStringView(m_code).sliced(offset(from), offset(to) - offset(from));
}

// ------------------------------------------------------------------ tables

QColor SyntaxHighlighter::Colors::of(Kind kind) const
{
    // There is no default label, so a compiler can warn when a new Kind is not handled; a value
    // without a case gets the plain color.
    switch (kind) {
    case Kind::Keyword:
        return keyword;
    case Kind::String:
        return string;
    case Kind::Comment:
        return comment;
    case Kind::Number:
        return number;
    case Kind::Type:
        return type;
    case Kind::Function:
        return function;
    case Kind::Tag:
        return tag;
    case Kind::Added:
        return added;
    case Kind::Removed:
        return removed;
    }
    return plain;
}

const SyntaxHighlighter::Colors &SyntaxHighlighter::darkColors()
{
    // The colors are given by position, so their order must match the one Colors takes them in,
    // here and in lightColors(). Swapping two lines compiles but recolors the code.
    static const Colors colors{
        rgb(0.91, 0.90, 0.87), rgb(0.80, 0.64, 1.00), rgb(0.66, 0.87, 0.56), rgb(0.47, 0.48, 0.51),
        rgb(1.00, 0.77, 0.42), rgb(0.50, 0.84, 0.91), rgb(0.56, 0.72, 1.00), rgb(1.00, 0.62, 0.48),
        rgb(0.36, 0.84, 0.47), rgb(1.00, 0.48, 0.45),
    };
    return colors;
}

const SyntaxHighlighter::Colors &SyntaxHighlighter::lightColors()
{
    static const Colors colors{
        rgb(0.14, 0.15, 0.17), rgb(0.52, 0.22, 0.82), rgb(0.13, 0.46, 0.20), rgb(0.54, 0.56, 0.60),
        rgb(0.68, 0.40, 0.00), rgb(0.00, 0.45, 0.54), rgb(0.12, 0.37, 0.82), rgb(0.76, 0.25, 0.05),
        rgb(0.12, 0.56, 0.24), rgb(0.77, 0.13, 0.12),
    };
    return colors;
}

SyntaxHighlighter::WordSet SyntaxHighlighter::words(QStringView list)
{
    // Splitting at spaces means that, in a list made of adjacent literals, each literal but the
    // last must end in a space; otherwise the words on both sides of the join would merge into
    // one. Duplicate words collapse in the set.
    WordSet set;
    for (const QStringView word : list.split(u' ', Qt::SkipEmptyParts))
        set.insert(word.toString());
    return set;
}

const QHash<QString, std::shared_ptr<const SyntaxHighlighter::Spec>> &SyntaxHighlighter::specs()
{
    // Runs once, on the first call. The names registered below must be lower case, because
    // highlight() lowers the language name before it is looked up here.
    static const QHash<QString, std::shared_ptr<const Spec>> table = [] {
        QHash<QString, std::shared_ptr<const Spec>> t;
        const QStringList slashes{QStringLiteral("//")};
        const QStringList hash{QStringLiteral("#")};
        const QStringList dashes{QStringLiteral("--")};
        // Columns: keywords, line comments, block comment, backticks, triple quotes,
        // case-insensitive, capital types, dollar names.
        registerFamily(t, u"swift",
                       makeSpec(u"func let var if else guard return for in while switch case default break continue "
                                u"struct class enum protocol extension import init deinit self Self nil true false "
                                u"try catch throw throws rethrows async await actor some any where typealias static "
                                u"private public internal fileprivate open final override mutating lazy weak unowned "
                                u"defer do repeat as is inout associatedtype subscript convenience required indirect "
                                u"nonisolated",
                                slashes, true, false, true, false, true, false));
        // `dollarNames` lets a word begin with "$", and backtick strings may run over several
        // lines.
        registerFamily(t, u"javascript js jsx mjs cjs typescript ts tsx",
                       makeSpec(u"function const let var if else return for of in while do switch case default break "
                                u"continue class extends new this super import export from as async await yield try "
                                u"catch finally throw typeof instanceof void delete null undefined true false "
                                u"interface type enum implements public private protected readonly static get set "
                                u"declare namespace abstract keyof satisfies",
                                slashes, true, true, false, false, true, true));
        // Triple quotes matter here because such strings span lines, which a string in single
        // quote marks does not.
        registerFamily(t, u"python py",
                       makeSpec(u"def class return if elif else for while in not and or is None True False import "
                                u"from as with try except finally raise lambda yield pass break continue global "
                                u"nonlocal assert async await del match case self",
                                hash, false, false, true, false, true, false));
        registerFamily(t, u"go golang",
                       makeSpec(u"func package import var const type struct interface map chan go defer return if "
                                u"else for range switch case default break continue select fallthrough goto nil true "
                                u"false iota make new len cap append",
                                slashes, true, true, false, false, true, false));
        registerFamily(t, u"rust rs",
                       makeSpec(u"fn let mut const static struct enum trait impl for in while loop if else match "
                                u"return break continue use mod pub crate self Self super as where async await move "
                                u"ref dyn unsafe extern type true false Some None Ok Err",
                                slashes, true, false, false, false, true, false));
        registerFamily(t, u"java",
                       makeSpec(u"class interface enum extends implements public private protected static final "
                                u"abstract void int long double float boolean char byte short new return if else for "
                                u"while do switch case default break continue try catch finally throw throws import "
                                u"package this super null true false instanceof synchronized volatile transient var "
                                u"record sealed permits",
                                slashes, true, false, false, false, true, false));
        registerFamily(t, u"kotlin kt",
                       makeSpec(u"fun val var class object interface enum data sealed open abstract override private "
                                u"public protected internal return if else when for while do break continue try "
                                u"catch finally throw import package this super null true false is in as by lazy "
                                u"suspend companion init constructor typealias inline",
                                slashes, true, false, true, false, true, false));
        registerFamily(t, u"c h cpp c++ cc hpp cxx objc objective-c m mm",
                       makeSpec(u"int long short char float double void unsigned signed const static extern struct "
                                u"union enum typedef return if else for while do switch case default break continue "
                                u"goto sizeof class public private protected virtual override template typename "
                                u"namespace using new delete this nullptr NULL true false auto inline constexpr "
                                u"noexcept try catch throw include define ifdef ifndef endif pragma bool",
                                slashes, true, false, false, false, true, false));
        registerFamily(t, u"csharp cs c#",
                       makeSpec(u"class struct interface enum namespace using public private protected internal "
                                u"static readonly const void int long double float bool string char object var new "
                                u"return if else for foreach in while do switch case default break continue try "
                                u"catch finally throw this base null true false async await is as override virtual "
                                u"abstract sealed partial get set record",
                                slashes, true, false, false, false, true, false));
        // Two line comment markers. "#" comes last, which matters because tokenizeCode() stops
        // trying markers once it has rejected a "#" inside a word.
        registerFamily(t, u"php",
                       makeSpec(u"function class interface trait extends implements public private protected static "
                                u"final abstract return if else elseif for foreach as while do switch case default "
                                u"break continue try catch finally throw new use namespace echo print null true false "
                                u"array fn match readonly",
                                {QStringLiteral("//"), QStringLiteral("#")}, true, false, false, false, true, true));
        registerFamily(t, u"ruby rb",
                       makeSpec(u"def class module end if elsif else unless while until for in do return yield begin "
                                u"rescue ensure raise require require_relative include extend attr_accessor "
                                u"attr_reader attr_writer self nil true false and or not then case when super lambda "
                                u"proc puts",
                                hash, false, false, false, false, true, false));
        // `dollarNames` makes $HOME one token of kind Type, dollar sign included.
        registerFamily(t, u"sh bash zsh shell console fish",
                       makeSpec(u"if then else elif fi for in do done while until case esac function return exit "
                                u"export local readonly source alias unset set echo cd sudo",
                                hash, false, true, false, false, false, true));
        // Words are lowered before the lookup because the family is case-insensitive, so SELECT
        // matches "select". An upper-case word added to this list would match nothing.
        registerFamily(t, u"sql postgres postgresql mysql sqlite plsql",
                       makeSpec(u"select from where and or not in is null as join left right inner outer full cross "
                                u"on group by order having limit offset insert into values update set delete create "
                                u"table alter drop index view primary key foreign references unique default "
                                u"constraint distinct union all case when then else end with returning exists between "
                                u"like asc desc count sum avg min max true false begin commit rollback",
                                dashes, true, false, false, true, false, false));
        registerFamily(t, u"dart",
                       makeSpec(u"class extends implements with mixin enum abstract final const var void int double "
                                u"bool String dynamic return if else for in while do switch case default break "
                                u"continue try catch finally throw new this super null true false async await import "
                                u"export library part static late required factory get set",
                                slashes, true, false, true, false, true, true));
        registerFamily(t, u"scala",
                       makeSpec(u"def val var class object trait extends with case match if else for yield while do "
                                u"return import package new this super null true false implicit lazy override private "
                                u"protected sealed final abstract type given using",
                                slashes, true, false, true, false, true, false));
        registerFamily(t, u"lua",
                       makeSpec(u"local function end if then else elseif for in do while repeat until return break "
                                u"nil true false and or not",
                                dashes, false, false, false, false, true, false));
        registerFamily(t, u"r",
                       makeSpec(u"function if else for in while repeat break next return TRUE FALSE NULL NA library "
                                u"require",
                                hash, false, false, false, false, false, false));
        // The lookup is case-sensitive: FROM is a keyword here, while "from" stays plain.
        registerFamily(t, u"yaml yml toml ini conf dockerfile makefile make env properties",
                       makeSpec(u"true false null yes no on off FROM RUN CMD COPY ADD ENV EXPOSE ENTRYPOINT WORKDIR "
                                u"ARG USER VOLUME LABEL",
                                hash, false, false, false, false, false, false));
        return t;
    }();
    return table;
}

const SyntaxHighlighter::Spec &SyntaxHighlighter::fallbackSpec()
{
    // Serves both a missing language and an unknown one, so its keywords are a mix from several
    // languages.
    static const Spec spec = makeSpec(u"if else for while return function func def class struct enum import from "
                                      u"const let var true false null nil None True False new try catch throw async "
                                      u"await public private static void",
                                      {QStringLiteral("//")}, true, true, false, false, true, false);
    return spec;
}

HighlightCache &SyntaxHighlighter::cache()
{
    // One cache for the whole process, created on first use; highlight() reads and fills it.
    static HighlightCache shared;
    return shared;
}

// ------------------------------------------------------------------ highlighting

HighlightedCode SyntaxHighlighter::highlight(const QString &code, const std::optional<QString> &language, bool dark)
{
    // The theme is part of the key because the runs hold finished colors, not kinds. The language
    // goes in as given, before lowering, so "Swift" and "swift" are separate entries with equal
    // runs.
    const HighlightCache::Key key(dark, language, code);
    if (std::optional<HighlightedCode> cached = cache().find(key))
        return std::move(*cached);

    const Colors &colors = dark ? darkColors() : lightColors();
    HighlightedCode result;
    result.text = code;
    // The comparison of sizes is cheap and comes first, sparing very long text the character
    // count. Text over either limit is not tokenized: it gets one plain run over at most maxUnits
    // units, while result.text keeps the whole string. The result is cached too, so the count is
    // not repeated.
    if (code.size() > Characters::maxUnits || Characters::longerThan(code, sizeLimit)) {
        if (!code.isEmpty())
            result.runs.append({0, int(std::min(code.size(), Characters::maxUnits)), colors.plain.rgba()});
        cache().insert(key, result);
        return result;
    }

    const Characters chars(code);
    // A missing language stays missing rather than becoming an empty name; tokenize() handles that
    // case on its own.
    const std::optional<QString> lowered = language ? std::optional<QString>(language->toLower()) : std::nullopt;
    const QList<Token> tokens = tokenize(chars, lowered);
    // Colors are worked out once per kind and then indexed by the numeric value of Kind. A kind
    // used in a token must therefore have a value below 9, so a new kind means a larger array.
    std::array<QRgb, 9> kindColors{};
    for (int kind = 0; kind < int(kindColors.size()); ++kind)
        kindColors[kind] = colors.of(Kind(kind)).rgba();
    const QRgb plain = colors.plain.rgba();
    // At most a plain run before each token, the token, and a plain run at the end.
    result.runs.resize(tokens.size() * 2 + 1);
    // Writing through the raw pointer relies on the list keeping its size until the loop is done.
    // Two tokens, for example, need at most 5 runs.
    HighlightedCode::Run *out = result.runs.data();
    qsizetype runs = 0;
    // Takes character positions and stores a UTF-16 start and length. For an emoji of two units
    // followed by "if", the token 1 to 3 becomes start 2, length 2.
    const auto append = [&](qsizetype from, qsizetype to, QRgb color) {
        const qsizetype start = chars.offset(from);
        out[runs++] = {int(start), int(chars.offset(to) - start), color};
    };
    qsizetype position = 0;
    // `position` is the end of what has been covered so far. A token that starts before it is
    // dropped, which keeps the runs ascending and disjoint. For "if x" in Swift, the token 0 to 2
    // gives a keyword run, and the rest, 2 to 4, becomes a plain run after the loop.
    for (const Token &token : std::as_const(tokens)) {
        if (token.start < position)
            continue;
        if (token.start > position)
            append(position, token.start, plain);
        if (token.end > token.start)
            append(token.start, token.end, kindColors[size_t(token.kind)]);
        position = std::max(position, qsizetype(token.end));
    }
    if (position < chars.size())
        append(position, chars.size(), plain);
    // Cuts off the reserved entries that were not written.
    result.runs.resize(runs);

    cache().insert(key, result);
    return result;
}

bool SyntaxHighlighter::matches(const Characters &chars, qsizetype pos, QStringView text)
{
    // Empty text matches even at a position out of range; other text must fit completely before
    // the end.
    if (pos < 0 || pos + text.size() > chars.size())
        return text.isEmpty();
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (!chars.is(pos + k, text[k].unicode()))
            return false;
    }
    return true;
}

// Expects a lower-case name, since the comparisons are exact. Formats with a scanner of their own
// are tried before the keyword table.
QList<Token> SyntaxHighlighter::tokenize(const Characters &chars, const std::optional<QString> &language)
{
    if (!language)
        return tokenizeCode(chars, fallbackSpec());
    const QString &name = *language;
    static const QStringList json{QStringLiteral("json"), QStringLiteral("jsonc"), QStringLiteral("json5")};
    static const QStringList markup{QStringLiteral("html"), QStringLiteral("xml"),    QStringLiteral("svg"),
                                    QStringLiteral("vue"),  QStringLiteral("svelte"), QStringLiteral("xhtml"),
                                    QStringLiteral("plist"), QStringLiteral("jsp"),   QStringLiteral("erb")};
    static const QStringList css{QStringLiteral("css"), QStringLiteral("scss"), QStringLiteral("less"),
                                 QStringLiteral("sass")};
    static const QStringList diff{QStringLiteral("diff"), QStringLiteral("patch")};
    static const QStringList plain{QStringLiteral("text"),  QStringLiteral("txt"),    QStringLiteral("plaintext"),
                                   QStringLiteral("plain"), QStringLiteral("output"), QStringLiteral("log")};
    if (json.contains(name))
        return tokenizeJSON(chars);
    if (markup.contains(name))
        return tokenizeMarkup(chars);
    if (css.contains(name))
        return tokenizeCSS(chars);
    if (diff.contains(name))
        return tokenizeDiff(chars);
    // No tokens at all: highlight() then covers the text with a single plain run.
    if (plain.contains(name))
        return {};
    const auto &table = specs();
    // The first * goes from the iterator to the shared pointer, the second to the Spec itself.
    if (const auto found = table.constFind(name); found != table.constEnd())
        return tokenizeCode(chars, **found);
    return tokenizeCode(chars, fallbackSpec());
}

// ------------------------------------------------------------------ tokenizers

QList<Token> SyntaxHighlighter::tokenizeCode(const Characters &chars, const Spec &spec)
{
    // The order of the tests decides what wins at a position: comments, then strings, numbers,
    // annotations and words. Quotes inside a comment and keywords inside a string are not seen,
    // because the earlier branch has already moved i past them. Each branch that continues must
    // move i forward, or the loop would hang.
    QList<Token> tokens;
    const qsizetype n = chars.size();
    qsizetype i = 0;
    while (i < n) {
        // Block comment.
        if (spec.blockComment && startsWith(chars, i, spec.blockComment->first)) {
            const qsizetype end = endAfter(chars, i + spec.blockComment->first.size(), spec.blockComment->second);
            add(tokens, i, end, Kind::Comment);
            i = end;
            continue;
        }

        // Line comment; a "#" inside a word (C#, a#b) starts none.
        bool commented = false;
        for (const QString &marker : spec.lineComments) {
            if (!startsWith(chars, i, marker))
                continue;
            // The "$" test keeps the shell's $# from starting a comment. Leaving the loop with
            // `commented` still false hands the "#" to the tests below, where it ends up as plain
            // text.
            if (chars.is(i, u'#') && i > 0
                && (chars.isWordPart(i - 1) || chars.is(i - 1, u'$')))
                break;
            const qsizetype end = nextNewline(chars, i);
            add(tokens, i, end, Kind::Comment);
            i = end;
            commented = true;
            break;
        }
        if (commented)
            continue;

        // Strings.
        if (chars.is(i, u'"') || chars.is(i, u'\'') || (spec.backticks && chars.is(i, u'`'))) {
            const char16_t quote = chars.code()[chars.offset(i)].unicode();
            const char16_t triple[] = {quote, quote, quote};
            const QStringView three(triple, 3);
            // Must come before the ordinary string: otherwise the first two quotes would be read
            // as an empty string and the third would open another. With "a" between triple quotes,
            // the closing mark is found at 4 and the token is 0 to 7.
            if (spec.tripleQuotes && quote != u'`' && matches(chars, i, three)) {
                const qsizetype end = endAfter(chars, i + 3, three);
                add(tokens, i, end, Kind::String);
                i = end;
                continue;
            }
            if (quote == u'\'' && i > 0 && chars.isLetter(i - 1)) {
                ++i;  // an apostrophe in a word
                continue;
            }
            // Backtick strings may cross lines. With the other quotes an unclosed string ends at
            // the newline, unless a backslash precedes it, so the lines below keep their own
            // colors.
            const qsizetype end = quoted(chars, i, quote == u'`').first;
            add(tokens, i, end, Kind::String);
            i = end;
            continue;
        }

        // Numbers; a digit that continues a word stays plain.
        if (chars.isNumber(i)) {
            if (i > 0 && chars.isWordPart(i - 1)) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            // Word characters are accepted so that 0xFF stays one token with its prefix. A dot
            // belongs to the number if a digit or the end of the text follows: 3.14 is one token,
            // while 1..5 gives "1", two plain dots and "5".
            while (j < n) {
                if (chars.isWordPart(j))
                    ++j;
                else if (chars.is(j, u'.') && (j + 1 == n || chars.isNumber(j + 1)))
                    ++j;
                else
                    break;
            }
            add(tokens, i, j, Kind::Number);
            i = j;
            continue;
        }

        // Annotations.
        if (chars.is(i, u'@') && i + 1 < n && chars.isLetter(i + 1)) {
            qsizetype j = i + 1;
            while (j < n && chars.isWordPart(j))
                ++j;
            add(tokens, i, j, Kind::Keyword);
            i = j;
            continue;
        }

        // Words.
        if (chars.isLetter(i) || chars.is(i, u'_') || (spec.dollarNames && chars.is(i, u'$'))) {
            qsizetype j = i + 1;
            while (j < n && chars.isWordPart(j))
                ++j;
            const QStringView word = chars.text(i, j);
            // The case-sensitive lookup takes the view directly and builds no string; the other
            // one needs a lowered copy for each word.
            const bool keyword = spec.caseInsensitive ? spec.keywords.contains(word.toString().toLower())
                                                      : spec.keywords.find(word) != spec.keywords.end();
            // The first match wins. A keyword comes first, so "if (" is not a function; a call
            // comes before a capital type. "Point p = Point(1)" gives Type for the first Point and
            // Function for the second, and p gets no token. A capital type needs two characters,
            // so a lone T stays plain.
            if (keyword) {
                add(tokens, i, j, Kind::Keyword);
            } else if (chars.is(i, u'$')) {
                add(tokens, i, j, Kind::Type);
            } else if (const qsizetype next = skipSpaces(chars, j); next < n && chars.is(next, u'(')) {
                add(tokens, i, j, Kind::Function);
            } else if (spec.capitalTypes && chars.isUppercase(i) && j - i >= 2) {
                add(tokens, i, j, Kind::Type);
            }
            i = j;
            continue;
        }

        ++i;
    }
    return tokens;
}

// A forward scan that colors and does not validate: malformed input still gets tokens, and unknown
// characters are stepped over.
QList<Token> SyntaxHighlighter::tokenizeJSON(const Characters &chars)
{
    QList<Token> tokens;
    const qsizetype n = chars.size();
    qsizetype i = 0;
    while (i < n) {
        if (chars.is(i, u'"')) {
            const auto [end, closed] = quoted(chars, i, false);
            Kind kind = Kind::String;
            // A key is a string followed by a colon, with spaces allowed between them: in "a": 1
            // the string ends at 3, where the colon stands. `closed` is also true if a newline
            // ended the string, but then the character at `end` is that newline, so the kind stays
            // String.
            if (closed) {
                const qsizetype next = skipSpaces(chars, end);
                if (next < n && chars.is(next, u':'))
                    kind = Kind::Type;  // an object key
            }
            add(tokens, i, end, kind);
            i = end;
            continue;
        }
        // A minus counts if a digit follows. After that, digits, dots, e, E and signs are taken in
        // whatever order they come, so -1.5e+3 is one token from 0 to 7.
        if (chars.isNumber(i) || (chars.is(i, u'-') && i + 1 < n && chars.isNumber(i + 1))) {
            qsizetype j = i + 1;
            while (j < n
                   && (chars.isNumber(j) || chars.is(j, u'.') || chars.is(j, u'e') || chars.is(j, u'E')
                       || chars.is(j, u'+') || chars.is(j, u'-')))
                ++j;
            add(tokens, i, j, Kind::Number);
            i = j;
            continue;
        }
        if (chars.isLetter(i)) {
            qsizetype j = i + 1;
            while (j < n && chars.isLetter(j))
                ++j;
            // The whole run of letters is read before comparing, so "nullable" is not colored in
            // its first four letters.
            const QStringView word = chars.text(i, j);
            if (word == u"true" || word == u"false" || word == u"null")
                add(tokens, i, j, Kind::Keyword);
            i = j;
            continue;
        }
        // A "//" inside a quoted value is not reached here, because the string branch has already
        // consumed it.
        if (startsWith(chars, i, u"//")) {
            const qsizetype end = nextNewline(chars, i);
            add(tokens, i, end, Kind::Comment);
            i = end;
            continue;
        }
        ++i;
    }
    return tokens;
}

QList<Token> SyntaxHighlighter::tokenizeMarkup(const Characters &chars)
{
    QList<Token> tokens;
    const qsizetype n = chars.size();
    // Names may contain "-" and ":", as in data-id or xlink:href, so that each becomes one token.
    const auto isNamePart = [&](qsizetype k) {
        return chars.isWordPart(k) || chars.is(k, u'-') || chars.is(k, u':');
    };
    qsizetype i = 0;
    while (i < n) {
        // Must be tested before the plain "<", which would otherwise take the comment for a tag
        // and stop at the first ">" inside it.
        if (startsWith(chars, i, u"<!--")) {
            const qsizetype end = endAfter(chars, i + 4, u"-->");
            add(tokens, i, end, Kind::Comment);
            i = end;
            continue;
        }
        if (chars.is(i, u'<')) {
            qsizetype j = i + 1;
            // One "/", "!" or "?" is passed over and left plain, so in "</div>" the Tag token is 2
            // to 5.
            if (j < n && (chars.is(j, u'/') || chars.is(j, u'!') || chars.is(j, u'?')))
                ++j;
            qsizetype k = j;
            while (k < n && isNamePart(k))
                ++k;
            if (k > j)
                add(tokens, j, k, Kind::Tag);
            qsizetype p = k;
            // Reads the attributes up to ">". For <a href="x"> the tokens are Tag 1 to 2, Type 3
            // to 7 and String 8 to 11, and the scan resumes at 12. Quoted values are consumed
            // whole and may cross lines, so a ">" inside one does not end the tag.
            while (p < n && !chars.is(p, u'>')) {
                if (chars.is(p, u'"') || chars.is(p, u'\'')) {
                    const qsizetype end = quoted(chars, p, true).first;
                    add(tokens, p, end, Kind::String);
                    p = end;
                } else if (chars.isLetter(p)) {
                    qsizetype q = p + 1;
                    while (q < n && isNamePart(q))
                        ++q;
                    add(tokens, p, q, Kind::Type);
                    p = q;
                } else {
                    ++p;
                }
            }
            // Steps over the ">", or stays at the end of the text if the tag was not closed.
            i = p < n ? p + 1 : p;
            continue;
        }
        ++i;
    }
    return tokens;
}

QList<Token> SyntaxHighlighter::tokenizeCSS(const Characters &chars)
{
    QList<Token> tokens;
    const qsizetype n = chars.size();
    // The number of open braces tells selectors (0) from declarations (above 0), and the same word
    // gets a different kind depending on it.
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        if (startsWith(chars, i, u"/*")) {
            const qsizetype end = endAfter(chars, i + 2, u"*/");
            add(tokens, i, end, Kind::Comment);
            i = end;
            continue;
        }
        if (chars.is(i, u'{')) {
            ++depth;
            ++i;
            continue;
        }
        if (chars.is(i, u'}')) {
            // Held at 0 so that a surplus "}" doesn't push the depth below zero, which would make
            // the next rule's body look like a selector.
            depth = std::max(0, depth - 1);
            ++i;
            continue;
        }
        if (chars.is(i, u'"') || chars.is(i, u'\'')) {
            const qsizetype end = quoted(chars, i, false).first;
            add(tokens, i, end, Kind::String);
            i = end;
            continue;
        }
        if (chars.is(i, u'@')) {
            qsizetype j = i + 1;
            // The hyphen is included so that @font-face is one token.
            while (j < n && (chars.isWordPart(j) || chars.is(j, u'-')))
                ++j;
            add(tokens, i, j, Kind::Keyword);
            i = j;
            continue;
        }
        const bool hash = chars.is(i, u'#');
        // A "#" begins a color inside braces and an id selector outside them. The digit test
        // rejects one that continues a word.
        if (hash || (chars.isNumber(i) && (i == 0 || !chars.isWordPart(i - 1)))) {
            qsizetype j = i + 1;
            while (j < n && (chars.isWordPart(j) || chars.is(j, u'.') || chars.is(j, u'%')))
                ++j;
            // "#fff" inside braces becomes a Number. "#main" outside gets no token but is still
            // consumed, so "main" is not colored as a Tag. Plain numbers such as 600px count at
            // either depth.
            if (depth > 0 || !hash)
                add(tokens, i, j, Kind::Number);
            i = j;
            continue;
        }
        // A leading "-" is accepted for names such as --gap.
        if (chars.isLetter(i) || chars.is(i, u'-')) {
            qsizetype j = i + 1;
            while (j < n && (chars.isWordPart(j) || chars.is(j, u'-')))
                ++j;
            if (depth == 0) {
                // Outside braces a word is colored as a Tag. Inside, it is a property name if a
                // colon follows, spaces allowed: in "color: red", "color" becomes a Type and "red"
                // gets no token.
                add(tokens, i, j, Kind::Tag);
            } else if (const qsizetype next = skipSpaces(chars, j); next < n && chars.is(next, u':')) {
                add(tokens, i, j, Kind::Type);
            }
            i = j;
            continue;
        }
        ++i;
    }
    return tokens;
}

// Works line by line, and the first character alone decides the kind. Lines with another first
// character get no token and come out plain.
QList<Token> SyntaxHighlighter::tokenizeDiff(const Characters &chars)
{
    QList<Token> tokens;
    const qsizetype n = chars.size();
    qsizetype start = 0;
    while (start < n) {
        const qsizetype end = nextNewline(chars, start);
        // An empty line has no first character to judge; `start` is then already on the newline.
        if (end > start) {
            if (chars.is(start, u'+'))
                add(tokens, start, end, Kind::Added);
            else if (chars.is(start, u'-'))
                add(tokens, start, end, Kind::Removed);
            else if (chars.is(start, u'@'))
                add(tokens, start, end, Kind::Keyword);
        }
        // One step passes the newline, CR LF included, since that is a single character. For
        // "+a\n-b" the tokens are 0 to 2 and 3 to 5; `start` then becomes 6, beyond n = 5, and the
        // loop ends.
        start = end + 1;
    }
    return tokens;
}
