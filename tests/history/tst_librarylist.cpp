/*
 * Checks how LibraryList picks the cards to show and groups them under day headings. Cards go
 * through filteredCards(), which takes an optional topic key and a search text and returns matches
 * newest first; daySections() takes them in that order, and dayTitle() names each day. Several
 * tests call one list object repeatedly, since it keeps folded text between calls and must notice
 * when a card changes. Time zones, locales and the current day are passed in where the outcome
 * depends on them, not taken from the machine.
 */
#include "history/LibraryList.h"
#include "history/MemoryIndex.h"

#include <QtTest>

namespace {

Turn turn(const QString &answer, const std::optional<QString> &question = std::nullopt)
{
    Turn t;
    t.id = QUuid::createUuid();
    t.answer = answer;
    t.question = question;
    t.state = TurnState::Done;
    return t;
}

// Leaving the topics out gives no value, which is a different input from an empty list. Unless a
// time is given, cards share one creation time, so tests about dates must pass their own.
Card card(const QString &snippet, const QList<Turn> &turns = {}, const std::optional<QStringList> &topics = std::nullopt,
          ReferenceSeconds createdAt = 700000000)
{
    Card c;
    c.id = QUuid::createUuid();
    c.snippet = snippet;
    c.source.appName = QStringLiteral("Firefox");
    c.turns = turns;
    c.topics = topics;
    c.createdAt = createdAt;
    return c;
}

ReferenceSeconds at(const QDateTime &time)
{
    return StrictJson::toReferenceSeconds(time);
}

} // namespace

class TestLibraryList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filter_data();
    void filter();
    void changedAnswerMatchesItsNewWord();
    void newestFirstAndTopicBeforeSearch();
    void daySectionsAcrossMidnight();
    void daySectionsOnDayWithoutMidnight();
    void undatedCardsGoLast();
    void titles_data();
    void titles();
    void manyCards();
    void foldsEachCardOnce();
};

void TestLibraryList::filter_data()
{
    QTest::addColumn<Card>("card");
    QTest::addColumn<QString>("query");
    // An empty string here means no topic filter; filter() turns it into an empty optional. The
    // plain "en_US" literals below fit a QString column because Qt Test converts them.
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("listed");

    const QStringList photosynthesis{QStringLiteral("Photosynthesis")};
    QTest::newRow("answer, other case") << card(QStringLiteral("light"), {turn(QStringLiteral("Plants use photons."))})
                                        << QStringLiteral("PHOTON") << QString() << "en_US" << true;
    // Firefox is the source of the card but stands in neither its snippet nor its turns, so the
    // search must miss.
    QTest::newRow("only the app name") << card(QStringLiteral("light"), {turn(QStringLiteral("x"))})
                                       << QStringLiteral("firefox") << QString() << "en_US" << false;
    QTest::newRow("second turn's question")
        << card(QStringLiteral("a"), {turn(QStringLiteral("b")), turn(QStringLiteral("c"), QStringLiteral("Why mitochondria?"))})
        << QStringLiteral("mitochondria") << QString() << "en_US" << true;
    QTest::newRow("topic name") << card(QStringLiteral("a"), {}, photosynthesis) << QStringLiteral("synth") << QString()
                                << "en_US" << true;
    // Trimming leaves an empty query, and that lists the card whatever its text.
    QTest::newRow("only spaces and tabs") << card(QStringLiteral("a")) << QStringLiteral(" \t  ") << QString()
                                          << "en_US" << true;
    QTest::newRow("spaces around") << card(QStringLiteral("the cat sat")) << QStringLiteral("  cat\t") << QString()
                                   << "en_US" << true;
    // Only spaces and tabs are trimmed. The line break stays part of the query, and the snippet
    // has none.
    QTest::newRow("line break stays") << card(QStringLiteral("the cat sat")) << QStringLiteral("cat\n") << QString()
                                      << "en_US" << false;
    // Folding has to bring ß and SS together. Lowercasing alone would not: it gives "straße" and
    // "strasse".
    QTest::newRow("sharp s") << card(QStringLiteral("Die Straße")) << QStringLiteral("STRASSE") << QString() << "de_DE"
                             << true;
    // In Turkish İ lowers to a plain i. In English it becomes i plus a combining dot, so the next
    // row expects no match for the same text.
    QTest::newRow("dotted capital I, Turkish") << card(QStringLiteral("istanbul")) << QStringLiteral("İSTANBUL")
                                               << QString() << "tr_TR" << true;
    QTest::newRow("dotted capital I, English") << card(QStringLiteral("istanbul")) << QStringLiteral("İSTANBUL")
                                               << QString() << "en_US" << false;
    QTest::newRow("dotless i, Turkish") << card(QStringLiteral("ırmak")) << QStringLiteral("IRMAK") << QString()
                                        << "tr_TR" << true;
    QTest::newRow("accents count") << card(QStringLiteral("un café")) << QStringLiteral("cafe") << QString() << "fr_FR"
                                   << false;
    // Snippet and answer are searched apart; joined, they would read "abcdef" and contain the
    // query.
    QTest::newRow("no match across parts") << card(QStringLiteral("abc"), {turn(QStringLiteral("def"))})
                                           << QStringLiteral("cdef") << QString() << "en_US" << false;
    QTest::newRow("topic filter, no topics") << card(QStringLiteral("photosynthesis")) << QString()
                                             << QStringLiteral("photosynthesis") << "en_US" << false;
    // The search text alone would match the snippet. The card drops out because an empty topic
    // list cannot meet a topic filter.
    QTest::newRow("topic filter, empty topics") << card(QStringLiteral("photosynthesis"), {}, QStringList())
                                                << QStringLiteral("photo") << QStringLiteral("photosynthesis")
                                                << "en_US" << false;
    // The filter compares keys, not names, and the singular and plural spellings share one.
    QTest::newRow("topic filter, plural key") << card(QStringLiteral("x"), {}, QStringList{QStringLiteral("Neural Networks")})
                                              << QString() << MemoryIndex::topicKey(QStringLiteral("neural network"))
                                              << "en_US" << true;
    // Both conditions must hold: the topic fits, but the text is nowhere in the card.
    QTest::newRow("topic filter, then search") << card(QStringLiteral("x"), {}, photosynthesis) << QStringLiteral("zzz")
                                               << QStringLiteral("photosynthesis") << "en_US" << false;
}

void TestLibraryList::filter()
{
    QFETCH(Card, card);
    QFETCH(QString, query);
    QFETCH(QString, topic);
    QFETCH(QString, locale);
    QFETCH(bool, listed);
    LibraryList list{QLocale(locale)};
    const std::optional<QString> filter = topic.isEmpty() ? std::nullopt : std::optional<QString>(topic);
    QCOMPARE(list.filteredCards({card}, filter, query).size(), listed ? 1 : 0);
    // Asked again (kept answers), the result is the same.
    QCOMPARE(list.filteredCards({card}, filter, query).size(), listed ? 1 : 0);
}

// The card keeps its id while its answer grows and is then emptied, so text kept from an earlier
// call must not be used again. The last step shows that old words are dropped too, not just new
// ones added.
void TestLibraryList::changedAnswerMatchesItsNewWord()
{
    LibraryList list{QLocale(QStringLiteral("en_US"))};
    Card c = card(QStringLiteral("light"), {turn(QStringLiteral("Plants"))});
    QCOMPARE(list.filteredCards({c}, std::nullopt, QStringLiteral("chlorophyll")).size(), 0);
    c.turns[0].answer += QStringLiteral(" use chlorophyll");
    QCOMPARE(list.filteredCards({c}, std::nullopt, QStringLiteral("chlorophyll")).size(), 1);
    c.turns[0].answer.clear();
    QCOMPARE(list.filteredCards({c}, std::nullopt, QStringLiteral("chlorophyll")).size(), 0);
}

void TestLibraryList::newestFirstAndTopicBeforeSearch()
{
    LibraryList list;
    const Card older = card(QStringLiteral("one"), {}, QStringList{QStringLiteral("Planets")});
    const Card newer = card(QStringLiteral("two"), {}, QStringList{QStringLiteral(" planet ")});
    const Card other = card(QStringLiteral("three"), {}, QStringList{QStringLiteral("Dogs")});
    // All three cards have the same creation time, so the order comes from their place in the
    // list, where the last is the newest. "Planets" and " planet " share a key with the filter in
    // spite of the plural, the capital and the spaces.
    const QList<Card> shown = list.filteredCards({older, other, newer}, MemoryIndex::topicKey(QStringLiteral("planet")), QString());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).id, newer.id);
    QCOMPARE(shown.at(1).id, older.id);
}

void TestLibraryList::daySectionsAcrossMidnight()
{
    const QTimeZone zone("Europe/Berlin");
    const Card lateYesterday = card(QStringLiteral("a"), {}, {}, at(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 30), zone)));
    // One minute after the card before it, and the zone decides the split. Berlin is an hour ahead
    // of UTC in early March, so by UTC this would be 23:00:30 on 1 March, the same day as the
    // other.
    const Card earlyToday = card(QStringLiteral("b"), {}, {}, at(QDateTime(QDate(2026, 3, 2), QTime(0, 0, 30), zone)));
    const Card laterToday = card(QStringLiteral("c"), {}, {}, at(QDateTime(QDate(2026, 3, 2), QTime(9, 0), zone)));
    // Newest first, as the filter hands them over.
    const auto sections = LibraryList::daySections({laterToday, earlyToday, lateYesterday}, zone);
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections.at(0).day, QDate(2026, 3, 2));
    QCOMPARE(sections.at(0).cards.size(), 2);
    QCOMPARE(sections.at(0).cards.at(0).id, laterToday.id);
    QCOMPARE(sections.at(1).day, QDate(2026, 3, 1));
    // The first date is the day of the section, the second is today.
    QCOMPARE(LibraryList::dayTitle(QDate(2026, 3, 2), QDate(2026, 3, 2)), QStringLiteral("TODAY"));
    QCOMPARE(LibraryList::dayTitle(QDate(2026, 3, 1), QDate(2026, 3, 2)), QStringLiteral("YESTERDAY"));
}

void TestLibraryList::daySectionsOnDayWithoutMidnight()
{
    // In Santiago the clocks went from 00:00 straight to 01:00 on 11 September 2022.
    const QTimeZone zone("America/Santiago");
    // Without data for this zone on the system, the dates below would mean nothing.
    QVERIFY(zone.isValid());
    const QDateTime before = QDateTime(QDate(2022, 9, 10), QTime(23, 30), zone);
    const QDateTime after = before.addSecs(60 * 60); // 01:30 on the 11th
    // Confirms the setup before daySections() is tried: one real hour after 23:30 is on the next
    // day. In UTC both moments fall on the 11th, at 03:30 and 04:30, so the split below depends on
    // the zone.
    QCOMPARE(after.toTimeZone(zone).date(), QDate(2022, 9, 11));
    const Card a = card(QStringLiteral("a"), {}, {}, at(before));
    const Card b = card(QStringLiteral("b"), {}, {}, at(after));
    const auto sections = LibraryList::daySections({b, a}, zone);
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections.at(0).day, QDate(2022, 9, 11));
    QCOMPARE(sections.at(1).day, QDate(2022, 9, 10));
}

void TestLibraryList::undatedCardsGoLast()
{
    const QTimeZone zone = QTimeZone::utc();
    // One time is too large for a date and the other is not a number, so neither yields a day.
    const Card huge = card(QStringLiteral("a"), {}, {}, 1e300);
    const Card nan = card(QStringLiteral("b"), {}, {}, std::numeric_limits<double>::quiet_NaN());
    const Card dated = card(QStringLiteral("c"), {}, {}, 700000000);
    // The undated cards stand on both sides of the dated one, yet must meet in a single section at
    // the end.
    const auto sections = LibraryList::daySections({huge, dated, nan}, zone);
    QCOMPARE(sections.size(), 2);
    QVERIFY(sections.at(0).day.has_value());
    QVERIFY(!sections.at(1).day.has_value());
    QCOMPARE(sections.at(1).cards.size(), 2);
    QCOMPARE(LibraryList::dayTitle(std::nullopt, QDate(2026, 1, 1)), QStringLiteral("NO DATE"));
    QVERIFY(LibraryList::headerDate(1e300).isEmpty());
}

// An empty title marks a row that titles() checks by its properties instead of by exact text.
void TestLibraryList::titles_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("title");
    // Wednesday 4 March 2026.
    QTest::newRow("en_US") << "en_US" << QStringLiteral("WEDNESDAY, MAR 4");
    QTest::newRow("de_DE") << "de_DE" << QStringLiteral("MITTWOCH, 4. MÄRZ");
    QTest::newRow("fr_FR") << "fr_FR" << QStringLiteral("MERCREDI 4 MARS");
    QTest::newRow("ar") << "ar" << QString();
}

void TestLibraryList::titles()
{
    QFETCH(QString, locale);
    QFETCH(QString, title);
    // Today is 16 days later, so neither TODAY nor YESTERDAY applies and the format of the locale
    // shows.
    const QString shown = LibraryList::dayTitle(QDate(2026, 3, 4), QDate(2026, 3, 20), QLocale(locale));
    if (title.isEmpty()) {
        // Arabic: the weekday's Arabic name, right to left, no Latin letters.
        QVERIFY2(shown.contains(QStringLiteral("الأربعاء")), qPrintable(shown));
        // Qt reads the direction from the first strongly directional character, so a leading Latin
        // letter would fail here.
        QVERIFY(shown.isRightToLeft());
    } else {
        QCOMPARE(shown, title);
    }
}

void TestLibraryList::manyCards()
{
    QList<Card> cards;
    // One card an hour covers about 104 days, so the grouping has many sections to make; their
    // sizes must still add up to the full 2500.
    for (int i = 0; i < 2500; ++i)
        cards.append(card(QStringLiteral("card %1").arg(i), {turn(QStringLiteral("answer %1").arg(i))}, {},
                          700000000 + i * 3600.0));
    LibraryList list;
    const QList<Card> shown = list.filteredCards(cards, std::nullopt, QString());
    QCOMPARE(shown.size(), 2500);
    QCOMPARE(shown.first().id, cards.last().id);
    qsizetype listed = 0;
    for (const auto &section : LibraryList::daySections(shown, QTimeZone::utc()))
        listed += section.cards.size();
    QCOMPARE(listed, 2500);
    // The query uses the highest number because no other answer contains it; "answer 1" would also
    // match 10, 100 and so on.
    QCOMPARE(list.filteredCards(cards, std::nullopt, QStringLiteral("answer 2499")).size(), 1);
}

void TestLibraryList::foldsEachCardOnce()
{
    QList<Card> cards;
    for (int i = 0; i < 50; ++i)
        cards.append(card(QStringLiteral("card %1").arg(i), {turn(QStringLiteral("text"))}));
    LibraryList list;
    list.filteredCards(cards, std::nullopt, QStringLiteral("a"));
    list.filteredCards(cards, std::nullopt, QStringLiteral("ab"));
    list.filteredCards(cards, std::nullopt, QStringLiteral("card 1"));
    // foldCount() is a running total for the list. The first search folds all 50 cards, and the
    // next two reuse the kept text although the query differs.
    QCOMPARE(list.foldCount(), 50);
    // One card streams: only it is folded again.
    cards[7].turns[0].answer += QStringLiteral(" more");
    list.filteredCards(cards, std::nullopt, QStringLiteral("more"));
    // 50 + 1: the other 49 cards are recognised as unchanged.
    QCOMPARE(list.foldCount(), 51);
}

QTEST_GUILESS_MAIN(TestLibraryList)
#include "tst_librarylist.moc"
