/*
 * Runs expand() on a small page held in memory and compares the text and the pieces it returns.
 * Elements are linked by path, and FakePage answers the questions that expand() asks through
 * Source. A case sets the selections that elements report, then expands a range on one holder. A
 * child at the edge of the range adds only its own reported selection, while a child strictly
 * inside is taken whole. Text from separate blocks is joined with a line break.
 */
#include "platform/HypertextSelection.h"

#include <QHash>
#include <QTest>

using namespace HypertextSelection;

namespace {

// A page as a browser exposes it: each element's text, with U+FFFC for every embedded
// child, its selection, and how it is laid out.
struct FakeElement
{
    QString text;
    // Start and end, counted in characters like the other offsets; empty when the element reports
    // no selection.
    std::optional<std::pair<int, int>> selection;
    QHash<int, QString> children; // offset of the embedded character -> child's path
    bool block = false;
    bool password = false;
};

class FakePage final : public Source
{
public:
    QHash<QString, FakeElement> elements;
    // Lets a case check how many reads expand() made, or that it made none.
    int textCalls = 0;

    // A negative end means up to the end of the text. An unknown element or a range outside the
    // text gives no value, so a wrong offset shows up as a failure and not as shortened text.
    std::optional<QString> text(const Object &object, int start, int end) override
    {
        ++textCalls;
        if (!elements.contains(object.path))
            return std::nullopt;
        // Cut as UCS-4 because offsets count characters; QString's own indexes would count a
        // surrogate pair as two.
        const QList<uint> all = elements.value(object.path).text.toUcs4();
        if (end < 0)
            end = int(all.size());
        if (start < 0 || end > all.size() || start > end)
            return std::nullopt;
        const QList<uint> part = all.mid(start, end - start);
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(part.constData()), part.size());
    }
    // An unknown path yields a default element, which has no selection and is neither a block nor
    // a password field.
    std::optional<std::pair<int, int>> selection(const Object &object) override
    {
        return elements.value(object.path).selection;
    }
    std::optional<Object> embedded(const Object &object, int offset) override
    {
        const QString child = elements.value(object.path).children.value(offset);
        // An offset without a child gives an empty path, reported here as no object.
        if (child.isEmpty())
            return std::nullopt;
        return Object{QStringLiteral(":1.1"), child};
    }
    bool isBlock(const Object &object) override { return elements.value(object.path).block; }
    bool isPassword(const Object &object) override { return elements.value(object.path).password; }
};

const QString obj = QStringLiteral("\uFFFC");

// The page of the browser tests: two paragraphs, the second with a link.
FakePage page()
{
    FakePage p;
    // Three embedded characters, so offsets 0, 1 and 2 are the three paragraphs and the range 0 to
    // 3 covers them all.
    p.elements[QStringLiteral("/doc")] = {obj + obj + obj, {}, {{0, "/p1"}, {1, "/p2"}, {2, "/p3"}}, true};
    p.elements[QStringLiteral("/p1")] = {QStringLiteral("Water bears live in moss."), {}, {}, true};
    // The text before the link takes offsets 0 to 19, the link sits at 20 and the rest runs from
    // 21 to 32. The expected pieces below rest on these numbers.
    p.elements[QStringLiteral("/p2")] = {QStringLiteral("Tardigrades survive ") + obj + QStringLiteral(" for years."), {}, {{20, "/a"}}, true};
    p.elements[QStringLiteral("/a")] = {QStringLiteral("freezing and boiling"), {}, {}, false};
    p.elements[QStringLiteral("/p3")] = {QStringLiteral("Second paragraph."), {}, {}, true};
    return p;
}

Object at(const char *path)
{
    return Object{QStringLiteral(":1.1"), QString::fromLatin1(path)};
}

} // namespace

class TestHypertextSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each case: the selections the browser reports on each element (path:start-end),
    // the element and range that holds the selection, and what is read from it.
    void expandsEmbeddedChildren_data()
    {
        QTest::addColumn<QStringList>("selections");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("pieces");

        QTest::newRow("plain text") << QStringList{} << "/p1" << 6 << 15 << "bears liv" << QStringList{"/p1:6-15"};
        // The range ends right after the link at 20, so the link is an edge child and its own
        // selection, 0 to 9, sets how much is read.
        QTest::newRow("a link at the end of the range, partly selected")
            << QStringList{"/a:0-9"} << "/p2" << 12 << 21 << "survive freezing " << QStringList{"/p2:12-20", "/a:0-9"};
        // The range goes on to 26, past the link, so all 20 characters of the link are selected
        // and its reported 3 to 4 is ignored.
        QTest::newRow("a link inside the range: all of it, whatever it reports")
            << QStringList{"/a:3-4"} << "/p2" << 12 << 26 << "survive freezing and boiling for "
            << QStringList{"/p2:12-20", "/a:0-20", "/p2:21-26"};
        QTest::newRow("two paragraphs on their common ancestor")
            << QStringList{"/p1:20-25", "/p2:0-11"} << "/doc" << 0 << 2 << "moss.\nTardigrades"
            << QStringList{"/p1:20-25", "/p2:0-11"};
        // The middle paragraph reports nothing, but it lies between the two edges and is read in
        // full, link included.
        QTest::newRow("a paragraph inside the range, its link too")
            << QStringList{"/p1:20-25", "/p3:0-6"} << "/doc" << 0 << 3
            << "moss.\nTardigrades survive freezing and boiling for years.\nSecond"
            << QStringList{"/p1:20-25", "/p2:0-20", "/a:0-20", "/p2:21-32", "/p3:0-6"};
        // The range holds a single child, which is both its first and its last. Its selection, 12
        // to 21, ends on the link, so the link's own selection is used in turn.
        QTest::newRow("down two levels at the edge")
            << QStringList{"/p2:12-21", "/a:0-8"} << "/doc" << 1 << 2 << "survive freezing"
            << QStringList{"/p2:12-20", "/a:0-8"};
        // The second paragraph adds neither text nor a line break after the first.
        QTest::newRow("an edge child reporting no selection gives nothing")
            << QStringList{"/p1:20-25"} << "/doc" << 0 << 2 << "moss." << QStringList{"/p1:20-25"};
    }

    void expandsEmbeddedChildren()
    {
        QFETCH(QStringList, selections);
        QFETCH(QString, holder);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QFETCH(QStringList, pieces);

        FakePage p = page();
        for (const QString &s : selections) {
            const QStringList parts = s.split(QLatin1Char(':'));
            const QStringList range = parts.at(1).split(QLatin1Char('-'));
            // For example, "/a:0-9" sets the selection 0 to 9 on the element /a.
            p.elements[parts.at(0)].selection = std::make_pair(range.at(0).toInt(), range.at(1).toInt());
        }
        const std::optional<Selected> selected = expand(p, Object{QStringLiteral(":1.1"), holder}, start, end);
        QVERIFY(selected);
        QCOMPARE(selected->text, expected);
        QStringList got;
        for (const Piece &piece : selected->pieces)
            got << QStringLiteral("%1:%2-%3").arg(piece.object.path).arg(piece.start).arg(piece.end);
        // Line breaks put between blocks appear in the text but belong to no piece, so the pieces
        // are checked separately.
        QCOMPARE(got, pieces);
    }

    void aPasswordFieldIsNeverRead()
    {
        FakePage p;
        // The field sits at offset 10, strictly inside the range 0 to 15, where an ordinary child
        // would be read whole. Leaving it out keeps the space on either side, hence the two spaces
        // in the expected text.
        p.elements[QStringLiteral("/form")] = {QStringLiteral("Password: ") + obj + QStringLiteral(" end"), {}, {{10, "/pw"}}, true};
        p.elements[QStringLiteral("/pw")] = {QStringLiteral("hunter2"), std::make_pair(0, 7), {}, false, true};
        const auto selected = expand(p, at("/form"), 0, 15);
        QVERIFY(selected);
        QCOMPARE(selected->text, QStringLiteral("Password:  end"));
        for (const Piece &piece : selected->pieces)
            QVERIFY(piece.object.path != QLatin1String("/pw"));
    }

    // Offsets count characters: one outside the basic plane is one offset, two UTF-16 units.
    void offsetsCountCharacters()
    {
        FakePage p;
        // The characters are a at 0, the emoji at 1, b at 2, the link at 3 and c at 4. The range
        // ends at 5, although the string has six UTF-16 units.
        p.elements[QStringLiteral("/p")] = {QStringLiteral("a\U0001F600b") + obj + QStringLiteral("c"), {}, {{3, "/a"}}, true};
        p.elements[QStringLiteral("/a")] = {QStringLiteral("link"), {}, {}, false};
        const auto selected = expand(p, at("/p"), 0, 5);
        QVERIFY(selected);
        QCOMPARE(selected->text, QStringLiteral("a\U0001F600blinkc"));
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(selected->pieces.first(), (Piece{at("/p"), 0, 3}));
        QCOMPARE(selected->pieces.last(), (Piece{at("/p"), 4, 5}));
    }

    // No answer rather than a wrong one.
    void givesUpWhereItCannotExpand_data()
    {
        QTest::addColumn<bool>("cycle");
        QTest::newRow("an embedded character with no child") << false;
        QTest::newRow("a child that embeds itself") << true;
    }

    void givesUpWhereItCannotExpand()
    {
        QFETCH(bool, cycle);
        FakePage p;
        p.elements[QStringLiteral("/p")] = {QStringLiteral("x ") + obj + QStringLiteral(" y"), {}, {}, true};
        // The embedded character is at offset 2, after "x ". Making the element its own child
        // there would let the expansion go down without end if nothing limited it.
        if (cycle)
            p.elements[QStringLiteral("/p")].children.insert(2, QStringLiteral("/p"));
        QCOMPARE(expand(p, at("/p"), 0, 5).has_value(), false);
        // Allows one read for the element itself and one for each level down to the limit.
        QVERIFY(p.textCalls <= depthLimit + 1);
    }

    void anEmptyRangeIsNothingSelected()
    {
        FakePage p = page();
        // An empty range is a valid answer with nothing in it, unlike the missing value for a
        // failed expansion, and it is given without reading the page.
        const auto selected = expand(p, at("/p1"), 4, 4);
        QVERIFY(selected);
        QVERIFY(selected->text.isEmpty());
        QVERIFY(selected->pieces.isEmpty());
        QCOMPARE(p.textCalls, 0);
    }
};

QTEST_MAIN(TestHypertextSelection)
#include "tst_hypertextselection.moc"
