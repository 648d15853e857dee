/*
 * Checks the layout that GraphLayout::build makes from topics, cards and an area: which nodes and
 * edges appear, how they are labelled and sized, and where they end up. Small helpers make topics
 * and cards, and the tests share no state, so they can run in any order. Nodes are looked up by
 * index in several places, relying on topics coming first and then cards from newest to oldest,
 * while the input list of cards runs from oldest to newest. The position tests go from loose
 * bounds to coordinates pinned to a thousandth of a point.
 */
#include "history/GraphLayout.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

MemoryIndex::Topic topic(const QString &name, int count)
{
    return {MemoryIndex::topicKey(name), name, count};
}

// The default id is evaluated at each call, so cards made without an id are distinct. Pass one
// where a test needs duplicates or a node id known in advance.
Card card(const QStringList &topics, const QString &snippet = QStringLiteral("text"), QUuid id = QUuid::createUuid())
{
    Card c;
    c.id = id;
    c.snippet = snippet;
    c.topics = topics;
    return c;
}

// Counts fall by one from topic to topic: n = 3 gives 4, 3 and 2. Letters follow the character
// code, so after Z the 27th name is "Topic [".
QList<MemoryIndex::Topic> topicsNamed(int n)
{
    QList<MemoryIndex::Topic> topics;
    for (int i = 0; i < n; ++i)
        topics.append(topic(QStringLiteral("Topic %1").arg(QChar(u'A' + i)), n - i + 1));
    return topics;
}

// Returns a pointer into layout.nodes, valid while that layout lives unchanged, or null when no
// node has the id.
const GraphLayout::Node *find(const GraphLayout &layout, const QString &id)
{
    for (const GraphLayout::Node &node : layout.nodes)
        if (node.id == id)
            return &node;
    return nullptr;
}

} // namespace

// Qt Test runs a slot with the _data suffix first to fill the rows for its partner, so the two
// names of a pair have to change together.
class TestGraphLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void edgeCases_data();
    void edgeCases();
    void labels();
    void idHash_data();
    void idHash();
    void sameInputSamePositions();
    void newestSeventy();
    void nodesKeepInside();
    void singleTopicPulledToMiddle();
    void pinnedPositions_data();
    void pinnedPositions();
    void randomInputsStayFinite();
};

// Each row gives an input and the node and edge counts expected from it. The column types must
// match the QFETCH types in edgeCases(), which is why empty lists are written with their full
// type.
void TestGraphLayout::edgeCases_data()
{
    QTest::addColumn<QList<MemoryIndex::Topic>>("topics");
    QTest::addColumn<QList<Card>>("cards");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("topicNodes");
    QTest::addColumn<int>("cardNodes");
    QTest::addColumn<int>("edges");

    const auto two = QList<MemoryIndex::Topic>{topic(QStringLiteral("Physics"), 3), topic(QStringLiteral("Neural Networks"), 2)};
    QTest::newRow("no topics") << QList<MemoryIndex::Topic>() << QList<Card>{card({QStringLiteral("Physics")})}
                               << QSizeF(800, 600) << 0 << 0 << 0;
    // An area needs more than 200 in both directions: 200 on either side gives an empty layout,
    // 201 by 201 gives nodes.
    QTest::newRow("width exactly 200") << two << QList<Card>() << QSizeF(200, 600) << 0 << 0 << 0;
    QTest::newRow("height exactly 200") << two << QList<Card>() << QSizeF(600, 200) << 0 << 0 << 0;
    QTest::newRow("201 by 201") << two << QList<Card>() << QSizeF(201, 201) << 2 << 0 << 0;
    // At most 26 topics are shown. The card's topic is the 27th, so the card has nothing to hang
    // on and gets no node either.
    QTest::newRow("27 topics, card on the 27th") << topicsNamed(27) << QList<Card>{card({QStringLiteral("Topic [")})}
                                                 << QSizeF(900, 700) << 26 << 0 << 0;
    QTest::newRow("card without topics") << two << QList<Card>{card({})} << QSizeF(800, 600) << 2 << 0 << 0;
    QTest::newRow("card on an unshown topic") << two << QList<Card>{card({QStringLiteral("Chemistry")})}
                                              << QSizeF(800, 600) << 2 << 0 << 0;
    // Both spellings lead to the same topic key, so the card is joined to that topic once.
    QTest::newRow("two spellings, one edge")
        << two << QList<Card>{card({QStringLiteral("Neural Networks"), QStringLiteral("neural network")})}
        << QSizeF(800, 600) << 2 << 1 << 1;
    QTest::newRow("two topics, two edges")
        << two << QList<Card>{card({QStringLiteral("Physics"), QStringLiteral("neural network")})} << QSizeF(800, 600)
        << 2 << 1 << 2;
    const QUuid same = QUuid::createUuid();
    QTest::newRow("duplicate ids, one node")
        << two << QList<Card>{card({QStringLiteral("Physics")}, QStringLiteral("a"), same),
                              card({QStringLiteral("Physics")}, QStringLiteral("b"), same)}
        << QSizeF(800, 600) << 2 << 1 << 1;
    // A name of spaces with an empty key is dropped, which leaves Physics as the one topic.
    QTest::newRow("blank topic name") << QList<MemoryIndex::Topic>{{QString(), QStringLiteral("  "), 4}, two.first()}
                                      << QList<Card>() << QSizeF(800, 600) << 1 << 0 << 0;
}

void TestGraphLayout::edgeCases()
{
    QFETCH(QList<MemoryIndex::Topic>, topics);
    QFETCH(QList<Card>, cards);
    QFETCH(QSizeF, size);
    QFETCH(int, topicNodes);
    QFETCH(int, cardNodes);
    QFETCH(int, edges);
    const GraphLayout layout = GraphLayout::build(topics, cards, size);
    int topicsSeen = 0;
    int cardsSeen = 0;
    for (const GraphLayout::Node &node : layout.nodes) {
        topicsSeen += node.isTopic();
        cardsSeen += node.isCard();
    }
    QCOMPARE(topicsSeen, topicNodes);
    QCOMPARE(cardsSeen, cardNodes);
    QCOMPARE(layout.edges.size(), edges);
    // Having no nodes is not enough: the result must also compare equal to the common empty value.
    if (layout.isEmpty())
        QVERIFY(layout == GraphLayout::empty());
}

void TestGraphLayout::labels()
{
    const QString thirty(30, u'a');
    const QString thirtyOne(31, u'b');
    QCOMPARE(GraphLayout::topicLabel(thirty), thirty);
    // 30 characters fit; at 31 the label keeps 29 and adds an ellipsis, which makes 30 again.
    QCOMPARE(GraphLayout::topicLabel(thirtyOne), QString(29, u'b') + QStringLiteral("…"));
    const GraphLayout layout = GraphLayout::build({topic(QStringLiteral("Optics"), 12)},
                                                  {card({QStringLiteral("optics")}, QStringLiteral("two\nlines"))},
                                                  QSizeF(800, 600));
    const GraphLayout::Node &t = layout.nodes.at(0);
    QCOMPARE(t.id, QStringLiteral("t:") + MemoryIndex::topicKey(QStringLiteral("Optics")));
    QCOMPARE(t.fontSize, 15.0);  // min(12 × 0.9 + 10.5, 15)
    // 6 letters × 15 × 0.58 = 52.2, plus 22 makes 74.2, and half of that is 37.1. The capped font
    // size goes in here, not the uncapped 21.3.
    QCOMPARE(t.halfWidth, (6 * 15 * 0.58 + 22) / 2);
    QCOMPARE(t.halfHeight, 14.0);
    QCOMPARE(t.weight, 12);
    const GraphLayout::Node &c = layout.nodes.at(1);
    QVERIFY(c.id.startsWith(QStringLiteral("c:")));
    // 2 characters of prefix and 36 of a UUID without braces.
    QCOMPARE(c.id.size(), 38);
    QCOMPARE(c.id.mid(2), c.id.mid(2).toUpper());
    QCOMPARE(c.label, QStringLiteral("two lines"));
    QCOMPARE(c.halfWidth, 9.0);
    QCOMPARE(layout.neighbours.value(t.id), QSet<QString>{c.id});
    QCOMPARE(layout.neighbours.value(c.id), QSet<QString>{t.id});
    const GraphLayout small = GraphLayout::build({topic(QStringLiteral("Optics"), 1)}, {}, QSizeF(800, 600));
    // Below the cap the count shows: 1 × 0.9 + 10.5 = 11.4.
    QCOMPARE(small.nodes.at(0).fontSize, 11.4);
}

void TestGraphLayout::idHash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hash");
    // QCOMPARE grants doubles a relative error, which leaves no room at zero: this row needs
    // exactly 0.
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("A") << QStringLiteral("A") << 0.065;  // 65
    QTest::newRow("AB") << QStringLiteral("AB") << 0.081;  // (65 × 31 + 66) mod 1000 = 2081 mod 1000
    QTest::newRow("uuid") << QStringLiteral("00000000-0000-0000-0000-000000000000") << [] {
        int h = 0;
        // Reducing at each step gives the same remainder as reducing once at the end and keeps h
        // small: at most 999 × 31 plus one UTF-16 unit, well inside an int.
        for (const QChar c : QStringLiteral("00000000-0000-0000-0000-000000000000"))
            h = (h * 31 + c.unicode()) % 1000;
        return h / 1000.0;
    }();
}

void TestGraphLayout::idHash()
{
    QFETCH(QString, text);
    QFETCH(double, hash);
    QCOMPARE(GraphLayout::idHash(text), hash);
}

void TestGraphLayout::sameInputSamePositions()
{
    const auto topics = topicsNamed(8);
    QList<Card> cards;
    // Card i names topics i mod 8 and 3i mod 8: card 1 gets B and D, while cards 0 and 4 name one
    // topic twice.
    for (int i = 0; i < 40; ++i)
        cards.append(card({QStringLiteral("Topic %1").arg(QChar(u'A' + i % 8)), QStringLiteral("Topic %1").arg(QChar(u'A' + (i * 3) % 8))}));
    const GraphLayout first = GraphLayout::build(topics, cards, QSizeF(900, 640));
    const GraphLayout second = GraphLayout::build(topics, cards, QSizeF(900, 640));
    QVERIFY(first == second);
    // Two empty layouts would be equal as well, so the comparison means something only if there
    // are nodes.
    QVERIFY(!first.isEmpty());
}

void TestGraphLayout::newestSeventy()
{
    QList<Card> cards;
    for (int i = 0; i < 90; ++i)
        cards.append(card({QStringLiteral("Physics")}, QStringLiteral("card %1").arg(i)));
    const GraphLayout layout = GraphLayout::build({topic(QStringLiteral("Physics"), 90)}, cards, QSizeF(1000, 800));
    // One topic and 70 cards. Newest first, they run from card 89 down to card 20 (89 − 69), so
    // card 19 is the first one left out.
    QCOMPARE(layout.nodes.size(), 71);
    QCOMPARE(layout.nodes.at(1).label, QStringLiteral("card 89"));
    QCOMPARE(layout.nodes.last().label, QStringLiteral("card 20"));
    QVERIFY(!find(layout, QStringLiteral("c:") + GraphLayout::cardIdText(cards.at(19).id)));
}

void TestGraphLayout::nodesKeepInside()
{
    // 70 cards on 26 topics fill both limits, the fullest layout there is to keep inside the
    // margins.
    QList<Card> cards;
    for (int i = 0; i < 70; ++i)
        cards.append(card({QStringLiteral("Topic %1").arg(QChar(u'A' + i % 26))}));
    const double w = 700;
    const double h = 520;
    const GraphLayout layout = GraphLayout::build(topicsNamed(26), cards, QSizeF(w, h));
    for (const GraphLayout::Node &node : layout.nodes) {
        // The whole shape must stay inside, not just its centre: 14 from the left, top and right,
        // 48 from the bottom. In 700 by 520 that leaves x from 14 to 686 and y from 14 to 472. The
        // 1e-9 absorbs rounding.
        QVERIFY(node.x - node.halfWidth >= 14 - 1e-9);
        QVERIFY(node.x + node.halfWidth <= w - 14 + 1e-9);
        QVERIFY(node.y - node.halfHeight >= 14 - 1e-9);
        QVERIFY(node.y + node.halfHeight <= h - 48 + 1e-9);
    }
}

void TestGraphLayout::singleTopicPulledToMiddle()
{
    // With nothing else, gravity draws the topic from 0.82 × W toward the middle.
    const GraphLayout layout = GraphLayout::build({topic(QStringLiteral("Optics"), 1)}, {}, QSizeF(1000, 600));
    QCOMPARE(layout.nodes.size(), 1);
    QVERIFY(layout.nodes.at(0).x < 820);
    // From 820 to 500 is a way of 320, so the topic has to cover nearly all of it, not just set
    // off in the right direction.
    QVERIFY(std::fabs(layout.nodes.at(0).x - 500) < 5);
}

void TestGraphLayout::pinnedPositions_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QList<QPointF>>("positions");

    // Worked out apart from this code by fixtures/graph-positions.py, the same
    // rules written out plainly; topics first, then the cards newest first. The
    // relaxation ends with every node still stepping by the final temperature, so
    // any other constant (ideal distance, temperature, cooling, gravity, margins,
    // gaps) moves these. So does another order of the floating-point sums, by up
    // to a point or two: after such a change, work them out again with the script.
    const QStringList shortNames{QStringLiteral("Optics"), QStringLiteral("Botany"), QStringLiteral("Music")};
    QTest::newRow("roomy, wider than high")
        << shortNames << QSizeF(640, 480)
        << QList<QPointF>{{466.655, 263.131}, {187.518, 298.019}, {296.987, 79.533}, {187.055, 157.974},
                          {422.892, 128.448}, {74.298, 362.754}, {333.139, 329.254}, {591.880, 300.464}};
    // The sixth node rests on the bottom margin, 320 − 48 − 9 = 263, and the eighth on the right
    // one, 260 − 14 − 9 = 237, where 9 is half the size of a card.
    QTest::newRow("higher than wide, two at the margins")
        << shortNames << QSizeF(260, 320)
        << QList<QPointF>{{186.697, 138.886}, {70.332, 203.044}, {86.160, 69.176}, {49.767, 131.166},
                          {154.710, 72.734}, {42.977, 263.000}, {141.226, 197.360}, {237.000, 172.655}};
    // Wide capsules in a small area: the overlap passes move nodes too.
    QTest::newRow("crowded, overlaps pushed apart")
        << QStringList{QStringLiteral("Photosynthesis"), QStringLiteral("Electromagnetism"), QStringLiteral("Baroque music")}
        << QSizeF(320, 260)
        << QList<QPointF>{{233.858, 131.120}, {86.708, 166.430}, {141.141, 42.639}, {87.454, 90.584},
                          {207.365, 70.289}, {39.163, 201.990}, {175.956, 175.788}, {297.000, 160.120}};
}

void TestGraphLayout::pinnedPositions()
{
    QFETCH(QStringList, names);
    QFETCH(QSizeF, size);
    QFETCH(QList<QPointF>, positions);

    // The counts shape the geometry: by the formula in labels() they give font sizes 15, 13.2 and
    // 12.3, and with them the capsule widths.
    const QList<MemoryIndex::Topic> topics{topic(names.at(0), 5), topic(names.at(1), 3), topic(names.at(2), 2)};
    // n counts from 1. Fixed ids keep the input the same on each run; with createUuid() the node
    // ids compared below could not be known.
    const auto id = [](int n) {
        static const QStringList texts{QStringLiteral("6F1E2D3C-0001-4A00-8B00-00000000000A"),
                                       QStringLiteral("6F1E2D3C-0002-4A00-8B00-00000000000B"),
                                       QStringLiteral("6F1E2D3C-0003-4A00-8B00-00000000000C"),
                                       QStringLiteral("6F1E2D3C-0004-4A00-8B00-00000000000D"),
                                       QStringLiteral("6F1E2D3C-0005-4A00-8B00-00000000000E")};
        return QUuid::fromString(texts.at(n - 1));
    };
    // Oldest first.
    const QList<Card> cards{card({names.at(0)}, QStringLiteral("one"), id(1)),
                            card({names.at(0), names.at(1)}, QStringLiteral("two"), id(2)),
                            card({names.at(1)}, QStringLiteral("three"), id(3)),
                            card({names.at(2), names.at(0)}, QStringLiteral("four"), id(4)),
                            card({names.at(1), names.at(2)}, QStringLiteral("five"), id(5))};
    const GraphLayout layout = GraphLayout::build(topics, cards, size);
    // Checked first so that at(i) in the loop stays in range: a failed QCOMPARE returns from the
    // test.
    QCOMPARE(layout.nodes.size(), positions.size());
    // Index 3 is the first card after the three topics and so the newest; index 7 is the oldest.
    QCOMPARE(layout.nodes.at(3).id, QStringLiteral("c:6F1E2D3C-0005-4A00-8B00-00000000000E"));
    QCOMPARE(layout.nodes.at(7).id, QStringLiteral("c:6F1E2D3C-0001-4A00-8B00-00000000000A"));
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const GraphLayout::Node &node = layout.nodes.at(i);
        const QPointF expected = positions.at(i);
        // The table is rounded to three decimals, an error of up to 0.0005, which the bound of
        // 0.001 leaves room for.
        QVERIFY2(std::fabs(node.x - expected.x()) < 0.001 && std::fabs(node.y - expected.y()) < 0.001,
                 qPrintable(QStringLiteral("%1 at (%2, %3), expected (%4, %5)")
                                .arg(node.id)
                                .arg(node.x, 0, 'f', 6)
                                .arg(node.y, 0, 'f', 6)
                                .arg(expected.x(), 0, 'f', 3)
                                .arg(expected.y(), 0, 'f', 3)));
    }
}

void TestGraphLayout::randomInputsStayFinite()
{
    // The seed fixes the sequence of drawn numbers, but the ids come from createUuid() and differ
    // from run to run.
    QRandomGenerator random(7);
    QList<QUuid> ids;
    for (int i = 0; i < 150; ++i)
        ids.append(QUuid::createUuid());
    for (int round = 0; round < 40; ++round) {
        const int topicCount = 1 + int(random.bounded(26));
        const auto topics = topicsNamed(topicCount);
        QList<Card> cards;
        const int cardCount = int(random.bounded(201));
        for (int i = 0; i < cardCount; ++i) {
            QStringList names;
            // Up to three names from 30 letters against at most 26 topics, so cards without names
            // and cards on unshown topics can both come up.
            for (int n = int(random.bounded(4)); n > 0; --n)
                names.append(QStringLiteral("Topic %1").arg(QChar(u'A' + int(random.bounded(30)))));
            // Some ids repeat.
            cards.append(card(names, QStringLiteral("x"), ids.at(int(random.bounded(150)))));
        }
        // 201 to 4000 in each direction, above the limit of 200, so a layout is really built.
        const QSizeF size(201 + random.bounded(3800), 201 + random.bounded(3800));
        const GraphLayout layout = GraphLayout::build(topics, cards, size);
        QSet<QString> seen;
        for (const GraphLayout::Node &node : layout.nodes) {
            QVERIFY2(std::isfinite(node.x) && std::isfinite(node.y), qPrintable(node.id));
            // The neighbours map is keyed by id, so two nodes with one id would share an entry.
            QVERIFY(!seen.contains(node.id));
            seen.insert(node.id);
        }
    }
}

// Runs on a plain QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestGraphLayout)
#include "tst_graphlayout.moc"
