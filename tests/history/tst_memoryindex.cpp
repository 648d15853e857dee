/*
 * Checks how MemoryIndex turns cards into topic tables, comparison texts and vectors, and how
 * related() and connections() rank other cards from them. Most tests build cards with the card()
 * helper, call rebuild(), then query with a list of cards and compare snippets, shared topic names
 * and scores. Passing a null embedding leaves topics as the only source of matches, while
 * FakeEmbedding supplies chosen vectors and records each request. Rebuilds carry state forward, so
 * several tests call rebuild() repeatedly and check what is reused, dropped or recomputed. The
 * last test exercises LexicalEmbedding itself.
 */
#include "history/LexicalEmbedding.h"
#include "history/MemoryIndex.h"
#include "platform/TextUnits.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Gives the vector listed for a text (any vector for any text when `everyText`), and counts calls.
class FakeEmbedding final : public SentenceEmbedding
{
public:
    // Looked up by the exact text the index passes in, so keys must match it character for
    // character.
    QHash<QString, QList<double>> table;
    bool everyText = false;
    // Mutable because vector() is const in the interface, yet the tests need to count its calls.
    mutable int calls = 0;
    mutable QStringList seen;

    std::optional<QList<double>> vector(const QString &text) const override
    {
        ++calls;
        seen.append(text);
        // A listed text wins over `everyText`; with neither, the answer is nullopt, meaning no
        // vector for that text.
        if (table.contains(text))
            return table.value(text);
        if (everyText)
            return QList<double>{1.0, 0.0};
        return std::nullopt;
    }
};

// A unit vector at the given cosine from {1, 0}.
QList<double> atCosine(double c)
{
    // The length is sqrt(c² + 1 - c²) = 1 and the dot product with {1, 0} is c, so the cosine is
    // exactly the number asked for.
    return {c, std::sqrt(1 - c * c)};
}

// Leaving `topics` out gives a card with no topic list at all, which is distinct from an empty
// list. The default turn state is Done, which related() needs to consider a card.
Card card(const QString &snippet, std::optional<QStringList> topics = std::nullopt,
          TurnState state = TurnState::Done, double createdAt = 0)
{
    Card c;
    c.id = QUuid::createUuid();
    c.snippet = snippet;
    c.createdAt = createdAt;
    c.topics = std::move(topics);
    Turn turn;
    turn.id = QUuid::createUuid();
    turn.state = state;
    c.turns = {turn};
    return c;
}

// Keeps the order of the result, so callers can check ranking as well as membership.
QStringList snippetsOf(const QList<MemoryIndex::Connection> &found)
{
    QStringList out;
    for (const MemoryIndex::Connection &c : found)
        out << c.card.snippet;
    return out;
}

} // namespace

class TestMemoryIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void topicKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // A key is made by trimming, collapsing white space, lowercasing and dropping one final
        // "s", so spellings of one topic meet under the same key.
        QTest::newRow("collapsed and lowercased") << "  Neural   Networks " << "neural network";
        QTest::newRow("spaced") << "neural   network" << "neural network";
        QTest::newRow("capitals") << "NEURAL NETWORKS" << "neural network";
        QTest::newRow("line break and tab") << "Neural\n\tNetworks" << "neural network";
        QTest::newRow("Topics") << "Topics" << "topic";
        // The rule is purely about spelling: singular words such as this and "canvas" lose their
        // "s" too. That does no harm as long as names and requests go through the same rule.
        QTest::newRow("Physics") << "Physics" << "physic";
        QTest::newRow("canvas") << "canvas" << "canva";
        // Four characters is too short to lose the "s"; "Topics" with six does.
        QTest::newRow("four characters") << "cats" << "cats";
        QTest::newRow("bus") << "bus" << "bus";
        // Endings "ss", "us" and "is" are kept, as this row and the next two show.
        QTest::newRow("glass") << "glass" << "glass";
        QTest::newRow("virus") << "virus" << "virus";
        QTest::newRow("analysis") << "analysis" << "analysis";
        QTest::newRow("only white space") << " \n\t " << "";
        // The accent is a separate code unit, so this is four characters in five units. A length
        // taken in units would wrongly strip the "s".
        QTest::newRow("counted in characters") << "e\u0301tas" << "e\u0301tas";
        QTest::newRow("five characters with an accent") << "e\u0301tapes" << "e\u0301tape";
        // The last character is an "s" joined with its accent, so comparing only the base letter
        // would cut a character in half.
        QTest::newRow("s with a mark is not an s") << "photons\u0301" << "photons\u0301";
    }
    void topicKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(MemoryIndex::topicKey(name), key);
    }

    void gist_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("gist");
        // The heading and the blank line are passed over, and the first usable line loses its
        // Markdown marks.
        QTest::newRow("heading, blank, formatting")
            << "## Result\n\n**Short** answer with `code`" << "Short answer with code";
        // The ellipsis comes on top of the 180 kept characters and appears only when something was
        // cut, as the next row shows.
        QTest::newRow("long line") << QString(200, u'a') << QString(180, u'a') + QStringLiteral("…");
        QTest::newRow("exactly 180") << QString(180, u'b') << QString(180, u'b');
        QTest::newRow("fence line skipped, code kept") << "```swift\nlet x = 1\n```" << "let x = 1";
        QTest::newRow("spaces and tabs trimmed") << " \t \n\t  Point.  \t" << "Point.";
        // Heading, fence and blank line are all skipped, which leaves an empty gist rather than a
        // fallback to the heading.
        QTest::newRow("nothing usable") << "# A\n```\n   " << "";
        // 179 letters and two accented ones make 181 characters. The cut at 180 keeps the first
        // accented letter whole, although it takes two code units.
        QTest::newRow("counted in characters") << QString(179, u'x') + QStringLiteral("e\u0301e\u0301")
                                               << QString(179, u'x') + QStringLiteral("e\u0301…");
    }
    void gist()
    {
        QFETCH(QString, answer);
        QFETCH(QString, gist);
        Card c = card(QStringLiteral("s"));
        c.turns[0].answer = answer;
        // A later turn without an answer must not blank out the gist taken from the first one.
        c.turns.append(Turn());
        QCOMPARE(MemoryIndex::gist(c), gist);
    }

    void gistOfACardWithoutTurns()
    {
        // Guards the empty turn list, where reading a first turn would run out of bounds.
        QCOMPARE(MemoryIndex::gist(Card()), QString());
    }

    void texts()
    {
        // Comparison ignores case, spaces and punctuation, so selections that differ only in those
        // count as the same.
        QCOMPARE(MemoryIndex::comparisonText(QStringLiteral("Hello, World!")), QStringLiteral("helloworld"));
        QCOMPARE(MemoryIndex::comparisonText(QString(1000, u'A') + QStringLiteral("!")), QString(400, u'a'));
        // Scalars outside the basic plane count once and are never split.
        const QString wide = QString::fromUcs4(U"\U0001D400");
        // This letter takes two UTF-16 units, so 700 copies are 1400 units. The cap keeps 400
        // scalars, that is 800 units; a cap in units would keep only 200 letters.
        QCOMPARE(TextUnits::scalarCount(MemoryIndex::comparisonText(wide.repeated(700))), 400);
        QCOMPARE(MemoryIndex::embeddingText(QStringLiteral("  x y \n")), QStringLiteral("x y"));
        // The input has 401 characters. Cutting to 400 leaves a space at the end, and trimming
        // after the cut removes it, giving 399.
        QCOMPARE(MemoryIndex::embeddingText(QString(399, u'a') + QStringLiteral(" b")), QString(399, u'a'));
    }

    void cosine_data()
    {
        QTest::addColumn<QList<double>>("a");
        QTest::addColumn<QList<double>>("b");
        QTest::addColumn<bool>("aPresent");
        QTest::addColumn<double>("expected");
        QTest::newRow("itself") << QList<double>{0.3, 0.4, 0.5} << QList<double>{0.3, 0.4, 0.5} << true << 1.0;
        // The second vector has length 2, so the result also shows that length does not affect the
        // cosine.
        QTest::newRow("opposite") << QList<double>{1, 0} << QList<double>{-2, 0} << true << -1.0;
        // Vectors of unequal length cannot be compared and count as unrelated, instead of being
        // read past the shorter end.
        QTest::newRow("different lengths") << QList<double>{1, 0} << QList<double>{1, 0, 0} << true << 0.0;
        QTest::newRow("empty") << QList<double>{} << QList<double>{} << true << 0.0;
        // A zero vector would make the division 0 / 0, so it is defined as 0.
        QTest::newRow("zero vector") << QList<double>{0, 0} << QList<double>{1, 0} << true << 0.0;
        QTest::newRow("one side absent") << QList<double>{1, 0} << QList<double>{1, 0} << false << 0.0;
    }
    void cosine()
    {
        QFETCH(QList<double>, a);
        QFETCH(QList<double>, b);
        QFETCH(bool, aPresent);
        QFETCH(double, expected);
        const std::optional<QList<double>> first = aPresent ? std::optional(a) : std::nullopt;
        // qFuzzyCompare is relative and hardly tolerates any difference from 0; adding 1 to both
        // sides makes the rows that expect 0 comparable.
        QVERIFY(qFuzzyCompare(1 + MemoryIndex::cosine(first, b), 1 + expected));
    }

    void rebuildTables()
    {
        MemoryIndex index(nullptr);
        QSignalSpy revision(&index, &MemoryIndex::revisionChanged);
        // "Photons" and "photon" share a key, and the blank name has an empty key, which must not
        // enter the tables.
        const Card a = card(QStringLiteral("Hello, World!"), QStringList{"Photons", "photon", "Zeta", "  "});
        const Card b = card(QStringLiteral("b"), QStringList{"PHOTON", "alpha"});
        const Card c = card(QStringLiteral("c"), QStringList{"alpha", "Zeta", "Light"});
        index.rebuild({a, b, c});
        QCOMPARE(index.revision(), 1);
        QCOMPARE(revision.count(), 1);
        // Card a appears twice because it lists two names with this key. The list follows the
        // order of cards and of their names.
        QCOMPARE(index.cardsByTopic().value("photon"), (QList<QUuid>{a.id, a.id, b.id}));
        // The three spellings are used once each; the first one met becomes the display name.
        QCOMPARE(index.names().value("photon"), QStringLiteral("Photons"));
        QVERIFY(!index.cardsByTopic().contains(QString()));
        // Most used first, then capitals before small letters.
        const QList<MemoryIndex::Topic> expected = {
            {"photon", "Photons", 3}, {"zeta", "Zeta", 2}, {"alpha", "alpha", 2}, {"light", "Light", 1}};
        // "Zeta" and "alpha" both count 2, and the capital sorts first by code value.
        QCOMPARE(index.topics(), expected);
        QCOMPARE(index.texts().value(a.id), QStringLiteral("helloworld"));
        QVERIFY(index.vectors().isEmpty());

        // A selection edited since the last rebuild gets a new comparison text.
        Card edited = a;
        // The copy keeps a's id, so a text remembered by id alone would be stale here.
        edited.snippet = QStringLiteral("Other words");
        index.rebuild({edited, b, c});
        QCOMPARE(index.texts().value(a.id), QStringLiteral("otherwords"));

        index.rebuild({});
        // The third rebuild counts as well, even though its list is empty.
        QCOMPARE(index.revision(), 3);
        QVERIFY(index.topics().isEmpty() && index.cardsByTopic().isEmpty() && index.names().isEmpty());
        QVERIFY(index.texts().isEmpty() && index.vectors().isEmpty());
    }

    void embeddingBudget()
    {
        auto owned = std::make_unique<FakeEmbedding>();
        // The index takes ownership of the embedding; this raw pointer stays usable only while the
        // index lives.
        FakeEmbedding *embedding = owned.get();
        embedding->everyText = true;
        MemoryIndex index(std::move(owned));
        QList<Card> cards;
        for (int i = 0; i < 100; ++i)
            cards.append(card(QStringLiteral("selection number %1").arg(i)));
        // Checks the half-open range from `from` up to but not including `to`.
        const auto embedded = [&](int from, int to) {
            for (int i = from; i < to; ++i)
                if (!index.vectors().contains(cards.at(i).id))
                    return false;
            return true;
        };
        index.rebuild(cards);
        // One rebuild embeds at most 40 new selections, starting from the end of the list: first
        // cards 60 to 99, then 20 to 59, then the remaining 20.
        QCOMPARE(index.vectorCount(), 40);
        QVERIFY(embedded(60, 100));
        QCOMPARE(embedding->seen.first(), QStringLiteral("selection number 99"));
        index.rebuild(cards);
        QCOMPARE(index.vectors().size(), 80);
        QVERIFY(embedded(20, 100));
        index.rebuild(cards);
        QCOMPARE(index.vectors().size(), 100);
        QCOMPARE(embedding->calls, 100);
        index.rebuild(cards);
        // With every card embedded, another rebuild asks for nothing; vectors are kept, not
        // recomputed.
        QCOMPARE(embedding->calls, 100);

        // Removed cards lose their vectors.
        index.rebuild(cards.mid(50));
        // cards.mid(50) keeps the last 50 cards, so only their vectors may remain.
        QCOMPARE(index.vectors().size(), 50);
    }

    void shortSnippetsUseTheirShareEveryTime()
    {
        auto owned = std::make_unique<FakeEmbedding>();
        FakeEmbedding *embedding = owned.get();
        embedding->everyText = true;
        MemoryIndex index(std::move(owned));
        QList<Card> cards;
        for (int i = 0; i < 41; ++i)
            cards.append(card(QStringLiteral("long enough %1").arg(i)));
        // Trimmed, this is just two characters, too short to embed. Being last in the list, it is
        // looked at first.
        cards.append(card(QStringLiteral("  ab \n")));
        index.rebuild(cards);
        // The short one took a share: only 39 real embeddings, and it has no vector.
        QCOMPARE(embedding->calls, 39);
        QCOMPARE(index.vectors().size(), 39);
        index.rebuild(cards);
        // The second rebuild has two long selections left, 0 and 1, so calls go from 39 to 41. The
        // short one is never passed to the embedding.
        QCOMPARE(embedding->calls, 41);
        QVERIFY(!index.vectors().contains(cards.last().id));
    }

    void relatedMatchesTopicsInTheRequest_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QStringList>("topics"); // one card per topic, snippet = topic
        QTest::addColumn<QStringList>("found");
        const QStringList ml = {"Machine Learning", "machine", "learn"};
        // "learn" is not found although "learning" contains it: a one-word topic must equal a
        // whole word by key, while a topic of several words only has to occur somewhere in the
        // text.
        QTest::newRow("multi-word by substring, one-word by word")
            << "What is machine learning?" << ml << QStringList{"Machine Learning", "machine"};
        // The request's words go through the same key rule, so "photons" meets the topic "photon".
        QTest::newRow("plural word") << "Why do photons have no mass" << QStringList{"photon"}
                                     << QStringList{"photon"};
        QTest::newRow("multi-word inside longer words")
            << "xmachine learningy" << ml << QStringList{"Machine Learning"};
        // White space in the request is not collapsed for the substring search, so the line break
        // hides the two-word topic, while "machine" still matches as a word.
        QTest::newRow("multi-word missed across a line break")
            << "machine\nlearning" << ml << QStringList{"machine"};
        QTest::newRow("one-word not inside a word") << "machinery" << ml << QStringList{};
        QTest::newRow("empty request") << "" << ml << QStringList{};
    }
    void relatedMatchesTopicsInTheRequest()
    {
        QFETCH(QString, request);
        QFETCH(QStringList, topics);
        QFETCH(QStringList, found);
        MemoryIndex index(nullptr);
        QList<Card> cards;
        for (const QString &topic : topics)
            cards.append(card(topic, QStringList{topic}));
        index.rebuild(cards);
        QStringList got = snippetsOf(index.related(request, cards, std::nullopt, 10));
        // Each topic is on one card, so the scores tie; sorting both sides leaves only membership
        // under test.
        got.sort();
        found.sort();
        QCOMPARE(got, found);
    }

    void relatedSkipsUnfinishedAndLeftOut()
    {
        MemoryIndex index(nullptr);
        const QStringList topic{"Photons"};
        const QList<Card> cards = {card("done", topic), card("failed", topic, TurnState::Failed),
                                   card("stopped", topic, TurnState::Stopped),
                                   card("streaming", topic, TurnState::Streaming), card("left out", topic)};
        Card noTurns = card("no turns", topic);
        noTurns.turns.clear();
        index.rebuild(cards + QList<Card>{noTurns});
        // The last of `cards` is excluded by its id. Failed, stopped, streaming and turnless cards
        // share the topic but must not come back either.
        const auto found = index.related("photons", cards + QList<Card>{noTurns}, cards.last().id, 10);
        QCOMPARE(snippetsOf(found), QStringList{"done"});
        QCOMPARE(found.first().shared, QStringList{"Photons"});
        // A limit of 0 gives an empty result, although "done" would match.
        QCOMPARE(index.related("photons", cards, std::nullopt, 0), {});
        // Connections do not care how the other card's turns ended.
        QCOMPARE(index.connections(cards.at(0), cards, 10).size(), 4);
    }

    // One card with a fixed vector against a request (or a card) on {1, 0}.
    void thresholds_data()
    {
        QTest::addColumn<bool>("connections");
        QTest::addColumn<double>("cos");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("score");
        // Both kept "related" rows fit twice the cosine minus 1: 0.66 gives 0.32 and 0.9 gives
        // 0.8. The bound itself is included; 0.659 falls out.
        QTest::newRow("related at 0.66") << false << 0.66 << true << 0.32;
        QTest::newRow("related at 0.659") << false << 0.659 << false << 0.0;
        QTest::newRow("related at 0.9") << false << 0.9 << true << 0.8;
        // Connections use a lower bound and a different scale: 0.62 scores 0.34 here, where the
        // formula for related() would give 0.24.
        QTest::newRow("connections at 0.62") << true << 0.62 << true << 0.34;
        QTest::newRow("connections at 0.619") << true << 0.619 << false << 0.0;
    }
    void thresholds()
    {
        QFETCH(bool, connections);
        QFETCH(double, cos);
        QFETCH(bool, kept);
        QFETCH(double, score);
        auto owned = std::make_unique<FakeEmbedding>();
        owned->table.insert("the request", {1.0, 0.0});
        owned->table.insert("the other card", atCosine(cos));
        MemoryIndex index(std::move(owned));
        // Neither card has topics, so the score comes from the cosine alone and `shared` must be
        // empty.
        const Card own = card("the request");
        const Card other = card("the other card");
        index.rebuild({own, other});
        // Both branches compare the same two vectors: connections() starts from the card,
        // related() from the request text with the card left out by id.
        const QList<MemoryIndex::Connection> found = connections
            ? index.connections(own, {own, other}, 5)
            : index.related("the request", {own, other}, own.id, 5);
        QCOMPARE(found.size(), kept ? 1 : 0);
        if (kept) {
            QVERIFY2(qFuzzyCompare(found.first().score, score), qPrintable(QString::number(found.first().score)));
            QVERIFY(found.first().shared.isEmpty());
        }
    }

    void topicWeightsAddUp()
    {
        MemoryIndex index(nullptr);
        QList<Card> cards;
        // "solo" on one card (weight 1), "trio" on three (0.5), "seven" on seven (1/3).
        cards.append(card("target", QStringList{"solo", "trio", "seven"}));
        for (int i = 0; i < 2; ++i)
            cards.append(card(QString("t%1").arg(i), QStringList{"trio", "seven"}));
        for (int i = 0; i < 4; ++i)
            cards.append(card(QString("s%1").arg(i), QStringList{"seven"}));
        index.rebuild(cards);
        const auto found = index.related("solo trio seven", cards, std::nullopt, 1);
        QCOMPARE(found.size(), 1);
        // A topic on n cards weighs 1 / log2(1 + n): 1 card gives 1, 3 give 1/2 and 7 give 1/3, so
        // rare topics count more. The sum is about 1.83, ahead of 0.83 for the "t" cards.
        QVERIFY(qFuzzyCompare(found.first().score, 1.0 + 0.5 + 1.0 / 3.0));
        // Shared names come back sorted, not in the order the card lists them.
        QCOMPARE(found.first().shared, (QStringList{"seven", "solo", "trio"}));
        // A card listing two names of one key counts it twice but names it once.
        Card twice = card("twice", QStringList{"Photons", "photon"});
        index.rebuild({twice});
        const auto two = index.related("photon", {twice}, std::nullopt, 5);
        // The single card is filed twice under the key, so n is 2 and each name weighs 1 /
        // log2(3), about 0.63. Both are added, giving about 1.26.
        QVERIFY(qFuzzyCompare(two.first().score, 2.0 / std::log2(3.0)));
        QCOMPARE(two.first().shared, QStringList{"Photons"});
    }

    // Queries read the cards they are given: topics filed after the last rebuild
    // count, and cards the rebuild never saw take part.
    void cardsChangedSinceTheRebuild()
    {
        MemoryIndex index(nullptr);
        const Card a = card("a", QStringList{"Photons"});
        Card b = card("b");
        index.rebuild({a, b});
        // Changed after the rebuild, so the index's own tables still know b without topics.
        b.topics = QStringList{"photon"};
        QCOMPARE(snippetsOf(index.related("photons", {a, b}, std::nullopt, 5)).size(), 2);

        const Card c = card("c", QStringList{"Gluons"});
        const Card d = card("d", QStringList{"gluon", "Photons"});
        const auto found = index.connections(d, {a, b, c, d}, 5);
        // These are a, b and c, since d is not its own connection. The searches below dereference
        // their results and rely on this.
        QCOMPARE(found.size(), 3);
        // Unknown to the index: counts as one card, named by its key.
        const auto gluons = std::find_if(found.begin(), found.end(), [](const auto &f) { return f.card.snippet == "c"; });
        QCOMPARE(gluons->shared, QStringList{"gluon"});
        // One card gives 1 / log2(2) = 1, the full weight.
        QVERIFY(qFuzzyCompare(gluons->score, 1.0));
        const auto photons = std::find_if(found.begin(), found.end(), [](const auto &f) { return f.card.snippet == "b"; });
        // The display name comes from the rebuild, where a filed "Photons"; b's own spelling
        // "photon" is not shown.
        QCOMPARE(photons->shared, QStringList{"Photons"});
    }

    // An index rebuilt again and again while the history changes in every way
    // knows exactly what an index built once over the final list knows.
    void rebuildingFollowsEveryEdit()
    {
        // A fixed seed repeats the same edits on every run, so a failure can be reproduced.
        QRandomGenerator random(7);
        // Two pairs of spellings share a key, so removing or editing a card can change which
        // display name is right; the blank name must stay out throughout.
        const QStringList pool = {"Photons", "photon", "Light", "Cells", "  ", "Neural Networks", "neural network"};
        const auto randomTopics = [&]() -> std::optional<QStringList> {
            // One time in five there is no topic list; otherwise zero to three names are drawn,
            // possibly the same one twice.
            if (random.bounded(5) == 0)
                return std::nullopt;
            QStringList names;
            for (int n = random.bounded(4); n > 0; --n)
                names.append(pool.at(random.bounded(pool.size())));
            return names;
        };
        int serial = 0;
        const auto newCard = [&] {
            ++serial;
            // Selections repeat after 17 cards, which brings in the rule that connections skip the
            // same selection. The serial number doubles as the creation time, so newer cards sort
            // first.
            return card(QStringLiteral("selection %1").arg(serial % 17), randomTopics(), TurnState::Done, serial);
        };
        MemoryIndex incremental(nullptr);
        QList<Card> cards;
        for (int step = 0; step < 400; ++step) {
            switch (random.bounded(7)) {
            case 0:
            case 1:
                cards.append(newCard());
                break;
            case 2:
                if (!cards.isEmpty())
                    cards.removeFirst();
                break;
            case 3:
                if (!cards.isEmpty())
                    cards.removeAt(random.bounded(cards.size()));
                break;
            case 4:
                if (!cards.isEmpty())
                    cards[random.bounded(cards.size())].topics = randomTopics();
                break;
            case 5:
                if (!cards.isEmpty())
                    cards[random.bounded(cards.size())].snippet = QStringLiteral("edited %1").arg(step);
                break;
            case 6:
                // After this, cases 4 and 5 may edit just one of the copies, leaving one id with
                // two different topic lists or snippets.
                if (!cards.isEmpty())
                    cards.append(cards.at(random.bounded(cards.size()))); // a repeated id
                break;
            }
            // This index carries its state across all 400 steps, while `fresh` starts empty each
            // time. Comparing after every step shows the first edit that makes them differ.
            incremental.rebuild(cards);
            MemoryIndex fresh(nullptr);
            fresh.rebuild(cards);
            QCOMPARE(incremental.topics(), fresh.topics());
            QCOMPARE(incremental.cardsByTopic(), fresh.cardsByTopic());
            QCOMPARE(incremental.names(), fresh.names());
            QCOMPARE(incremental.texts(), fresh.texts());
            for (const QString &request : {QStringLiteral("photons and light"), QStringLiteral("neural network cells")})
                QCOMPARE(incremental.related(request, cards, std::nullopt, 50), fresh.related(request, cards, std::nullopt, 50));
            // An empty list has no card to pick as the probe.
            if (!cards.isEmpty()) {
                const Card &probe = cards.at(random.bounded(cards.size()));
                QCOMPARE(incremental.connections(probe, cards, 50), fresh.connections(probe, cards, 50));
            }
        }
    }

    void vectorsStayWithTheirCards()
    {
        auto owned = std::make_unique<FakeEmbedding>();
        FakeEmbedding *embedding = owned.get();
        embedding->everyText = true;
        MemoryIndex index(std::move(owned));
        QList<Card> cards;
        for (int i = 0; i < 30; ++i)
            cards.append(card(QStringLiteral("selection %1").arg(i)));
        index.rebuild(cards);
        std::reverse(cards.begin(), cards.end());
        cards.removeAt(10);
        cards.append(cards.first());
        index.rebuild(cards);
        // Thirty cards fit in the first rebuild's budget of 40. Reordering them must not cause
        // another call, so vectors belong to ids and not to positions.
        QCOMPARE(embedding->calls, 30);
        // The list has 30 entries again but only 29 ids: one card was removed and one is repeated.
        QCOMPARE(index.vectorCount(), 29);
    }

    void tiesComeNewestFirst()
    {
        MemoryIndex index(nullptr);
        const QStringList topic{"light"};
        const QList<Card> cards = {card("old", topic, TurnState::Done, 10), card("new", topic, TurnState::Done, 30),
                                   card("middle", topic, TurnState::Done, 20),
                                   card("middle twin", topic, TurnState::Done, 20)};
        index.rebuild(cards);
        // All scores are equal, so creation time decides. The two cards at 20 keep the order they
        // were given in, which needs a stable sort or an equal tie-break.
        QCOMPARE(snippetsOf(index.related("light", cards, std::nullopt, 10)),
                 (QStringList{"new", "middle", "middle twin", "old"}));
        // The limit is applied after ordering; cutting first would have returned "old" and "new".
        QCOMPARE(snippetsOf(index.related("light", cards, std::nullopt, 2)), (QStringList{"new", "middle"}));
    }

    void connectionsSkipTheSameSelection()
    {
        MemoryIndex index(nullptr);
        const QStringList topic{"greeting"};
        const Card own = card("hello world!", topic);
        const Card same = card("Hello, world", topic);
        const Card other = card("Hello there", topic);
        // `own` and `same` both reduce to "helloworld", so `same` is skipped despite its different
        // id and the shared topic.
        index.rebuild({own, same});
        // `other` was not in the rebuild: its text is computed on the spot.
        QCOMPARE(snippetsOf(index.connections(own, {own, same, other}, 6)), QStringList{"Hello there"});
        QCOMPARE(index.connections(own, {own, other}, 0), {});
    }

    void lexicalEmbedding()
    {
        const LexicalEmbedding embedding;
        const auto a = embedding.vector("Photons carry momentum even though they have no mass.");
        const auto again = embedding.vector("Photons carry momentum even though they have no mass.");
        const auto close = embedding.vector("Why do photons carry momentum without mass?");
        const auto far = embedding.vector("The treaty was signed in Vienna in 1815.");
        QVERIFY(a && close && far);
        QCOMPARE(a->size(), LexicalEmbedding::dimensions);
        // The same text must give the same vector, exactly and not just nearly.
        QCOMPARE(*a, *again);
        double squared = 0;
        for (double v : *a)
            squared += v * v;
        // Vectors are scaled to length 1, so the squares add up to 1 within rounding.
        QVERIFY(qFuzzyCompare(squared, 1.0));
        QVERIFY(qFuzzyCompare(MemoryIndex::cosine(a, a), 1.0));
        // Shared content words count; shared grammar words count little.
        QVERIFY(MemoryIndex::cosine(a, close) > 0.6);
        // These two sentences share little beyond words like "the", "in" and "was", so their
        // cosine must stay below 0.35.
        const auto grammar1 = embedding.vector("The cat sat on the mat in the sun.");
        const auto grammar2 = embedding.vector("The treaty was signed in the city of the kings.");
        QVERIFY(MemoryIndex::cosine(grammar1, grammar2) < 0.35);
        // Only word order and small words differ, so the similarity must stay high.
        QVERIFY(MemoryIndex::cosine(embedding.vector("Mitochondria are the powerhouse of a cell"),
                                    embedding.vector("the powerhouse of the cell is the mitochondria"))
                > 0.8);
        // The absolute value is used because unrelated texts may land slightly on either side of
        // 0.
        QVERIFY(std::abs(MemoryIndex::cosine(a, far)) < 0.1);
        // Text without any words yields nullopt rather than a zero vector.
        QVERIFY(!embedding.vector(" ... !? "));
        // Text written without spaces between words must still produce a vector.
        QVERIFY(embedding.vector(QString::fromUtf8("光子には質量がない")));
    }
};

// No window is needed here, so a plain QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestMemoryIndex)
#include "tst_memoryindex.moc"
