/*
 * Follows code through the highlighter: text is split into user-perceived characters, tokens are
 * found in them, tokens become coloured runs, and results are kept in a cache. Tokens count in
 * characters while runs count in UTF-16 units, so the tests look at both sides of that conversion.
 * The token table compares a text form made by describe(), and verifyRuns() checks the rule that
 * runs must keep for any input. The cache is shared by the process and emptied before each test,
 * which the tests that count its entries depend on.
 */
#include "balloon/SyntaxHighlighter.h"

#include <QTest>
#include <QTextBoundaryFinder>

using Kind = SyntaxHighlighter::Kind;
using Characters = SyntaxHighlighter::Characters;

namespace {

// There is no default case, so a compiler that checks switches over enums can point out a kind
// added without a name. The return at the end only serves values outside the enum.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Keyword:
        return QStringLiteral("keyword");
    case Kind::String:
        return QStringLiteral("string");
    case Kind::Comment:
        return QStringLiteral("comment");
    case Kind::Number:
        return QStringLiteral("number");
    case Kind::Type:
        return QStringLiteral("type");
    case Kind::Function:
        return QStringLiteral("function");
    case Kind::Tag:
        return QStringLiteral("tag");
    case Kind::Added:
        return QStringLiteral("added");
    case Kind::Removed:
        return QStringLiteral("removed");
    }
    return {};
}

// "kind:text | kind:text", line feeds shown as ⏎.
QString describe(const QString &code, const std::optional<QString> &language)
{
    // A token's start and end are indices into these characters, not into the string, so its text
    // has to be cut out through the same object.
    const Characters chars(code);
    QStringList parts;
    for (const SyntaxHighlighter::Token &token : SyntaxHighlighter::tokenize(chars, language)) {
        QString text = chars.text(token.start, token.end).toString();
        text.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
        parts << kindName(token.kind) + QLatin1Char(':') + text;
    }
    // Without tokens this is an empty string, which is what the rows with nothing to colour
    // expect.
    return parts.join(QStringLiteral(" | "));
}

// Runs cover the text in order, without gaps, and end only on character boundaries.
void verifyRuns(const HighlightedCode &result)
{
    // A failed check returns from this function only. The test is marked as failed, but its caller
    // carries on.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, result.text);
    qsizetype position = 0;
    for (const HighlightedCode::Run &run : result.runs) {
        // Each run has to start where the one before it ended. For "if x", runs of 2 and 2 units
        // move the position from 0 to 2 to 4, the size of the text.
        QCOMPARE(qsizetype(run.start), position);
        QVERIFY(run.length > 0);
        position += run.length;
        finder.setPosition(position);
        QVERIFY2(finder.isAtBoundary(), qPrintable(QStringLiteral("run ends inside a character at %1").arg(position)));
    }
    // Catches runs that stop short of the end. Empty text passes with no runs at all.
    QCOMPARE(position, result.text.size());
}

} // namespace

class TestSyntaxHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row too, so no row is answered from what an earlier one
    // stored.
    void init() { SyntaxHighlighter::cache().clear(); }

    void tokens_data()
    {
        QTest::addColumn<QString>("language");  // "-" for none
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        // Comments.
        QTest::newRow("python: hash after a letter is no comment") << "python" << "C# a#b  # note" << "comment:# note";
        QTest::newRow("shell: dollar name, keyword, comment") << "sh" << "echo $HOME # hi"
                                                              << "keyword:echo | type:$HOME | comment:# hi";
        // The # can't be part of a name, so the dollar is a token by itself, and the # after it
        // must not open a comment.
        QTest::newRow("shell: hash after a dollar is no comment") << "bash" << "echo $#" << "keyword:echo | type:$";
        QTest::newRow("php: both line comments") << "php" << "// a\n# b" << "comment:// a | comment:# b";
        // The x after the comment gives no token: ordinary words are left out of the list and get
        // the plain colour.
        QTest::newRow("swift: block comment across lines") << "swift" << "/* a\nb */ x" << "comment:/* a⏎b */";
        QTest::newRow("swift: unclosed block comment runs to the end") << "swift" << "x /* a\nb" << "comment:/* a⏎b";
        QTest::newRow("rust: line comment stops at the line end") << "rust" << "x // c\ny" << "comment:// c";
        QTest::newRow("sql: dashes") << "sql" << "-- c\nselect 1" << "comment:-- c | keyword:select | number:1";
        // Lua's rules don't know these signs, so neither the slashes and stars nor the word
        // between them is coloured.
        QTest::newRow("lua: no block comment") << "lua" << "/* x */" << "";

        // Strings.
        QTest::newRow("python: triple quotes span lines") << "python" << "s = '''a\nb''' + x" << "string:'''a⏎b'''";
        // Taken as a quote, the apostrophe would colour the rest of the line as a string.
        QTest::newRow("python: apostrophe in a word") << "python" << "don't stop" << "";
        // The string gives up at the line feed, so the let on the next line is found as a keyword
        // again. Triple quotes and JavaScript's backticks do cross lines.
        QTest::newRow("swift: unclosed string stops at the line end")
            << "swift" << "let s = \"abc\nlet t" << "keyword:let | string:\"abc | keyword:let";
        QTest::newRow("javascript: backtick string spans lines") << "js" << "`a\nb` + 1" << "string:`a⏎b` | number:1";
        QTest::newRow("swift: backtick is no string") << "swift" << "`a`" << "";
        QTest::newRow("escaped quote stays inside") << "c" << "\"a\\\"b\" x" << "string:\"a\\\"b\"";
        // The code is """a\"""x. The backslash protects nothing here, so the three quotes after it
        // close the string and x stays outside.
        QTest::newRow("triple quotes ignore backslashes") << "kotlin" << "\"\"\"a\\\"\"\"x" << "string:\"\"\"a\\\"\"\"";
        QTest::newRow("single-quoted char") << "java" << "c = 'x';" << "string:'x'";

        // Words.
        QTest::newRow("word before a parenthesis is a function") << "python" << "print (x)" << "function:print";
        QTest::newRow("keyword before a parenthesis stays a keyword") << "swift" << "if (x)" << "keyword:if";
        // One capital letter alone, like the X, is not enough for a type.
        QTest::newRow("swift: capitalised words are types") << "swift" << "Foo X" << "type:Foo";
        QTest::newRow("shell: no capital types") << "sh" << "Foo" << "";
        QTest::newRow("php: dollar names are types") << "php" << "$name = $this;" << "type:$name | type:$this";
        QTest::newRow("sql: keywords in capitals") << "sql" << "SELECT * FROM t" << "keyword:SELECT | keyword:FROM";
        // SQL matches its keywords in either case. Here IF is no keyword and falls through to the
        // rule for capitalised words.
        QTest::newRow("keywords are case-sensitive elsewhere") << "swift" << "IF" << "type:IF";
        QTest::newRow("annotation") << "java" << "@Override void f()" << "keyword:@Override | keyword:void | function:f";
        // Lower-case i32 gets no token, and new is a function because a parenthesis follows it.
        QTest::newRow("rust sample") << "rust" << "fn main() { let v: Vec<i32> = Vec::new(); }"
                                     << "keyword:fn | function:main | keyword:let | type:Vec | type:Vec | function:new";
        // The token begins after the #, and <vector> is not taken for a string.
        QTest::newRow("cpp include") << "cpp" << "#include <vector>" << "keyword:include";
        // The accent in the first word is a combining mark after a plain e. It must not break the
        // word, and a capital outside ASCII still makes a type.
        QTest::newRow("letters with marks stay one word") << "swift" << "let cafe\u0301 = Übel" << "keyword:let | type:Übel";

        // Numbers.
        QTest::newRow("numbers") << "swift" << "3.14 0xFF 1_000 1.x x1"
                                 << "number:3.14 | number:0xFF | number:1_000 | number:1";
        // With nothing after it, the dot belongs to the number. In 1.x above a letter follows, and
        // the number ends before the dot.
        QTest::newRow("trailing dot at the end") << "go" << "7." << "number:7.";
        // These are the Arabic-Indic digits three and four: digits aren't limited to 0 to 9.
        QTest::newRow("other script's digits") << "python" << "x = \u0663\u0664" << "number:\u0663\u0664";

        // Names and aliases.
        QTest::newRow("c++ found as it stands") << "c++" << "nullptr // x" << "keyword:nullptr | comment:// x";
        QTest::newRow("objective-c found as it stands") << "objective-c" << "NULL" << "keyword:NULL";
        QTest::newRow("c# found as it stands") << "c#" << "foreach" << "keyword:foreach";
        QTest::newRow("no language: fallback rules") << "-" << "def f(): return None" << "keyword:def | function:f | keyword:return | keyword:None";
        // A name without rules is coloured by the fallback, which accepts backtick strings and
        // block comments. The name "text" below is known and switches colouring off.
        QTest::newRow("unknown language: fallback rules") << "brainfuck" << "`a` /* b */" << "string:`a` | comment:/* b */";
        QTest::newRow("plain text has no tokens") << "text" << "if (x) // y" << "";
        QTest::newRow("yaml") << "yaml" << "on: true # c" << "keyword:on | keyword:true | comment:# c";

        // JSON.
        QTest::newRow("json keys, values, keywords")
            << "json" << "{\"a\" : 1, \"b\": \"x\", \"c\": [true, null, NaN], \"d\": -2.5e+3}"
            << "type:\"a\" | number:1 | type:\"b\" | string:\"x\" | type:\"c\" | keyword:true | keyword:null | type:\"d\" | "
               "number:-2.5e+3";
        QTest::newRow("json comment") << "jsonc" << "// c\n{}" << "comment:// c";
        // A JSON string counts as a key, shown as a type, only when a colon follows, with spaces
        // allowed between. At the end of the text nothing follows.
        QTest::newRow("json unclosed string") << "json" << "\"abc" << "string:\"abc";
        // The string is cut at the line feed, and the colon on the next line no longer turns it
        // into a key.
        QTest::newRow("json string cut by a newline") << "json5" << "\"ab\n: 1" << "string:\"ab | number:1";

        // Markup.
        QTest::newRow("markup tag, attribute, value") << "html" << "<a href=\"x\">t</a>"
                                                      << "tag:a | type:href | string:\"x\" | tag:a";
        QTest::newRow("markup comment") << "xml" << "<!-- c -->x" << "comment:<!-- c -->";
        // A < followed by a space opens a tag without a name. The words up to the > then read as
        // attributes, and d after it is plain.
        QTest::newRow("less-than in running text") << "html" << "a < b and c > d" << "type:b | type:and | type:c";
        QTest::newRow("processing instruction") << "xml" << "<?xml version='1.0'?>"
                                                << "tag:xml | type:version | string:'1.0'";
        // Unlike a JSON string, a quoted attribute value goes on over the line feed until its
        // closing quote.
        QTest::newRow("value spans lines") << "svg" << "<p a='x\ny'>" << "tag:p | type:a | string:'x⏎y'";

        // CSS.
        QTest::newRow("css selector and declaration") << "css" << "a:hover { color: red; }"
                                                      << "tag:a | tag:hover | type:color";
        // What # means depends on the braces: outside them #id gets no token, inside them #fff is
        // a number. Units and the percent sign belong to the number.
        QTest::newRow("css hex colours and lengths")
            << "scss" << "#id { color: #fff; width: 10px; height: 50%; }"
            << "type:color | number:#fff | type:width | number:10px | type:height | number:50%";
        QTest::newRow("css at-rule and comment") << "less" << "@media screen /* c */" << "keyword:@media | tag:screen | comment:/* c */";
        // The stray brace must leave the depth at 0. At -1, the next { would only bring it back to
        // 0, and b would be read as a selector instead of a property.
        QTest::newRow("css braces never go below zero") << "css" << "} a { b: c }" << "tag:a | type:b";

        // Diff.
        QTest::newRow("diff lines") << "diff" << "--- a\n+++ b\n@@ -1 +1 @@\n-old\n+new\n ctx"
                                    << "removed:--- a | added:+++ b | keyword:@@ -1 +1 @@ | removed:-old | added:+new";
    }

    void tokens()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const std::optional<QString> name = language == QLatin1String("-") ? std::nullopt : std::optional(language);
        QCOMPARE(describe(code, name), expected);
    }

    void characters_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("ascii") << "abc" << qsizetype(3);
        // Three emoji of two units each and two joiners: eight UTF-16 units, one character.
        QTest::newRow("family emoji is one") << "\U0001F468\u200D\U0001F469\u200D\U0001F467" << qsizetype(1);
        QTest::newRow("flag is one") << "\U0001F1E9\U0001F1EA" << qsizetype(1);
        QTest::newRow("combining marks join their letter") << "e\u0301\u0302x" << qsizetype(2);
        QTest::newRow("CR LF is one") << "a\r\nb" << qsizetype(3);
        QTest::newRow("Hangul jamo join") << "\u1100\u1161\u11A8" << qsizetype(1);
    }
    void characters()
    {
        QFETCH(QString, code);
        QFETCH(qsizetype, count);
        const Characters chars(code);
        QCOMPARE(chars.size(), count);
        // The index after the last character is valid and gives the length in UTF-16 units, so the
        // end of a token can be converted like its start. For the family emoji, offset(1) is 8.
        QCOMPARE(chars.offset(chars.size()), code.size());
    }

    void matching()
    {
        const Characters chars(QStringLiteral("a//"));
        QVERIFY(SyntaxHighlighter::matches(chars, 1, u"//"));
        // Position 3 is the end of the text, a valid place to ask about; the empty text matches
        // there.
        QVERIFY(SyntaxHighlighter::matches(chars, 3, u""));
        QVERIFY(!SyntaxHighlighter::matches(chars, 2, u"//"));  // would run past the end
        QVERIFY(!SyntaxHighlighter::matches(chars, 0, u"//"));
    }

    void graphemesNeverSplit_data()
    {
        QTest::addColumn<QString>("language");
        // Covers word-based languages, JSON, markup, CSS, diff, plain text and, with "nope", the
        // fallback rules, since a run could be cut wrongly in any of them.
        const QStringList languages{"swift", "python", "sh", "json", "html", "css", "diff", "sql", "text", "nope"};
        for (const QString &language : languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void graphemesNeverSplit()
    {
        QFETCH(QString, language);
        // Combining marks sit on the signs the rules look for: quotes, a digit, the #, the @ and
        // others. Rules working on UTF-16 units would end a token between a quote and its mark,
        // and verifyRuns() would report it.
        const QString code = QStringLiteral(
            "let s\u0301 = \"\U0001F468\u200D\U0001F469\u200D\U0001F467\" // \U0001F1E9\U0001F1EA\n"
            "\"a\u0301\"\u0301 1\u0301 x1\U0001F600 <t\u0308 a\u0308='\U0001F44D\U0001F3FD'> #\u20E3 {c\u0327: 5\u0301}\n"
            "+\u0301added\n-\u0300 $\u0301 '''\u0301 @\u0301x");
        verifyRuns(SyntaxHighlighter::highlight(code, language, true));
        // Prefixes cut mid-character (a lone surrogate) colour without failing.
        for (qsizetype length = 0; length <= code.size(); ++length)
            verifyRuns(SyntaxHighlighter::highlight(code.left(length), language, false));
    }

    void coloursFollowTheScheme()
    {
        const HighlightedCode dark = SyntaxHighlighter::highlight(QStringLiteral("if x"), QStringLiteral("swift"), true);
        const HighlightedCode light = SyntaxHighlighter::highlight(QStringLiteral("if x"), QStringLiteral("swift"), false);
        QCOMPARE(dark.text, QStringLiteral("if x"));
        // Runs hold 8-bit channels.
        QCOMPARE(dark.colorAt(0).rgba(), QColor::fromRgbF(0.80f, 0.64f, 1.00f).rgba());
        // Index 3 is the x, which has no token and shows the plain colour.
        QCOMPARE(dark.colorAt(3).rgba(), QColor::fromRgbF(0.91f, 0.90f, 0.87f).rgba());
        QCOMPARE(light.colorAt(0).rgba(), QColor::fromRgbF(0.52f, 0.22f, 0.82f).rgba());
        QCOMPARE(light.colorAt(3).rgba(), QColor::fromRgbF(0.14f, 0.15f, 0.17f).rgba());
        // Index 4 is the size of the text, one past the last unit, and has no colour.
        QVERIFY(!dark.colorAt(4).isValid());
        // One format range per run, with the run's colour as its foreground.
        QCOMPARE(dark.formats().size(), dark.runs.size());
        QCOMPARE(dark.formats().first().format.foreground().color(), dark.colorAt(0));
    }

    // One row for each kind that kindName() knows. The plain colour belongs to no kind;
    // coloursFollowTheScheme() checks it.
    void colourTables_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        const auto c = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
        QTest::newRow("keyword") << int(Kind::Keyword) << c(0.80, 0.64, 1.00) << c(0.52, 0.22, 0.82);
        QTest::newRow("string") << int(Kind::String) << c(0.66, 0.87, 0.56) << c(0.13, 0.46, 0.20);
        QTest::newRow("comment") << int(Kind::Comment) << c(0.47, 0.48, 0.51) << c(0.54, 0.56, 0.60);
        QTest::newRow("number") << int(Kind::Number) << c(1.00, 0.77, 0.42) << c(0.68, 0.40, 0.00);
        QTest::newRow("type") << int(Kind::Type) << c(0.50, 0.84, 0.91) << c(0.00, 0.45, 0.54);
        QTest::newRow("function") << int(Kind::Function) << c(0.56, 0.72, 1.00) << c(0.12, 0.37, 0.82);
        QTest::newRow("tag") << int(Kind::Tag) << c(1.00, 0.62, 0.48) << c(0.76, 0.25, 0.05);
        QTest::newRow("added") << int(Kind::Added) << c(0.36, 0.84, 0.47) << c(0.12, 0.56, 0.24);
        QTest::newRow("removed") << int(Kind::Removed) << c(1.00, 0.48, 0.45) << c(0.77, 0.13, 0.12);
    }
    void colourTables()
    {
        QFETCH(int, kind);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        // Looks at the tables themselves, with the full precision of QColor, rather than at the
        // 8-bit colours held in runs.
        QCOMPARE(SyntaxHighlighter::darkColors().of(Kind(kind)), dark);
        QCOMPARE(SyntaxHighlighter::lightColors().of(Kind(kind)), light);
    }

    void emptyCode()
    {
        const HighlightedCode result = SyntaxHighlighter::highlight(QString(), std::nullopt, true);
        QVERIFY(result.text.isEmpty());
        // No runs, rather than one of length zero, which verifyRuns() would refuse.
        QVERIFY(result.runs.isEmpty());
    }

    // The limit counts user-perceived characters, not UTF-16 units.
    void sizeLimit_data()
    {
        QTest::addColumn<qsizetype>("characters");
        QTest::addColumn<bool>("coloured");
        // The limit is inclusive: exactly that many characters are still coloured.
        QTest::newRow("at the limit") << SyntaxHighlighter::sizeLimit << true;
        QTest::newRow("one over") << SyntaxHighlighter::sizeLimit + 1 << false;
    }
    void sizeLimit()
    {
        QFETCH(qsizetype, characters);
        QFETCH(bool, coloured);
        // "1 \U0001F600\n" is four characters in five UTF-16 units.
        QString code = QStringLiteral("1 \U0001F600\n").repeated(characters / 4);
        // Fills up what the division left over. Ten characters would be two repeats, eight
        // characters, and "xx". Each x follows a line feed or another x, so none joins its
        // neighbour.
        code += QString(characters % 4, QLatin1Char('x'));
        // Makes sure the text really has the wanted length; otherwise the test could miss the
        // limit without anyone noticing.
        QCOMPARE(Characters(code).size(), characters);
        const HighlightedCode result = SyntaxHighlighter::highlight(code, QStringLiteral("swift"), true);
        QCOMPARE(result.text, code);
        verifyRuns(result);
        // Above the limit the text still comes back whole, but as a single run in the plain
        // colour.
        QCOMPARE(result.runs.size() > 1, coloured);
        if (!coloured)
            QCOMPARE(result.runs.first().rgba, SyntaxHighlighter::darkColors().plain.rgba());
    }

    void cacheKeyedByLanguageTextAndScheme()
    {
        HighlightCache &cache = SyntaxHighlighter::cache();
        const QString code = QStringLiteral("struct S {}");
        const HighlightedCode upper = SyntaxHighlighter::highlight(code, QStringLiteral("Swift"), true);
        const HighlightedCode lower = SyntaxHighlighter::highlight(code, QStringLiteral("swift"), true);
        // The key keeps the language name as it was given, so the two spellings take two entries
        // although their results are equal.
        QCOMPARE(cache.count(), 2);
        QCOMPARE(upper, lower);  // "Swift" is coloured with the swift rules
        SyntaxHighlighter::highlight(code, QStringLiteral("swift"), false);
        // The same code in the other scheme is a third entry, because the runs hold finished
        // colours.
        QCOMPARE(cache.count(), 3);
        SyntaxHighlighter::highlight(code, QStringLiteral("swift"), true);  // a hit adds nothing
        QCOMPARE(cache.count(), 3);
    }

    // Language and code that would join into the same text stay apart.
    void cacheKeysDoNotCollide()
    {
        // Joined with a bar, both pairs would read "a|b|c". With such a key the second call would
        // find the first result and return the text "c".
        const HighlightedCode first = SyntaxHighlighter::highlight(QStringLiteral("c"), QStringLiteral("a|b"), true);
        const HighlightedCode second = SyntaxHighlighter::highlight(QStringLiteral("b|c"), QStringLiteral("a"), true);
        QCOMPARE(first.text, QStringLiteral("c"));
        QCOMPARE(second.text, QStringLiteral("b|c"));
    }

    void cacheLimits()
    {
        // Builds a key and a value whose code is the given number of letters followed by i, so
        // different i give different keys. The value has one run over the whole code: entry(100,
        // 10000) has 10,003 characters.
        const auto entry = [](int i, qsizetype length = 1) {
            const HighlightCache::Key key(false, std::nullopt, QString(length, QLatin1Char('a')) + QString::number(i));
            return std::make_pair(key, HighlightedCode{key.code(), {{0, int(key.code().size()), qRgb(255, 0, 0)}}});
        };

        // By count: the least recently used goes first.
        HighlightCache byCount(3, qsizetype(1) << 30);
        for (int i = 0; i < 3; ++i)
            byCount.insert(entry(i).first, entry(i).second);
        // Finding an entry counts as using it. That leaves 1 as the oldest, so 1 goes when 3 comes
        // in, although 0 was inserted earlier.
        QVERIFY(byCount.find(entry(0).first));  // 0 is now the most recent
        byCount.insert(entry(3).first, entry(3).second);
        QCOMPARE(byCount.count(), 3);
        QVERIFY(byCount.find(entry(0).first));
        QVERIFY(!byCount.find(entry(1).first));

        // By weight: a few large blocks push out many small ones.
        const auto [bigKey, bigValue] = entry(100, 10000);
        // The budget is set from a measured weight, so the test needn't know how weights are
        // worked out.
        const qsizetype bigWeight = HighlightCache::weightOf(bigKey, bigValue);
        HighlightCache byWeight(80, bigWeight * 2);
        // Fifty entries stay below the count limit of 80, so whatever leaves from here on is
        // pushed out by weight.
        for (int i = 0; i < 50; ++i)
            byWeight.insert(entry(i).first, entry(i).second);
        byWeight.insert(bigKey, bigValue);
        QVERIFY(byWeight.weight() <= bigWeight * 2);
        QVERIFY(byWeight.find(bigKey));
        byWeight.insert(entry(200, 10000).first, entry(200, 10000).second);
        // Both large entries have codes of the same length, and the budget is twice the weight of
        // one. Together they fill it, which leaves no room for any small entry.
        QCOMPARE(byWeight.count(), 2);
        QVERIFY(!byWeight.find(entry(0).first));

        // An entry heavier than the whole budget is not kept, and a replaced one is not counted twice.
        const auto [hugeKey, hugeValue] = entry(300, 50000);
        // 50,003 characters against a budget made for two entries of 10,003.
        byWeight.insert(hugeKey, hugeValue);
        QVERIFY(!byWeight.find(hugeKey));
        // Taken after the refused insert. Had that pushed bigKey out, inserting it again would
        // raise the weight and the comparison below would fail. The weight stays equal only if the
        // old entry's share is taken off when it is replaced.
        const qsizetype before = byWeight.weight();
        byWeight.insert(bigKey, bigValue);
        QCOMPARE(byWeight.weight(), before);
    }
};

// Colours and text boundaries need no window, so this runs without a display.
QTEST_GUILESS_MAIN(TestSyntaxHighlighter)
#include "tst_syntaxhighlighter.moc"
