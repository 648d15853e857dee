/*
 * Feeds streamed answer text to DirectiveParser in pieces and checks what comes out: the text
 * shown for each piece, the tail still held back in pending, and the animate, topics, remember and
 * forget values gathered on the way. feed() runs a fresh parser over a list of pieces and returns
 * a Run, which the table test consume() compares with expected values. cutAnywhere() takes the run
 * of an uncut answer as its yardstick, and checkSameResult() replays that answer with cuts in it.
 * The parser carries state from one piece to the next, so pieces must arrive in order, and text
 * held from an abandoned answer has to go through discardPending() before the next answer starts.
 */
#include "engines/DirectiveParser.h"

#include <QTest>

#include <algorithm>
#include <set>

namespace {

// These strings tell a count of UTF-16 units from a count of scalars: emoji(40) has size() 80 but
// 40 scalars and 40 characters.
QString emoji(qsizetype count)
{
    return QString::fromUtf8("\U0001F30D").repeated(count);  // one scalar, two UTF-16 units
}

// Units, scalars and characters differ here. One family is 8 UTF-16 units (three surrogate pairs
// and two joiners), 5 scalars and 1 character, so family(8) has 64 units, 40 scalars and 8
// characters.
QString family(qsizetype count)
{
    // Five scalars joined into one character as the user sees it.
    return QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(count);
}

QString cjk(qsizetype count)
{
    return QString::fromUtf8("\u5B57").repeated(count);
}

// Tells scalars from characters without surrogate pairs: accented(48) is 96 scalars and 96 UTF-16
// units but 48 characters.
QString accented(qsizetype count)
{
    return QString::fromUtf8("e\u0301").repeated(count);  // two scalars, one character
}

// Result of one replay. Because visible is the outputs joined plus the held tail, runs with
// different cuts can be compared as one string even when they end in an unfinished marker.
struct Run
{
    QString visible;  // everything shown, with what was still held back at the end
    // One entry for each piece, empty where consume() showed nothing, so an entry's index is the
    // index of its piece.
    QStringList outputs;
    DirectiveParser parser;
};

// Each call starts with a new parser, so neither markers nor a held tail leak from one run into
// another.
Run feed(const QStringList &pieces)
{
    Run run;
    for (const QString &piece : pieces) {
        const QString shown = run.parser.consume(piece);
        run.outputs.append(shown);
        run.visible += shown;
    }
    // Added after the loop, because a held tail is still part of the answer: "See [1] and [" must
    // come back whole. pending itself stays in the parser for the tests that look at it.
    run.visible += run.parser.pending;
    return run;
}

// Searches the whole text with the parser's own pattern, so a marker with an overlong body counts
// as plain text here too.
bool containsMarker(const QString &text)
{
    return DirectiveParser::markerPattern().match(text).hasMatch();
}

// Strips the whole text, ordinary words included, so "now on. Bye" and "now on.Bye" compare equal.
// Other white space stays, as the pattern swallows just these three characters.
QString withoutLayout(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// Cut positions that never split a surrogate pair (a stream never does).
QList<qsizetype> scalarBoundaries(const QString &text)
{
    // Positions run from 1 to size() - 1, so no piece comes out empty. In "a" + emoji(1) + "b",
    // which has 4 UTF-16 units, the cuts are 1 and 3, since 2 falls on a low surrogate. Families
    // and accented letters do get cut between their scalars.
    QList<qsizetype> cuts;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate())
            cuts.append(i);
    }
    return cuts;
}

// Where a cut may leave the spaces, tabs or line feed a marker swallows: a cut
// after its leading spaces (the held-back tail starts at the brackets), or a
// cut between its closing brackets and the end of what it swallows after them.
struct Zone
{
    // Offsets into the answer in UTF-16 units, the same measure as the cuts.
    qsizetype from;
    qsizetype to;  // exclusive
};

// For "a [[animate]]\nb" the match covers 1 to 14, the brackets open at 2 and the closing pair
// ends at 13, which gives the zones 2 to 13 and 13 to 14. A cut at 1 is in neither, as the space
// then arrives together with the brackets, and a cut at 14 comes after the line feed was
// swallowed.
QList<Zone> layoutZones(const QString &answer)
{
    QList<Zone> zones;
    auto it = DirectiveParser::markerPattern().globalMatch(answer);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart(0);
        // The match begins at the leading spaces, so the brackets must be searched for. The
        // pattern allows nothing but spaces and tabs before them.
        const qsizetype brackets = answer.indexOf(QLatin1StringView("[["), start);
        // Group 1 is the name and body without brackets; adding 2 steps over the closing pair.
        const qsizetype bodyEnd = m.capturedEnd(1) + 2;
        // Without leading spaces, a cut inside the marker leaves nothing behind, as the held tail
        // starts at the brackets. With them, the spaces before the cut are shown before the marker
        // is complete and can't be taken back.
        if (brackets > start)
            zones.append({start + 1, bodyEnd});
        if (m.capturedEnd(0) > bodyEnd)
            zones.append({bodyEnd, m.capturedEnd(0)});
    }
    return zones;
}

bool inZone(const QList<Zone> &zones, qsizetype cut)
{
    return std::any_of(zones.cbegin(), zones.cend(), [cut](const Zone &z) { return cut >= z.from && cut < z.to; });
}

} // namespace

// Qt Test runs the private slots and feeds those with a partner named with _data from that
// partner's rows. checkSameResult() is a plain private method, so it isn't run as a test of its
// own.
class TestMarkerFilter : public QObject
{
    Q_OBJECT

private:
    // The cuts must rise, since each piece runs from the previous cut to the next. QFAIL ends this
    // function alone, so the caller has to ask QTest::currentTestFailed() after each call. whole
    // is the run without cuts, and zones must come from the same answer.
    void checkSameResult(const QString &answer, const QList<qsizetype> &cuts, const Run &whole,
                         const QList<Zone> &zones)
    {
        QStringList pieces;
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            pieces.append(answer.mid(from, cut - from));
            from = cut;
        }
        pieces.append(answer.mid(from));
        const Run run = feed(pieces);

        // Both values go into one arg() call, so a percent sign with a digit inside the answer
        // isn't taken for a placeholder.
        const QString where = QStringLiteral("cuts %1 of \"%2\"")
                                  .arg(QStringList([&] {
                                           QStringList s;
                                           for (qsizetype c : cuts)
                                               s.append(QString::number(c));
                                           return s;
                                       }()).join(QLatin1Char(',')),
                                       answer.left(60));
        for (const QString &shown : run.outputs) {
            if (containsMarker(shown))
                QFAIL(qPrintable(QStringLiteral("a marker was shown: ") + where));
        }
        // Outputs can be free of markers one by one and still join into one, for example "[[ani"
        // shown too early and "mate]]" after it.
        if (containsMarker(run.visible))
            QFAIL(qPrintable(QStringLiteral("markers survive in the joined text: ") + where));
        // The collected values must match exactly, order and repeats included. The tolerance for
        // layout applies to the shown text alone.
        if (run.parser.animate != whole.parser.animate || run.parser.topics != whole.parser.topics
            || run.parser.remember != whole.parser.remember || run.parser.forget != whole.parser.forget)
            QFAIL(qPrintable(QStringLiteral("different markers collected: ") + where));

        // One cut inside a zone is enough to relax the comparison for the whole answer; with cuts
        // outside the zones the text must match to the last space.
        const bool layoutMayDiffer = std::any_of(cuts.cbegin(), cuts.cend(),
                                                 [&](qsizetype c) { return inZone(zones, c); });
        if (layoutMayDiffer) {
            if (withoutLayout(run.visible) != withoutLayout(whole.visible))
                QFAIL(qPrintable(QStringLiteral("different visible text: ") + where + " -> " + run.visible));
        } else if (run.visible != whole.visible) {
            QFAIL(qPrintable(QStringLiteral("different visible text: ") + where + " -> " + run.visible));
        }
    }

private Q_SLOTS:
    void patternIsCompiledOnce()
    {
        QVERIFY(DirectiveParser::markerPattern().isValid());
        // Equal addresses show that markerPattern() hands out a reference to one object instead of
        // building a new expression for each call.
        QCOMPARE(&DirectiveParser::markerPattern(), &DirectiveParser::markerPattern());
        // The exact text matters to layoutZones(), which relies on group 1 being name and body and
        // on group 0 adding the brackets and the swallowed layout. The body may hold neither a
        // closing bracket nor a line feed. The limits 300 and 40 count code points, because
        // QRegularExpression matches by those and not by UTF-16 units.
        QCOMPARE(DirectiveParser::markerPattern().pattern(),
                 QStringLiteral("[ \\t]*\\[\\[(animate|topics:[^\\]\\n]{0,300}|remember:[^\\]\\n]{0,300}|forget:[^\\]\\n]{0,40})\\]\\][ \\t]*\\n?"));
    }

    // A row gives the pieces, one expected output for each, the tail left in pending after the
    // last piece, and then the four collected values.
    void consume_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<QStringList>("remember");
        QTest::addColumn<QStringList>("forget");

        const QStringList none;

        QTest::newRow("plain text passes") << QStringList{"Hello, ", "world."} << QStringList{"Hello, ", "world."}
                                           << QString() << false << none << none << none;
        // "[[to" is held back after the first piece, but the space before it is already shown,
        // which is why the first output keeps it.
        QTest::newRow("topics marker split after its first letters")
            << QStringList{"It is Rust. [[to", "pics: rust; ownership]]"} << QStringList{"It is Rust. ", ""}
            << QString() << false << QStringList{"rust", "ownership"} << none << none;
        // "a" is below the minimum of two characters. "AB" repeats "ab" when case is ignored, and
        // the first spelling stays.
        QTest::newRow("topic names filtered")
            << QStringList{"[[topics: a; ab; AB; two words]]"} << QStringList{""} << QString() << false
            << QStringList{"ab", "two words"} << none << none;
        QTest::newRow("commas separate topics too")
            << QStringList{"[[topics:go,rust;; ,zig]]"} << QStringList{""} << QString() << false
            << QStringList{"go", "rust", "zig"} << none << none;
        // The limit of four belongs to the parser and not to one marker: three names come from the
        // first, so "four" still fits while "five" and "six" are dropped.
        QTest::newRow("six topics over two markers keep four")
            << QStringList{"x[[topics: one; two; three]] y [[topics: four, five; six]]"} << QStringList{"xy"}
            << QString() << false << QStringList{"one", "two", "three", "four"} << none << none;
        QTest::newRow("a repeated topic ignoring case is dropped across markers")
            << QStringList{"[[topics: Rust]]", "[[topics: rust; RUST; go]]"} << QStringList{"", ""} << QString()
            << false << QStringList{"Rust", "go"} << none << none;
        // Two characters miss the minimum of three, yet the marker still disappears from the text.
        QTest::newRow("remember of two letters adds nothing")
            << QStringList{"[[remember:ab]]"} << QStringList{""} << QString() << false << none << none << none;
        // Notes aren't compared with earlier ones as topics are, so the same text is stored twice.
        QTest::newRow("remember trimmed, repeats kept")
            << QStringList{"[[remember:  keep it short \t]]", "[[remember:keep it short]]"} << QStringList{"", ""}
            << QString() << false << none << QStringList{"keep it short", "keep it short"} << none;
        QTest::newRow("forget lowercased")
            << QStringList{"[[forget: Use METRIC]]"} << QStringList{""} << QString() << false << none << none
            << QStringList{"use metric"};
        // forget has no minimum length, so an empty body still adds an entry.
        QTest::newRow("empty forget body")
            << QStringList{"[[forget:]]"} << QStringList{""} << QString() << false << none << none
            << QStringList{""};
        QTest::newRow("animate") << QStringList{"Watch.\n[[animate]]"} << QStringList{"Watch.\n"} << QString()
                                 << true << none << none << none;
        QTest::newRow("animate in capitals is text")
            << QStringList{"[[ANIMATE]]"} << QStringList{"[[ANIMATE]]"} << QString() << false << none << none
            << none;
        QTest::newRow("unknown marker name is text")
            << QStringList{"[[note: x]] and [[topic: y]]"} << QStringList{"[[note: x]] and [[topic: y]]"}
            << QString() << false << none << none << none;
        QTest::newRow("held: two brackets") << QStringList{"a [["} << QStringList{"a "} << "[[" << false << none
                                            << none << none;
        QTest::newRow("held: animate unfinished") << QStringList{"[[animate"} << QStringList{""} << "[[animate"
                                                  << false << none << none << none;
        // One more bracket would close it, so it has to wait.
        QTest::newRow("held: animate with one closing bracket")
            << QStringList{"[[animate]"} << QStringList{""} << "[[animate]" << false << none << none << none;
        QTest::newRow("held: remember opening") << QStringList{"[[remember:"} << QStringList{""} << "[[remember:"
                                                << false << none << none << none;
        QTest::newRow("held: forget with body") << QStringList{"[[forget: old"} << QStringList{""}
                                                << "[[forget: old" << false << none << none << none;
        // No marker name starts with x or b, so there is nothing to wait for and both pieces go
        // straight out.
        QTest::newRow("shown: a letter that starts no name")
            << QStringList{"[[x", "[[b"} << QStringList{"[[x", "[[b"} << QString() << false << none << none << none;
        QTest::newRow("shown: a tail with a line feed")
            << QStringList{"[[topics: a\nb"} << QStringList{"[[topics: a\nb"} << QString() << false << none << none
            << none;
        // 9 characters of opening plus 311 make 320, the longest tail that is held. The longest
        // marker one bracket short of closing has 11 + 300 + 1 = 312 scalars, so the limit doesn't
        // release a tail that could still become a marker.
        QTest::newRow("held: tail of 320 characters")
            << QStringList{"[[topics:" + QString(311, 'a')} << QStringList{""} << "[[topics:" + QString(311, 'a')
            << false << none << none << none;
        QTest::newRow("shown: tail past 320 characters")
            << QStringList{"[[topics:" + QString(312, 'a')} << QStringList{"[[topics:" + QString(312, 'a')}
            << QString() << false << none << none << none;
        // 309 characters are held first; 12 more make 321, and the whole tail comes out at once.
        QTest::newRow("shown: a tail that grows past 320 characters")
            << QStringList{"[[topics:" + QString(300, 'a'), QString(12, 'b')}
            << QStringList{"", "[[topics:" + QString(300, 'a') + QString(12, 'b')} << QString() << false << none
            << none << none;
        // The tail is measured in characters as the user sees them, not UTF-16 units.
        QTest::newRow("held: a tail of 320 characters in 629 UTF-16 units")
            << QStringList{"[[remember:" + emoji(309)} << QStringList{""} << "[[remember:" + emoji(309) << false
            << none << none << none;
        // The body stops at the first closing bracket, so the pattern doesn't match, and the
        // closed pair at the end leaves nothing to wait for.
        QTest::newRow("a closed pair that is no marker is shown")
            << QStringList{"[[topics: a]b]]"} << QStringList{"[[topics: a]b]]"} << QString() << false << none
            << none << none;
        // A lone bracket is held because the next piece may begin with the second one. Here "1"
        // follows, so the bracket is given back in front of the new text.
        QTest::newRow("single bracket at the end")
            << QStringList{"See note [", "1] below ["} << QStringList{"See note ", "[1] below "} << "[" << false
            << none << none << none;
        QTest::newRow("marker takes one line feed, a second stays")
            << QStringList{"Text\n[[animate]]\n\nMore"} << QStringList{"Text\n\nMore"} << QString() << true << none
            << none << none;
        QTest::newRow("a line of spaces, a marker and a line feed goes")
            << QStringList{"Intro\n  \t[[animate]] \t\nOutro"} << QStringList{"Intro\nOutro"} << QString() << true
            << none << none << none;
        QTest::newRow("markers anywhere, spaces around them go")
            << QStringList{"A [[topics: xy]] B"} << QStringList{"AB"} << QString() << false << QStringList{"xy"}
            << none << none;
        // Taking out the inner marker joins "[[anim" and "ate]]" into a new one, so a single pass
        // over the text isn't enough.
        QTest::newRow("a removal that joins a new marker")
            << QStringList{"[[anim[[animate]]ate]]"} << QStringList{""} << QString() << true << none << none << none;
        // The tail grows over the pieces: "[", then "[[remember: answer in", then the closed
        // marker with its line feed, which leaves "Bye".
        QTest::newRow("marker completed over three pieces")
            << QStringList{"Done [", "[remember: answer in", " German]]\nBye"} << QStringList{"Done ", "", "Bye"}
            << QString() << false << none << QStringList{"answer in German"} << none;
        // "[[topic" could still become topics; the space after it settles that this is text.
        QTest::newRow("held tail then plain text")
            << QStringList{"x [[top", "ic of the day"} << QStringList{"x ", "[[topic of the day"} << QString()
            << false << none << none << none;

        // Bodies near their limits, counted in Unicode scalars.
        QTest::newRow("forget of 40 CJK scalars")
            << QStringList{"[[forget:" + cjk(40) + "]]"} << QStringList{""} << QString() << false << none << none
            << QStringList{cjk(40)};
        QTest::newRow("forget of 41 CJK scalars is text")
            << QStringList{"[[forget:" + cjk(41) + "]]"} << QStringList{"[[forget:" + cjk(41) + "]]"} << QString()
            << false << none << none << none;
        QTest::newRow("forget of 40 emoji scalars")
            << QStringList{"[[forget:" + emoji(40) + "]]"} << QStringList{""} << QString() << false << none << none
            << QStringList{emoji(40)};
        QTest::newRow("forget of 8 families: 40 scalars")
            << QStringList{"[[forget:" + family(8) + "]]"} << QStringList{""} << QString() << false << none << none
            << QStringList{family(8)};
        QTest::newRow("forget of 9 families: 45 scalars but 9 characters is text")
            << QStringList{"[[forget:" + family(9) + "]]"} << QStringList{"[[forget:" + family(9) + "]]"}
            << QString() << false << none << none << none;
        // "ab;" and 297 emoji make 300 scalars, so the marker is taken. The emoji form one name of
        // 297 characters, over the 48 allowed, which leaves just "ab".
        QTest::newRow("topics of 300 scalars")
            << QStringList{"[[topics:ab;" + emoji(297) + "]]"} << QStringList{""} << QString() << false
            << QStringList{"ab"} << none << none;
        QTest::newRow("topics of 301 scalars is text")
            << QStringList{"[[topics:ab;" + emoji(298) + "]]"} << QStringList{"[[topics:ab;" + emoji(298) + "]]"}
            << QString() << false << none << none << none;
        // 60 families are 300 scalars, exactly the limit of the body, while the held tail counts
        // 11 + 60 = 71 characters.
        QTest::newRow("remember of 60 families split in two")
            << QStringList{"Ok. [[remember:" + family(60), "]]"} << QStringList{"Ok. ", ""} << QString() << false
            << none << QStringList{family(60)} << none;
        // After the second piece 11 + 300 = 311 characters are held, still within 320, so the
        // closing pair finds the whole body.
        QTest::newRow("remember of 300 emoji held, then closed")
            << QStringList{"[[remember:" + emoji(150), emoji(150), "]]"} << QStringList{"", "", ""} << QString()
            << false << none << QStringList{emoji(300)} << none;
        // A name is measured in characters, so accented(48) fits with its 96 scalars. The body has
        // 96 + 1 + 98 + 2 + 48 = 245 scalars, within the pattern's 300, so accented(49) is dropped
        // by the rule for names alone.
        QTest::newRow("topic of 48 characters kept, 49 dropped")
            << QStringList{"[[topics:" + accented(48) + ";" + accented(49) + "; " + emoji(48) + "]]"}
            << QStringList{""} << QString() << false << QStringList{accented(48), emoji(48)} << none << none;
        // accented(2) has 4 scalars but 2 characters and is dropped; accented(3) just meets the
        // minimum.
        QTest::newRow("remember counts characters, not scalars")
            << QStringList{"[[remember:" + accented(2) + "]][[remember:" + accented(3) + "]]"} << QStringList{""}
            << QString() << false << none << QStringList{accented(3)} << none;
        QTest::newRow("topic of two characters written with four scalars")
            << QStringList{"[[topics:" + accented(1) + ";" + accented(2) + "]]"} << QStringList{""} << QString()
            << false << QStringList{accented(2)} << none << none;
    }

    void consume()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, outputs);
        QFETCH(QString, pending);
        QFETCH(bool, animate);
        QFETCH(QStringList, topics);
        QFETCH(QStringList, remember);
        QFETCH(QStringList, forget);

        const Run run = feed(pieces);
        QCOMPARE(run.outputs, outputs);
        QCOMPARE(run.parser.pending, pending);
        QCOMPARE(run.parser.animate, animate);
        QCOMPARE(run.parser.topics, topics);
        QCOMPARE(run.parser.remember, remember);
        QCOMPARE(run.parser.forget, forget);
    }

    // Each tail starts at its opening brackets, and the expected value says whether it is still
    // worth waiting for more text.
    void possibleMarkerStart_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("possible");

        QTest::newRow("two brackets") << "[[" << true;
        QTest::newRow("animate prefix") << "[[anim" << true;
        QTest::newRow("animate with one bracket") << "[[animate]" << true;
        // After animate just a closing bracket may follow, so a further letter ends the wait.
        QTest::newRow("animate then more") << "[[animated" << false;
        QTest::newRow("topics prefix") << "[[topi" << true;
        QTest::newRow("topics opening with body") << "[[topics: a; b" << true;
        QTest::newRow("remember opening") << "[[remember:" << true;
        QTest::newRow("forget with body and one bracket") << "[[forget: x]" << true;
        QTest::newRow("name without colon") << "[[topicsx" << false;
        // A complete marker gives false as well, because nothing more is needed to decide it.
        QTest::newRow("closed pair") << "[[topics: a]]" << false;
        QTest::newRow("line feed") << "[[forget: a\n" << false;
        QTest::newRow("unknown name") << "[[wiki" << false;
        QTest::newRow("capitals") << "[[Topics:" << false;
        // 9 + 311 = 320. The body is far over forget's 40, so this check goes by the length of the
        // tail and not by the limit of the body.
        QTest::newRow("320 characters") << "[[forget:" + QString(311, 'x') << true;
        QTest::newRow("321 characters") << "[[forget:" + QString(312, 'x') << false;
        QTest::newRow("320 characters of emoji") << "[[forget:" + emoji(311) << true;
        QTest::newRow("321 characters of families") << "[[forget:" + family(312) << false;
    }

    void possibleMarkerStart()
    {
        QFETCH(QString, tail);
        QFETCH(bool, possible);
        QCOMPARE(DirectiveParser::isPossibleMarkerStart(tail), possible);
    }

    void splitTopics()
    {
        // Empty entries go, but spaces stay on the names. Trimming is a separate step: consume()
        // still collects "two words" from " two words".
        QCOMPARE(DirectiveParser::splitTopics(" a;b, c;;,d "), (QStringList{" a", "b", " c", "d "}));
        QCOMPARE(DirectiveParser::splitTopics(";,"), QStringList());
        QCOMPARE(DirectiveParser::splitTopics(QString()), QStringList());
    }

    // An engine reset throws away the answer so far: the held-back tail was part
    // of it and must not reach the new answer; collected markers stay.
    void resetDropsOnlyTheHeldBackText()
    {
        DirectiveParser parser;
        QCOMPARE(parser.consume("[[topics: physics]]First try [[to"), QStringLiteral("First try "));
        QCOMPARE(parser.pending, QStringLiteral("[[to"));
        parser.discardPending();
        QVERIFY(parser.pending.isEmpty());
        QCOMPARE(parser.topics, QStringList{"physics"});

        // With "[[to" still held, it would join "pics are " and the new answer would open with
        // "[[topics are ".
        QString answer;
        answer += parser.consume("pics are ");
        answer += parser.consume("new.");
        answer += parser.pending;
        QCOMPARE(answer, QStringLiteral("pics are new."));
        QVERIFY(!answer.contains(QLatin1StringView("[[to")));
        QCOMPARE(parser.topics, QStringList{"physics"});

        // The same for a held single bracket.
        DirectiveParser single;
        QCOMPARE(single.consume("x ["), QStringLiteral("x "));
        single.discardPending();
        // If "[" were still held, this piece would complete the animate marker and set the flag.
        QCOMPARE(single.consume("[animate]]"), QStringLiteral("[animate]]"));
        QVERIFY(!single.animate);
    }

    // However a stream is cut into two or three pieces, the same markers are
    // collected and the same text is shown; only the spaces and the line feed a
    // marker swallows may remain where a cut falls right beside them.
    void cutAnywhere_data()
    {
        // visible is the text expected from the uncut answer, with a tail left in pending
        // included.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<QStringList>("remember");
        QTest::addColumn<QStringList>("forget");

        const QStringList none;
        QTest::newRow("topics at the end")
            << "The borrow checker allows one writer or many readers.\n\n[[topics: rust; borrow checker; memory safety]]"
            << "The borrow checker allows one writer or many readers.\n\n" << false
            << QStringList{"rust", "borrow checker", "memory safety"} << none << none;
        QTest::newRow("animate and topics on their own lines")
            << "Here is how it swings.\n[[animate]]\n[[topics: physics, pendulum]]\nThanks"
            << "Here is how it swings.\nThanks" << true << QStringList{"physics", "pendulum"} << none << none;
        QTest::newRow("notes between words")
            << "Noted: metric from now on. [[remember: use metric units]] [[forget: Use imperial units]] Bye"
            << "Noted: metric from now on.Bye" << false << none << QStringList{"use metric units"}
            << QStringList{"use imperial units"};
        // The bracket before the line feed is held when a cut falls right after it, and must come
        // back once the line feed shows that no marker follows.
        QTest::newRow("brackets that are no markers")
            << "Arrays like a[[0]] and [[ANIMATE]] or [x] stay; [[wiki link]] too [\n[[topics: arrays; ab]]"
            << "Arrays like a[[0]] and [[ANIMATE]] or [x] stay; [[wiki link]] too [\n" << false
            << QStringList{"arrays", "ab"} << none << none;
        QTest::newRow("CJK and emoji")
            << QString::fromUtf8("\u91CF\u5B50\u3082\u3064\u308C\U0001F9EA\u3067\u3059\u3002\n"
                                 "[[topics: \u91CF\u5B50\u529B\u5B66; \u7269\u7406\u5B66]]\n"
                                 "[[remember: \u7B54\u3048\u306F\u65E5\u672C\u8A9E\u3067 \U0001F64F]]")
            << QString::fromUtf8("\u91CF\u5B50\u3082\u3064\u308C\U0001F9EA\u3067\u3059\u3002\n") << false
            << QStringList{QString::fromUtf8("\u91CF\u5B50\u529B\u5B66"), QString::fromUtf8("\u7269\u7406\u5B66")}
            << QStringList{QString::fromUtf8("\u7B54\u3048\u306F\u65E5\u672C\u8A9E\u3067 \U0001F64F")} << none;
        QTest::newRow("forget of 40 CJK scalars") << "Ok.\n[[forget:" + cjk(40) + "]]" << "Ok.\n" << false << none
                                                  << none << QStringList{cjk(40)};
        QTest::newRow("forget of 41 CJK scalars is text")
            << "Ok.\n[[forget:" + cjk(41) + "]]" << "Ok.\n[[forget:" + cjk(41) + "]]" << false << none << none
            << none;
        QTest::newRow("forget of 8 families") << "[[forget:" + family(8) + "]]" << QString() << false << none
                                              << none << QStringList{family(8)};
        QTest::newRow("remember of 60 families")
            << "Sure.\n[[remember:" + family(60) + "]]" << "Sure.\n" << false << none << QStringList{family(60)}
            << none;
        QTest::newRow("topics of 300 emoji scalars")
            << "A\n[[topics:ab;" + emoji(297) + "]]" << "A\n" << false << QStringList{"ab"} << none << none;
        QTest::newRow("topics of 301 emoji scalars is text")
            << "A\n[[topics:ab;" + emoji(298) + "]]" << "A\n[[topics:ab;" + emoji(298) + "]]" << false << none
            << none << none;
        QTest::newRow("ends in a bracket") << "See [1] and [" << "See [1] and [" << false << none << none << none;
        QTest::newRow("ends in an unfinished marker")
            << "See\n[[topics: a" << "See\n[[topics: a" << false << none << none << none;
    }

    void cutAnywhere()
    {
        QFETCH(QString, answer);
        QFETCH(QString, visible);
        QFETCH(bool, animate);
        QFETCH(QStringList, topics);
        QFETCH(QStringList, remember);
        QFETCH(QStringList, forget);

        // The yardstick itself is checked against the table first; otherwise cut and uncut runs
        // could agree on a wrong result.
        const Run whole = feed({answer});
        QCOMPARE(whole.visible, visible);
        QCOMPARE(whole.parser.animate, animate);
        QCOMPARE(whole.parser.topics, topics);
        QCOMPARE(whole.parser.remember, remember);
        QCOMPARE(whole.parser.forget, forget);

        const QList<Zone> zones = layoutZones(answer);
        const QList<qsizetype> boundaries = scalarBoundaries(answer);
        for (const qsizetype cut : boundaries) {
            checkSameResult(answer, {cut}, whole, zones);
            // A failure in the helper doesn't stop this loop, so it has to be left by hand.
            if (QTest::currentTestFailed())
                return;
        }

        // Every pair of cuts for short answers; for long ones, the first cut runs
        // over the places where it matters most (around brackets and markers)
        // plus a stride, and the second over every position after it.
        std::set<qsizetype> firsts;
        // An answer of 160 UTF-16 units has at most 159 cuts and so 12561 pairs. Longer answers
        // get multiples of 23 here, and the next two loops add the places near brackets and zones;
        // the set drops positions added twice.
        for (const qsizetype cut : boundaries) {
            if (answer.size() <= 160 || cut % 23 == 0)
                firsts.insert(cut);
        }
        for (qsizetype i = 0; i < answer.size(); ++i) {
            if (answer.at(i) == QLatin1Char('[') || answer.at(i) == QLatin1Char(']')) {
                // Covers two positions before a bracket to three after it. contains() drops those
                // outside the text or inside a surrogate pair.
                for (qsizetype d = -2; d <= 3; ++d) {
                    if (boundaries.contains(i + d))
                        firsts.insert(i + d);
                }
            }
        }
        for (const Zone &z : zones) {
            // The end is included although the zone stops before it, so the first position with
            // the strict comparison is tried as well.
            for (qsizetype c = z.from; c <= z.to; ++c) {
                if (boundaries.contains(c))
                    firsts.insert(c);
            }
        }
        for (const qsizetype first : firsts) {
            for (const qsizetype second : boundaries) {
                // A second cut after the first gives checkSameResult() the rising order it needs
                // and three non-empty pieces.
                if (second <= first)
                    continue;
                checkSameResult(answer, {first, second}, whole, zones);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
};

// The main() made here sets up a QCoreApplication, so no display is needed. The .moc include below
// is there because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMarkerFilter)
#include "tst_markerfilter.moc"
