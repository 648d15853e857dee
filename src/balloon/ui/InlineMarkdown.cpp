/*
 * Parses inline Markdown into runs of text with flags and a link, then turns those runs into text
 * with character formats. The reader scans once from left to right, collecting nodes while it
 * keeps a linked list of emphasis delimiters and a stack of open brackets. A closing bracket
 * settles its link and the emphasis inside it at once, and the remaining emphasis is settled at
 * the end of the text. Delimiters and brackets refer to nodes by index, so nodes are blanked but
 * never removed before the runs are built.
 */
#include "balloon/ui/InlineMarkdown.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextCharFormat>

#include <array>
#include <optional>
#include <vector>

namespace InlineMarkdown {

namespace {

// One piece of output text while the line is read. Delimiter runs and brackets
// are pieces too, so that emphasis and links can later mark what lies between.
struct Node
{
    QString text;
    // Bits are added with |=, so nested emphasis combines, such as Strong with Emphasis.
    quint8 flags = 0;
    QString link;
    // Set on nodes inside an image's brackets, so that a link around the image does not claim
    // them.
    bool image = false;
};

// A run of "*", "_" or "~" that may open or close emphasis. Kept in a doubly
// linked list (indices) so that removing one costs nothing.
struct Delimiter
{
    // Index of the node that holds the run's characters; matched characters are cut from that
    // node's text.
    int node = 0;
    char16_t ch = 0;
    int count = 0;     // delimiter characters not used yet
    // Kept apart from count because the modulo 3 rule in processEmphasis() needs the full length
    // even after part of the run is used.
    int original = 0;  // the run's length as written
    bool canOpen = false;
    bool canClose = false;
    int prev = -1;
    int next = -1;
};

// An unmatched "[" or "![" waiting for its "]". It turns inactive once a later link closes inside
// it, and its "]" is then plain text.
struct Bracket
{
    int node = 0;
    bool image = false;
    bool active = true;
    int delimiterBottom = -1;  // the last delimiter before the bracket
};

// The four ASCII ranges around the digits and letters. This set also decides which characters a
// backslash can escape.
bool isAsciiPunctuation(char32_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60)
        || (c >= 0x7B && c <= 0x7E);
}

bool isPunctuation(char32_t c)
{
    // QChar::isPunct() leaves out symbols such as "$", "+" and "<", so the ASCII test adds them.
    return isAsciiPunctuation(c) || QChar::isPunct(c);
}

bool isWhitespace(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || QChar::category(c) == QChar::Separator_Space;
}

// The scalar before `index` (a space at the start, where whitespace is assumed).
char32_t scalarBefore(QStringView text, qsizetype index)
{
    if (index <= 0)
        return u' ';
    const QChar low = text[index - 1];
    // Joins a surrogate pair, so a character such as an emoji is classified whole and not by its
    // second half.
    if (low.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[index - 2], low);
    return low.unicode();
}

// The scalar at `index` (a space at the end).
char32_t scalarAt(QStringView text, qsizetype index)
{
    if (index >= text.size())
        return u' ';
    const QChar high = text[index];
    if (high.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, text[index + 1]);
    return high.unicode();
}

// The table is built on the first call and shared afterwards. Lookup is case-sensitive: "delta"
// and "Delta" give different letters, and a name not listed leaves the reference as literal text.
const QHash<QString, QString> &namedEntities()
{
    static const QHash<QString, QString> entities = {
        {QStringLiteral("amp"), QStringLiteral("&")},      {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},       {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},     {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
        {QStringLiteral("copy"), QStringLiteral("\u00A9")}, {QStringLiteral("reg"), QStringLiteral("\u00AE")},
        {QStringLiteral("trade"), QStringLiteral("\u2122")}, {QStringLiteral("hellip"), QStringLiteral("\u2026")},
        {QStringLiteral("mdash"), QStringLiteral("\u2014")}, {QStringLiteral("ndash"), QStringLiteral("\u2013")},
        {QStringLiteral("lsquo"), QStringLiteral("\u2018")}, {QStringLiteral("rsquo"), QStringLiteral("\u2019")},
        {QStringLiteral("ldquo"), QStringLiteral("\u201C")}, {QStringLiteral("rdquo"), QStringLiteral("\u201D")},
        {QStringLiteral("laquo"), QStringLiteral("\u00AB")}, {QStringLiteral("raquo"), QStringLiteral("\u00BB")},
        {QStringLiteral("times"), QStringLiteral("\u00D7")}, {QStringLiteral("divide"), QStringLiteral("\u00F7")},
        {QStringLiteral("plusmn"), QStringLiteral("\u00B1")}, {QStringLiteral("minus"), QStringLiteral("\u2212")},
        {QStringLiteral("deg"), QStringLiteral("\u00B0")},   {QStringLiteral("middot"), QStringLiteral("\u00B7")},
        {QStringLiteral("bull"), QStringLiteral("\u2022")},  {QStringLiteral("sect"), QStringLiteral("\u00A7")},
        {QStringLiteral("para"), QStringLiteral("\u00B6")},  {QStringLiteral("euro"), QStringLiteral("\u20AC")},
        {QStringLiteral("pound"), QStringLiteral("\u00A3")}, {QStringLiteral("yen"), QStringLiteral("\u00A5")},
        {QStringLiteral("cent"), QStringLiteral("\u00A2")},  {QStringLiteral("larr"), QStringLiteral("\u2190")},
        {QStringLiteral("rarr"), QStringLiteral("\u2192")},  {QStringLiteral("uarr"), QStringLiteral("\u2191")},
        {QStringLiteral("darr"), QStringLiteral("\u2193")},  {QStringLiteral("harr"), QStringLiteral("\u2194")},
        {QStringLiteral("rArr"), QStringLiteral("\u21D2")},  {QStringLiteral("lArr"), QStringLiteral("\u21D0")},
        {QStringLiteral("hArr"), QStringLiteral("\u21D4")},  {QStringLiteral("le"), QStringLiteral("\u2264")},
        {QStringLiteral("ge"), QStringLiteral("\u2265")},    {QStringLiteral("ne"), QStringLiteral("\u2260")},
        {QStringLiteral("asymp"), QStringLiteral("\u2248")}, {QStringLiteral("infin"), QStringLiteral("\u221E")},
        {QStringLiteral("sum"), QStringLiteral("\u2211")},   {QStringLiteral("prod"), QStringLiteral("\u220F")},
        {QStringLiteral("radic"), QStringLiteral("\u221A")}, {QStringLiteral("micro"), QStringLiteral("\u00B5")},
        {QStringLiteral("frac12"), QStringLiteral("\u00BD")}, {QStringLiteral("frac14"), QStringLiteral("\u00BC")},
        {QStringLiteral("frac34"), QStringLiteral("\u00BE")}, {QStringLiteral("sup2"), QStringLiteral("\u00B2")},
        {QStringLiteral("sup3"), QStringLiteral("\u00B3")},  {QStringLiteral("alpha"), QStringLiteral("\u03B1")},
        {QStringLiteral("beta"), QStringLiteral("\u03B2")},  {QStringLiteral("gamma"), QStringLiteral("\u03B3")},
        {QStringLiteral("delta"), QStringLiteral("\u03B4")}, {QStringLiteral("pi"), QStringLiteral("\u03C0")},
        {QStringLiteral("lambda"), QStringLiteral("\u03BB")}, {QStringLiteral("mu"), QStringLiteral("\u03BC")},
        {QStringLiteral("sigma"), QStringLiteral("\u03C3")}, {QStringLiteral("theta"), QStringLiteral("\u03B8")},
        {QStringLiteral("omega"), QStringLiteral("\u03C9")}, {QStringLiteral("Delta"), QStringLiteral("\u0394")},
        {QStringLiteral("Sigma"), QStringLiteral("\u03A3")}, {QStringLiteral("Omega"), QStringLiteral("\u03A9")},
        {QStringLiteral("shy"), QStringLiteral("\u00AD")},   {QStringLiteral("zwj"), QStringLiteral("\u200D")},
        {QStringLiteral("zwnj"), QStringLiteral("\u200C")},  {QStringLiteral("ensp"), QStringLiteral("\u2002")},
        {QStringLiteral("emsp"), QStringLiteral("\u2003")},  {QStringLiteral("thinsp"), QStringLiteral("\u2009")},
    };
    return entities;
}

// An entity reference at `at` ("&amp;", "&#35;", "&#x23;"): its text and its length.
std::optional<std::pair<QString, qsizetype>> entityAt(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == u'#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digitsStart = i;
        char32_t value = 0;
        // The limit keeps value far from overflow. A longer number stops at the limit, finds a
        // digit where ";" must be and is rejected.
        const int maxDigits = hex ? 6 : 7;
        while (i < text.size() && i - digitsStart < maxDigits) {
            const char16_t c = text[i].unicode();
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(digit);
            ++i;
        }
        if (i == digitsStart || i >= text.size() || text[i] != u';')
            return std::nullopt;
        // Zero, values beyond Unicode and surrogates are no valid characters, so the replacement
        // character stands in for them.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            value = 0xFFFD;
        // The length counts from "&" through ";": "&#35;" gives "#" and 5.
        return std::make_pair(QString::fromUcs4(&value, 1), i + 1 - at);
    }
    const qsizetype nameStart = i;
    // The test below 0x80 restricts isLetterOrNumber() to ASCII.
    while (i < text.size() && i - nameStart < 32 && text[i].unicode() < 0x80 && text[i].isLetterOrNumber())
        ++i;
    if (i == nameStart || i >= text.size() || text[i] != u';')
        return std::nullopt;
    const auto found = namedEntities().constFind(text.mid(nameStart, i - nameStart).toString());
    if (found == namedEntities().cend())
        return std::nullopt;
    return std::make_pair(found.value(), i + 1 - at);
}

// An autolink at `at` ("<https://…>" or "<name@example.org>"): its destination and length.
std::optional<std::pair<QString, qsizetype>> autolinkAt(const QString &text, qsizetype at)
{
    static const QRegularExpression uri(QStringLiteral("<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^\\x00-\\x20<>]*)>"));
    static const QRegularExpression email(QStringLiteral(
        "<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?)*)>"));
    // Anchoring makes the match start exactly at the "<" being read; otherwise an autolink further
    // along would be taken for this one.
    const auto options = QRegularExpression::AnchorAtOffsetMatchOption;
    QRegularExpressionMatch match = uri.match(text, at, QRegularExpression::NormalMatch, options);
    if (match.hasMatch())
        return std::make_pair(match.captured(1), match.capturedLength(0));
    match = email.match(text, at, QRegularExpression::NormalMatch, options);
    // The destination gets a "mailto:" prefix that is not in the text, while the length covers
    // only what was matched.
    if (match.hasMatch())
        return std::make_pair(QStringLiteral("mailto:") + match.captured(1), match.capturedLength(0));
    return std::nullopt;
}

// Holds the state for reading one text. The object is meant for a single read(), since nodes and
// delimiters are not reset.
class Reader
{
public:
    explicit Reader(const QString &text)
        : m_text(text)
    {
    }

    QList<Run> read();

private:
    void flush();
    int addNode(QString text);
    void addDelimiterRun(qsizetype at, qsizetype length);
    void closeBracket(qsizetype &i);
    std::optional<std::pair<QString, qsizetype>> linkTail(qsizetype at) const;
    std::optional<QString> unescaped(QStringView text) const;
    void processEmphasis(int bottom);
    void unlink(int index);

    // A reference, so the string must outlive the reader; parse() uses the reader within one
    // expression.
    const QString &m_text;
    // Plain text gathered so far that has no node yet. It has to be flushed before another node is
    // added, or the output order would change.
    QString m_pending;
    std::vector<Node> m_nodes;
    std::vector<Delimiter> m_delimiters;
    int m_last = -1;  // tail of the linked delimiter list
    std::vector<Bracket> m_brackets;
};

void Reader::flush()
{
    if (m_pending.isEmpty())
        return;
    m_nodes.push_back({m_pending, 0, {}, false});
    m_pending.clear();
}

// Flushes the pending text first, so nodes stay in reading order, and returns the new node's
// index.
int Reader::addNode(QString text)
{
    flush();
    m_nodes.push_back({std::move(text), 0, {}, false});
    return int(m_nodes.size()) - 1;
}

// Adds the run as a node and, unless it is a tilde run that is too long, as a delimiter. Whether
// it may open or close depends on the characters on either side.
void Reader::addDelimiterRun(qsizetype at, qsizetype length)
{
    const char16_t ch = m_text[at].unicode();
    const QStringView view(m_text);
    const char32_t before = scalarBefore(view, at);
    const char32_t after = scalarAt(view, at + length);
    const bool afterSpace = isWhitespace(after);
    const bool beforeSpace = isWhitespace(before);
    const bool afterPunct = isPunctuation(after);
    const bool beforePunct = isPunctuation(before);
    // A run is left-flanking when it leans on the text after it and right-flanking when it leans
    // on the text before it. In "a *b* c" the first star is only left-flanking and the second only
    // right-flanking.
    const bool leftFlanking = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
    const bool rightFlanking = !beforeSpace && (!beforePunct || afterSpace || afterPunct);

    // The node is added before the tilde check, so "~~~" still appears as literal text.
    const int node = addNode(m_text.mid(at, length));
    // Strike-through takes runs of one or two tildes only.
    if (ch == u'~' && length > 2)
        return;

    Delimiter d;
    d.node = node;
    d.ch = ch;
    d.count = d.original = int(length);
    if (ch == u'_') {
        // Underscores inside a word do nothing: in "snake_case" the run flanks both ways with no
        // punctuation beside it, so it can neither open nor close. A star in that place could do
        // both.
        d.canOpen = leftFlanking && (!rightFlanking || beforePunct);
        d.canClose = rightFlanking && (!leftFlanking || afterPunct);
    } else {
        d.canOpen = leftFlanking;
        d.canClose = rightFlanking;
    }
    d.prev = m_last;
    m_delimiters.push_back(d);
    const int index = int(m_delimiters.size()) - 1;
    if (m_last >= 0)
        m_delimiters[m_last].next = index;
    m_last = index;
}

// Takes a delimiter out of the list but leaves it in the vector, so other indices stay valid. Its
// own links are reset, so a caller that walks on must read next or prev beforehand.
void Reader::unlink(int index)
{
    Delimiter &d = m_delimiters[index];
    if (d.prev >= 0)
        m_delimiters[d.prev].next = d.next;
    if (d.next >= 0)
        m_delimiters[d.next].prev = d.prev;
    if (m_last == index)
        m_last = d.prev;
    d.prev = d.next = -1;
}

// Resolves backslash escapes and entities in a link destination. It always returns a value, which
// is why linkTail() dereferences the result directly.
std::optional<QString> Reader::unescaped(QStringView text) const
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1].unicode())) {
            out += text[++i];
        } else if (c == u'&') {
            if (const auto entity = entityAt(text, i)) {
                out += entity->first;
                // One less than the entity's length, because the loop's own increment takes the
                // last step.
                i += entity->second - 1;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// "(destination "title")" after a closing bracket: the destination and the length read.
std::optional<std::pair<QString, qsizetype>> Reader::linkTail(qsizetype at) const
{
    const QStringView text(m_text);
    qsizetype i = at;
    if (i >= text.size() || text[i] != u'(')
        return std::nullopt;
    ++i;
    auto skipSpaces = [&] {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n'))
            ++i;
    };
    skipSpaces();
    QString destination;
    // The angle form may contain spaces, but neither a line break nor an unescaped "<".
    if (i < text.size() && text[i] == u'<') {
        const qsizetype start = ++i;
        while (i < text.size() && text[i] != u'>' && text[i] != u'<' && text[i] != u'\n') {
            if (text[i] == u'\\' && i + 1 < text.size())
                ++i;
            ++i;
        }
        if (i >= text.size() || text[i] != u'>')
            return std::nullopt;
        destination = *unescaped(text.mid(start, i - start));
        ++i;
    } else {
        const qsizetype start = i;
        int depth = 0;
        while (i < text.size()) {
            const char16_t c = text[i].unicode();
            // A space or control character ends a bare destination; what follows must be a title
            // or the closing parenthesis.
            if (c <= 0x20 || c == 0x7F)
                break;
            if (c == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1].unicode())) {
                i += 2;
                continue;
            }
            if (c == u'(') {
                if (++depth > 32)
                    return std::nullopt;
            } else if (c == u')') {
                // Balanced parentheses belong to the destination: in "(a(b)c)" the inner pair
                // takes depth to 1 and back to 0, and the last ")" ends it with "a(b)c".
                if (depth == 0)
                    break;
                --depth;
            }
            ++i;
        }
        if (depth != 0)
            return std::nullopt;
        destination = *unescaped(text.mid(start, i - start));
    }
    const qsizetype beforeSpaces = i;
    skipSpaces();
    // A title counts only when whitespace separates it from the destination. It is skipped over
    // and not returned.
    if (i < text.size() && i > beforeSpaces && (text[i] == u'"' || text[i] == u'\'' || text[i] == u'(')) {
        const char16_t close = text[i] == u'(' ? u')' : text[i].unicode();
        ++i;
        while (i < text.size() && text[i] != close) {
            if (text[i] == u'\\' && i + 1 < text.size())
                ++i;
            ++i;
        }
        if (i >= text.size())
            return std::nullopt;
        ++i;
        skipSpaces();
    }
    if (i >= text.size() || text[i] != u')')
        return std::nullopt;
    // The length includes both parentheses: "(b)" gives "b" and 3.
    return std::make_pair(destination, i + 1 - at);
}

// Handles a "]" by pairing it with the latest opener, and advances i past whatever was consumed.
// Without an opener, or without a valid tail after it, the bracket stays literal text.
void Reader::closeBracket(qsizetype &i)
{
    if (m_brackets.empty()) {
        m_pending += u']';
        ++i;
        return;
    }
    const Bracket opener = m_brackets.back();
    // The opener is popped even if no link follows, so a later "]" pairs with the one before it.
    m_brackets.pop_back();
    const auto tail = opener.active ? linkTail(i + 1) : std::nullopt;
    if (!tail) {
        m_pending += u']';
        ++i;
        return;
    }
    // The last stretch of link text may still be pending; without a node it would miss the link.
    flush();
    // Emphasis inside the link text is settled first; it cannot reach outside.
    processEmphasis(opener.delimiterBottom);
    // Delimiters left unmatched inside the link text are dropped from the list, so that later ones
    // outside cannot pair with them. Their characters stay as text.
    while (m_last != opener.delimiterBottom && m_last >= 0)
        unlink(m_last);
    // Blanks the "[" or "![" without removing the node, which would shift the indices; read()
    // skips empty nodes.
    m_nodes[opener.node].text.clear();
    // Each node after the opener lies inside the brackets, as the "]" itself has not been added.
    // An image keeps its inner text but clears the links within it.
    for (size_t n = size_t(opener.node) + 1; n < m_nodes.size(); ++n) {
        if (opener.image) {
            m_nodes[n].image = true;
            m_nodes[n].link.clear();
        } else if (!m_nodes[n].image) {
            m_nodes[n].link = tail->first;
        }
    }
    // Links do not contain links: earlier link openers can no longer form one.
    if (!opener.image) {
        for (Bracket &b : m_brackets)
            if (!b.image)
                b.active = false;
    }
    // One for the "]" plus the tail: in "[a](b)" i goes from 2 to 6.
    i += 1 + tail->second;
}

// Pairs closers with openers among the delimiters after bottom, or in the whole list when bottom
// is -1. It walks forward through possible closers and searches backwards from each for the
// nearest fitting opener.
void Reader::processEmphasis(int bottom)
{
    // Where the search for an opener may stop, per closer character, whether the
    // closer can open, and its length modulo 3; it only ever moves up.
    std::array<int, 18> openersBottom;
    openersBottom.fill(bottom);
    auto keyOf = [](const Delimiter &d) {
        const int c = d.ch == u'*' ? 0 : d.ch == u'_' ? 1 : 2;
        // Three characters, two opening states and three remainders give 18 slots: an underscore
        // run of length 4 that can also open gets 6 + 3 + 1 = 10.
        return c * 6 + (d.canOpen ? 3 : 0) + d.original % 3;
    };

    int current = bottom >= 0 ? m_delimiters[bottom].next : -1;
    if (bottom < 0) {
        // The first delimiter of the list: walk back from the tail.
        int first = m_last;
        while (first >= 0 && m_delimiters[first].prev >= 0)
            first = m_delimiters[first].prev;
        current = first;
    }
    while (current >= 0) {
        Delimiter &closer = m_delimiters[current];
        if (!closer.canClose) {
            current = closer.next;
            continue;
        }
        const int key = keyOf(closer);
        int opener = closer.prev;
        bool found = false;
        // Stopping at bottom keeps emphasis within link text from reaching out; the per-key bound
        // avoids searching again where nothing fitted before.
        while (opener >= 0 && opener != bottom && opener != openersBottom[key]) {
            const Delimiter &o = m_delimiters[opener];
            if (o.ch == closer.ch && o.canOpen) {
                if (closer.ch == u'~') {
                    // Strike-through pairs only equal runs, so "~" never closes "~~".
                    if (o.count == closer.count) {
                        found = true;
                        break;
                    }
                } else if (!(closer.canOpen || o.canClose) || closer.original % 3 == 0
                           || (o.original + closer.original) % 3 != 0) {
                    found = true;
                    break;
                }
            }
            opener = o.prev;
        }
        if (!found) {
            // A later closer with the same key would fail on the same stretch, so its search may
            // stop here.
            openersBottom[key] = closer.prev;
            const int next = closer.next;
            // A run that can still open stays in the list for closers further on.
            if (!closer.canOpen)
                unlink(current);
            current = next;
            continue;
        }
        Delimiter &o = m_delimiters[opener];
        int used = 0;
        quint8 flag = 0;
        if (closer.ch == u'~') {
            used = closer.count;
            flag = Strike;
        } else {
            // "***a***" is matched twice: first 2 characters for Strong, then the remaining 1 for
            // Emphasis.
            used = closer.count >= 2 && o.count >= 2 ? 2 : 1;
            flag = used == 2 ? Strong : Emphasis;
        }
        for (int n = o.node + 1; n < closer.node; ++n)
            m_nodes[size_t(n)].flags |= flag;
        o.count -= used;
        closer.count -= used;
        // The opener loses characters from its end and the closer from its start, so leftovers
        // stay outside the emphasis: "**a*" gives a literal "*" and then an emphasised "a".
        m_nodes[size_t(o.node)].text.chop(used);
        m_nodes[size_t(closer.node)].text.remove(0, used);
        // Delimiters between the pair can no longer match anything.
        for (int between = o.next; between >= 0 && between != current;) {
            const int next = m_delimiters[between].next;
            unlink(between);
            between = next;
        }
        if (o.count == 0)
            unlink(opener);
        // With characters left, the same closer goes round again and looks for another opener.
        if (closer.count == 0) {
            const int next = closer.next;
            unlink(current);
            current = next;
        }
    }
}

// Reads the text into nodes, settles the outer emphasis and merges the nodes into runs. Cases that
// consume input end in continue; those that break fall through to adding one ordinary character.
QList<Run> Reader::read()
{
    const QStringView text(m_text);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\':
            // Before anything but ASCII punctuation the backslash is kept as an ordinary
            // character.
            if (i + 1 < text.size() && isAsciiPunctuation(text[i + 1].unicode())) {
                m_pending += text[i + 1];
                i += 2;
            } else {
                m_pending += c;
                ++i;
            }
            continue;
        case u'`': {
            qsizetype run = 1;
            while (i + run < text.size() && text[i + run] == u'`')
                ++run;
            // The closing run has exactly as many backticks.
            qsizetype search = i + run;
            qsizetype closeAt = -1;
            while (search < text.size()) {
                const qsizetype found = m_text.indexOf(u'`', search);
                if (found < 0)
                    break;
                qsizetype length = 1;
                while (found + length < text.size() && text[found + length] == u'`')
                    ++length;
                // Backtick runs of another length are skipped as content, so a double-backtick
                // span can hold a single backtick.
                if (length == run) {
                    closeAt = found;
                    break;
                }
                search = found + length;
            }
            // An unclosed run is taken literally as a whole, so its remaining backticks are not
            // tried as shorter openers.
            if (closeAt < 0) {
                m_pending += text.mid(i, run);
                i += run;
                continue;
            }
            QString code = text.mid(i + run, closeAt - i - run).toString();
            code.replace(u'\n', u' ');
            // One space is stripped from each end when both are present, which lets code begin or
            // end with a backtick. Code made only of spaces is kept as it is.
            if (code.size() >= 2 && code.front() == u' ' && code.back() == u' '
                && code.count(u' ') != code.size())
                code = code.mid(1, code.size() - 2);
            // The content goes straight into a node, so escapes, entities and emphasis marks
            // within it are never interpreted.
            const int node = addNode(code);
            m_nodes[size_t(node)].flags = Code;
            i = closeAt + run;
            continue;
        }
        case u'*':
        case u'_':
        case u'~': {
            qsizetype run = 1;
            while (i + run < text.size() && text[i + run] == c)
                ++run;
            addDelimiterRun(i, run);
            i += run;
            continue;
        }
        case u'[':
            // The current list tail is recorded as the lower bound for the emphasis inside these
            // brackets.
            m_brackets.push_back({addNode(QStringLiteral("[")), false, true, m_last});
            ++i;
            continue;
        case u'!':
            if (i + 1 < text.size() && text[i + 1] == u'[') {
                m_brackets.push_back({addNode(QStringLiteral("![")), true, true, m_last});
                i += 2;
                continue;
            }
            break;
        case u']':
            closeBracket(i);
            continue;
        case u'<':
            if (const auto autolink = autolinkAt(m_text, i)) {
                // The address is shown without its 7-character "mailto:" prefix, while the link
                // keeps it.
                const int node = addNode(autolink->first.startsWith(QStringLiteral("mailto:"))
                                             ? autolink->first.mid(7)
                                             : autolink->first);
                m_nodes[size_t(node)].link = autolink->first;
                i += autolink->second;
                continue;
            }
            break;
        case u'&':
            if (const auto entity = entityAt(text, i)) {
                m_pending += entity->first;
                i += entity->second;
                continue;
            }
            break;
        default:
            break;
        }
        m_pending += c;
        ++i;
    }
    // Trailing text needs a node too, or it would be missing from the runs.
    flush();
    processEmphasis(-1);

    QList<Run> runs;
    for (const Node &node : m_nodes) {
        if (node.text.isEmpty())
            continue;
        // Rejoins pieces that were split at marks without effect: "a ~~~ b" makes three nodes but
        // one run.
        if (!runs.isEmpty() && runs.back().flags == node.flags && runs.back().link == node.link) {
            runs.back().text += node.text;
            continue;
        }
        runs.append({node.text, node.flags, node.link});
    }
    return runs;
}

} // namespace

QList<Run> parse(const QString &text)
{
    return Reader(text).read();
}

} // namespace InlineMarkdown

// Builds the display text by appending each run and recording a format range over exactly that
// stretch.
StyledText inlineMarkdown(const QString &text, qreal size, QFont::Weight weight, AnswerFonts::Design design,
                          const InlineColors &colors)
{
    QString flowing = text;
    // Done before parsing, so a line break in the source shows as a space and the result holds no
    // newline from it.
    flowing.replace(u'\n', u' ');
    const QList<InlineMarkdown::Run> runs = InlineMarkdown::parse(flowing);

    StyledText styled;
    for (const InlineMarkdown::Run &run : runs) {
        QTextCharFormat format;
        // Code takes its own font at nine tenths of the size, 13.5 for 15, and ignores Strong and
        // Emphasis.
        if (run.flags & InlineMarkdown::Code) {
            format.setFont(AnswerFonts::font(size * 0.9, QFont::Normal, AnswerFonts::Design::Monospaced),
                           QTextCharFormat::FontPropertiesAll);
            format.setBackground(colors.codeSpan);
        } else {
            QFont::Weight runWeight = weight;
            // Strong is a step above the surrounding weight, so it still stands out in text that
            // is not Normal to begin with.
            if (run.flags & InlineMarkdown::Strong)
                runWeight = weight == QFont::Normal ? QFont::DemiBold : QFont::Bold;
            QFont font = AnswerFonts::font(size, runWeight, design);
            font.setItalic(run.flags & InlineMarkdown::Emphasis);
            format.setFont(font, QTextCharFormat::FontPropertiesAll);
        }
        format.setForeground(colors.ink);
        // Has to follow setFont(): FontPropertiesAll writes the strike-out and underline
        // properties as well and would overwrite these.
        if (run.flags & InlineMarkdown::Strike)
            format.setFontStrikeOut(true);
        if (!run.link.isEmpty()) {
            // Replaces the ink colour set above, so the order matters.
            format.setForeground(colors.link);
            format.setFontUnderline(true);
            format.setAnchor(true);
            format.setAnchorHref(run.link);
        }
        QTextLayout::FormatRange range;
        // Taken before the run is appended: "a **b**" gives a range at 0 of length 2 and one at 2
        // of length 1.
        range.start = int(styled.text.size());
        range.length = int(run.text.size());
        range.format = format;
        styled.formats.append(range);
        styled.text += run.text;
    }
    return styled;
}
