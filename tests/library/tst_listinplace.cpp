// A card that comes into the filtered history list or leaves it while its answer
// changes is put in or taken out where it stands; the list must end up exactly
// as a full refresh would make it, with the selection and the scroll kept.
#include "../history/LibraryRig.h"

#include "library/CardDetail.h"
#include "library/LibraryListModel.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QtTest>

namespace {

// Each table names its change with one of these. Match appends the query word to an answer,
// Unmatch resets the answer, Refile changes a card's topics and Finish ends a streaming turn. Only
// the banner test uses Finish.
enum class Change { Match, Unmatch, Refile, Finish };

const QString query = QStringLiteral("zebra");

// Titles as "#TITLE", cards as their snippet, the selected one marked "*"; each with its key.
QStringList rowContents(LibraryView *view)
{
    QStringList texts;
    for (const LibraryListModel::Row &row : view->listModel()->rows())
        texts << (row.isTitle() ? QStringLiteral("#") + row.title
                                : row.card.snippet + (row.selected ? QStringLiteral("*") : QString()));
    return texts;
}

// Compared apart from the texts, because two lists can read the same while their rows carry
// different keys.
QStringList rowKeys(LibraryView *view)
{
    QStringList keys;
    for (const LibraryListModel::Row &row : view->listModel()->rows())
        keys << row.key;
    return keys;
}

// Makes the view rebuild the whole list from the store.
void refreshFully(LibraryRig &rig)
{
    LibraryView *view = rig.view();
    const QString kept = rig.state().query();
    int before = view->refreshCount();
    // U+2063 is an invisible separator. Adding it and then taking it away changes the query twice,
    // so the view ends on the query it began with. The refresh count is read before each change,
    // so that a refresh finishing early still counts.
    rig.state().setQuery(kept + QStringLiteral("\u2063"));
    QTRY_VERIFY(view->refreshCount() > before);
    before = view->refreshCount();
    rig.state().setQuery(kept);
    QTRY_VERIFY(view->refreshCount() > before);
}

} // namespace

// Lets a Change travel through the QVariant-based test tables. The macro specialises a Qt
// template, so it must stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Change)

class TestListInPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls initTestCase once before the tests, and fills each test's table from the slot
    // of the same name ending in _data. Renaming one of such a pair without the other leaves the
    // test with no rows to fetch.
    void initTestCase();
    void comesOrGoes_data();
    void comesOrGoes();
    void scrollAndSelectionKept_data();
    void scrollAndSelectionKept();
    void bannerFollowsOneCard_data();
    void bannerFollowsOneCard();
};

void TestListInPlace::initTestCase()
{
    Appearance::shared().force(false);
}

void TestListInPlace::comesOrGoes_data()
{
    // The chosen topic's name; none: the query is typed instead.
    QTest::addColumn<QString>("topic");
    // Snippets whose answers hold the query before the change.
    QTest::addColumn<QStringList>("matching");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("rows");

    const QString today = QStringLiteral("#TODAY");
    const QString yesterday = QStringLiteral("#YESTERDAY");
    const QString undated = QStringLiteral("#NO DATE");
    // "today c" is the selected card.
    QTest::newRow("comes between two of its day")
        << QString() << QStringList{"today a", "today c"} << "today b" << Change::Match
        << QStringList{today, "today c*", "today b", "today a"};
    QTest::newRow("comes last in its day")
        << QString() << QStringList{"today b", "today c", "yesterday a"} << "today a" << Change::Match
        << QStringList{today, "today c*", "today b", "today a", yesterday, "yesterday a"};
    // The selected card is outside the list at first. Its row must be marked as selected from the
    // moment it comes in.
    QTest::newRow("comes first in its day, selected")
        << QString() << QStringList{"today a"} << "today c" << Change::Match
        << QStringList{today, "today c*", "today a"};
    // Two rows come at once, the day's title and its card, so the list grows from four rows to
    // six.
    QTest::newRow("opens a day between two")
        << QString() << QStringList{"today a", "no date"} << "yesterday b" << Change::Match
        << QStringList{today, "today a", yesterday, "yesterday b", undated, "no date"};
    QTest::newRow("opens the newest day")
        << QString() << QStringList{"yesterday a"} << "today b" << Change::Match
        << QStringList{today, "today b", yesterday, "yesterday a"};
    QTest::newRow("opens the undated, last")
        << QString() << QStringList{"today a"} << "no date" << Change::Match
        << QStringList{today, "today a", undated, "no date"};
    QTest::newRow("comes into an empty list")
        << QString() << QStringList() << "yesterday a" << Change::Match << QStringList{yesterday, "yesterday a"};
    QTest::newRow("leaves, its day keeps another")
        << QString() << QStringList{"today a", "today b"} << "today a" << Change::Unmatch
        << QStringList{today, "today b"};
    QTest::newRow("leaves, selected")
        << QString() << QStringList{"today a", "today c"} << "today c" << Change::Unmatch
        << QStringList{today, "today a"};
    // The title has to go with its last card: six rows become four, and the days on either side
    // become neighbours.
    QTest::newRow("leaves its day without cards")
        << QString() << QStringList{"today a", "yesterday a", "no date"} << "yesterday a" << Change::Unmatch
        << QStringList{today, "today a", undated, "no date"};
    QTest::newRow("leaves the last day without cards")
        << QString() << QStringList{"today a", "no date"} << "no date" << Change::Unmatch
        << QStringList{today, "today a"};
    QTest::newRow("the only one leaves") << QString() << QStringList{"yesterday b"} << "yesterday b"
                                         << Change::Unmatch << QStringList();
    // With a topic given, no query is typed, so the matching snippets stay empty. Only "today b"
    // starts in Waves, and "yesterday b" joins it there.
    QTest::newRow("filed into the chosen topic")
        << QStringLiteral("Waves") << QStringList() << "yesterday b" << Change::Refile
        << QStringList{today, "today b", yesterday, "yesterday b"};
    // All six cards start in Optics. Filing "today b" elsewhere leaves five, still under their
    // three titles.
    QTest::newRow("filed out of the chosen topic")
        << QStringLiteral("Optics") << QStringList() << "today b" << Change::Refile
        << QStringList{today, "today c*", "today a", yesterday, "yesterday b", "yesterday a", undated, "no date"};
}

void TestListInPlace::comesOrGoes()
{
    QFETCH(QString, topic);
    QFETCH(QStringList, matching);
    QFETCH(QString, changed);
    QFETCH(Change, change);
    QFETCH(QStringList, rows);

    LibraryRig rig;
    // Store order is the order within a day: the later in the store, the higher in the list.
    const QList<std::pair<QString, qint64>> made{
        {QStringLiteral("no date"), 0},
        {QStringLiteral("yesterday a"), -24 * 3600 - 60},
        {QStringLiteral("yesterday b"), -24 * 3600},
        {QStringLiteral("today a"), -120},
        {QStringLiteral("today b"), -60},
        {QStringLiteral("today c"), 0},
    };
    QList<Card> cards;
    for (const auto &[snippet, offset] : made) {
        // The Waves row needs exactly one card already in the topic, so that the list isn't empty
        // before the second arrives.
        const bool onlyTodayB = topic == QStringLiteral("Waves") && snippet == QStringLiteral("today b");
        Card card = rig.card(snippet, QStringList{onlyTodayB ? QStringLiteral("Waves") : QStringLiteral("Optics")},
                             offset);
        // A time far beyond any real date, which the expected rows place under the NO DATE title.
        if (snippet == QStringLiteral("no date"))
            card.createdAt = 1e300;
        if (matching.contains(snippet))
            card.turns.first().answer += QStringLiteral(" and a zebra");
        cards << card;
    }
    rig.setCards(cards);
    // The last card made is "today c", the one the table marks with a star.
    const Card selected = cards.last();
    rig.controller->show(selected.id);
    LibraryView *view = rig.view();
    if (topic.isEmpty())
        rig.state().setQuery(query);
    else
        rig.state().setTopic(MemoryIndex::topicKey(topic));
    QTRY_VERIFY(!view->isStale());
    // Lets events already queued run before the count is read. Otherwise a refresh left over from
    // the setup could pass for the one caused by the change.
    QTest::qWait(0);
    const int before = view->refreshCount();

    // A model reset would mean the rows were replaced as a whole instead of being put in or taken
    // out. The connection is made only now, so resets during the setup don't count, and the flag
    // is checked before the full refresh below.
    bool reset = false;
    QObject::connect(view->listModel(), &QAbstractItemModel::modelReset, view, [&] { reset = true; });
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const Card &c) { return c.snippet == changed; });
    QVERIFY(it != cards.end());
    switch (change) {
    case Change::Match:
        rig.model->store().appendAnswerText(it->id, it->turns.first().id, QStringLiteral(" zebra"));
        break;
    case Change::Unmatch:
        rig.model->store().resetAnswer(it->id, it->turns.first().id);
        break;
    case Change::Refile:
        // For Waves the card is filed into the chosen topic. For Optics it goes to Tides, which
        // the filter doesn't show, so it leaves the list.
        it->topics = QStringList{topic == QStringLiteral("Waves") ? QStringLiteral("Waves") : QStringLiteral("Tides")};
        rig.model->store().setCards(cards);
        break;
    // No row of this table uses Finish. The case is here so that the switch names every change,
    // and it fails the test if a row ever does.
    case Change::Finish:
        QFAIL("not a change of this table");
    }
    QTRY_VERIFY(view->refreshCount() > before);
    QCOMPARE(rowContents(view), rows);
    QVERIFY(!reset);
    // The list and the sentence for an empty list take turns: exactly one of them shows.
    QCOMPARE(view->listView()->isVisible(), !rows.isEmpty());
    QCOMPARE(view->emptyText()->isVisible(), rows.isEmpty());
    if (rows.isEmpty())
        QCOMPARE(view->emptyText()->text(), QStringLiteral("Nothing matches."));
    // Negative when the selected card isn't listed. The view must then have no selected current
    // row at all.
    const int selectedRow = view->listModel()->rowOf(selected.id);
    // The current row, kept by the view while the list does not hold the keyboard.
    QCOMPARE(view->currentRow().isValid() && view->listView()->selectionModel()->isSelected(view->currentRow()),
             selectedRow >= 0);
    if (selectedRow >= 0)
        QCOMPARE(view->currentRow().row(), selectedRow);

    // What a full refresh makes of the same store, keys included.
    const QStringList keys = rowKeys(view);
    // The keys were taken from the list as changed in place. The rebuilt list must give the same
    // texts and the same keys, or the two ways of making rows have drifted apart.
    refreshFully(rig);
    QCOMPARE(rowContents(view), rows);
    QCOMPARE(rowKeys(view), keys);

    // The list keeps following the card after it came or went.
    const int settled = view->refreshCount();
    // After an Unmatch this brings the card back in, while after a Match it only lengthens the
    // answer. The outcome differs from row to row, so it is compared with a full refresh and not
    // with a fixed list.
    rig.model->store().appendAnswerText(it->id, it->turns.first().id, QStringLiteral(" zebra"));
    QTRY_VERIFY(view->refreshCount() > settled);
    const QStringList grown = rowContents(view);
    refreshFully(rig);
    QCOMPARE(rowContents(view), grown);
}

void TestListInPlace::scrollAndSelectionKept_data()
{
    QTest::addColumn<bool>("above");
    QTest::addColumn<Change>("change");

    QTest::newRow("comes above the view") << true << Change::Match;
    QTest::newRow("leaves above the view") << true << Change::Unmatch;
    QTest::newRow("comes below the view") << false << Change::Match;
    QTest::newRow("leaves below the view") << false << Change::Unmatch;
}

void TestListInPlace::scrollAndSelectionKept()
{
    QFETCH(bool, above);
    QFETCH(Change, change);

    LibraryRig rig;
    QList<Card> cards;
    // One day of 150 cards; the even ones hold the query.
    for (int i = 0; i < 150; ++i) {
        // The offsets run from -150 for card 0 to -1 for card 149, so a higher number is a newer
        // card.
        Card card = rig.card(QStringLiteral("card %1").arg(i), QStringList{QStringLiteral("Optics")}, -150 + i);
        if (i % 2 == 0)
            card.turns.first().answer += QStringLiteral(" zebra");
        cards << card;
    }
    rig.setCards(cards);
    // Card 76 is even, so it is listed. The 36 even cards from 78 to 148 stand above it, which
    // puts it near the middle of the 75.
    const Card selected = cards.at(76);
    rig.controller->show(selected.id);
    rig.state().setQuery(query);
    LibraryView *view = rig.view();
    QListView *list = view->listView();
    QTRY_COMPARE(view->listModel()->cardRowCount(), 75);
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    // Halfway down, rows lie out of sight on both sides, so a card can come or go above the view
    // as well as below it.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    QTest::qWait(0);

    const QModelIndex top = list->indexAt(QPoint(4, 4));
    QVERIFY(top.isValid());
    // The key identifies the top row, since its number shifts by one when a card comes or goes
    // above it.
    const QString topKey = view->listModel()->rowAt(top.row()).key;
    const int topY = list->visualRect(top).top();
    const int bottomRow = list->indexAt(QPoint(4, list->viewport()->height() - 4)).row();
    // Also fails if nothing is found at the bottom point, as an invalid index has row -1.
    QVERIFY(bottomRow > top.row());
    QCOMPARE(view->currentRow().data(LibraryListModel::CardIdRole).value<QUuid>(), selected.id);

    // Newest first: the later cards are above. Odd cards come, even ones leave.
    const int shownRow = above ? 2 : int(view->listModel()->rows().size()) - 2;
    const QUuid neighbour = view->listModel()->rowAt(shownRow).card.id;
    const auto at = std::find_if(cards.cbegin(), cards.cend(), [&](const Card &c) { return c.id == neighbour; });
    // Row 0 is the title and row 1 is card 148, so row 2 is card 146. Of the 76 rows, row 74 is
    // card 2. Those even cards are the ones that leave. One further in the store is an odd,
    // unlisted card: 147 comes between 148 and 146, and 3 between 4 and 2.
    const qsizetype index = (at - cards.cbegin()) + (change == Change::Match ? 1 : 0);
    const Card &card = cards.at(index);
    // Guards the arithmetic above: a card that leaves must be listed now, and one that comes must
    // not be.
    QCOMPARE(index % 2 == 0, change == Change::Unmatch);

    const int before = view->refreshCount();
    if (change == Change::Match)
        rig.model->store().appendAnswerText(card.id, card.turns.first().id, QStringLiteral(" zebra"));
    else
        rig.model->store().resetAnswer(card.id, card.turns.first().id);
    QTRY_VERIFY(view->refreshCount() > before);
    QTest::qWait(0);

    QCOMPARE(view->listModel()->cardRowCount(), change == Change::Match ? 76 : 74);
    QCOMPARE(view->listModel()->rowOf(card.id) >= 0, change == Change::Match);
    // What shows at the same point is compared, not the scroll bar's value, which may have to move
    // when the rows above change.
    const QModelIndex nowTop = list->indexAt(QPoint(4, 4));
    QCOMPARE(view->listModel()->rowAt(nowTop.row()).key, topKey);
    QCOMPARE(list->visualRect(nowTop).top(), topY);
    QCOMPARE(view->currentRow().data(LibraryListModel::CardIdRole).value<QUuid>(), selected.id);
    QVERIFY(list->selectionModel()->isSelected(view->currentRow()));
    // The selection is held in three places, the list's selection model, the shared state and the
    // model's own row flag, and all three must still agree on the card.
    QCOMPARE(rig.state().selection(), std::optional<QUuid>(selected.id));
    QVERIFY(view->listModel()->rowAt(view->currentRow().row()).selected);
}

void TestListInPlace::bannerFollowsOneCard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Change>("change");
    // The banner's count after the change; before it, three.
    QTest::addColumn<int>("count");

    // Each change runs twice, without a query and with one, because the banner's count must come
    // out the same while the list is filtered.
    for (const QString &typed : {QString(), query}) {
        const QByteArray with = typed.isEmpty() ? QByteArray() : QByteArray(", searching");
        // The streaming card isn't counted until its answer finishes. A new piece therefore leaves
        // three, finishing makes four, and restarting or filing one of the three leaves two.
        QTest::newRow("a piece arrives" + with) << typed << Change::Match << 3;
        QTest::newRow("the answer finishes" + with) << typed << Change::Finish << 4;
        QTest::newRow("a finished answer restarts" + with) << typed << Change::Unmatch << 2;
        QTest::newRow("a card is filed" + with) << typed << Change::Refile << 2;
    }
}

void TestListInPlace::bannerFollowsOneCard()
{
    QFETCH(QString, typed);
    QFETCH(Change, change);
    QFETCH(int, count);

    LibraryRig rig;
    QList<Card> cards;
    for (int i = 0; i < 3; ++i)
        cards << rig.card(QStringLiteral("unfiled %1").arg(i), std::nullopt, -10 + i);
    // No topics, like the three before it, but still streaming, so the banner starts at three and
    // not four. The last card has topics and stays out of the count.
    Card live = rig.card(QStringLiteral("streaming"), std::nullopt);
    live.turns.first().state = TurnState::Streaming;
    cards << live << rig.card(QStringLiteral("filed"));
    rig.setCards(cards);
    rig.controller->show(live.id);
    rig.state().setQuery(typed);
    LibraryView *view = rig.view();
    const QString before = QStringLiteral("Older answers with no topics yet: 3");
    QTRY_COMPARE(view->bannerText()->text(), before);
    QTest::qWait(0);

    // The streaming card, or for a restart and a filing, a finished one.
    const Card &card = change == Change::Match || change == Change::Finish ? live : cards.first();
    const int refreshes = view->refreshCount();
    switch (change) {
    case Change::Match:
        rig.model->store().appendAnswerText(card.id, card.turns.first().id, QStringLiteral(" zebra"));
        break;
    case Change::Finish:
        rig.model->store().finishTurn(card.id, card.turns.first().id, TurnState::Done);
        break;
    case Change::Unmatch:
        rig.model->store().resetAnswer(card.id, card.turns.first().id);
        break;
    case Change::Refile:
        // Having topics takes the card out of the count. Its id stays the same, so the store sees
        // a changed card and not a new one.
        cards.first().topics = QStringList{QStringLiteral("Optics")};
        rig.model->store().setCards(cards);
        break;
    }
    // Waiting for the banner's text would prove nothing when a piece arrives, as the count is
    // three before and after. The refresh is awaited instead.
    QTRY_VERIFY(view->refreshCount() > refreshes);
    QCOMPARE(rig.model->cardsToFileCount(), qsizetype(count));
    QCOMPARE(view->bannerText()->text(), QStringLiteral("Older answers with no topics yet: %1").arg(count));
    // The detail follows the selected card whatever came.
    QVERIFY(view->detail());
    // Compared with the store's card, because the local copy doesn't have the text or state the
    // change gave it. When another card changed, the detail must still show this one.
    QCOMPARE(view->detail()->card(), *rig.model->store().card(live.id));
}

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// declaration, for its slots to be found and linked.
QTEST_MAIN(TestListInPlace)
#include "tst_listinplace.moc"
