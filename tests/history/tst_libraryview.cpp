/*
 * Drives the history window through its controller, state and card store, and checks what the
 * list, topic chips, banner, detail and map then show. A test that needs the window builds its own
 * LibraryRig, fills it with setCards, calls show, and then changes the state or sends key and
 * mouse events. The state changes at once, but the widgets follow in a later refresh that merges
 * several changes, so checks on widgets often need the waiting QTRY macros where checks on the
 * state do not. The forced appearance is shared by all tests in the program: it is set to light at
 * the start, and a test that changes it has to set it back.
 */
#include "LibraryRig.h"

#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/ConnectionRow.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/RichTextView.h"
#include "balloon/ui/Spinner.h"
#include "balloon/ui/TopicChip.h"
#include "library/CardDetail.h"
#include "library/GraphView.h"
#include "library/LibraryListModel.h"
#include "library/SegmentedSwitch.h"
#include "platform/Symbols.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Flattens the list into strings, with "#" in front of a day title, so that one comparison checks
// the grouping, the order and the texts together.
QStringList rowTexts(LibraryView *view)
{
    QStringList texts;
    for (const LibraryListModel::Row &row : view->listModel()->rows())
        texts << (row.isTitle() ? QStringLiteral("#") + row.title : row.card.snippet);
    return texts;
}

// Twenty topics, "Topic A" to "Topic T": topic i on 21 − i cards.
void setTwentyTopics(LibraryRig &rig)
{
    QList<Card> cards;
    // The counts run from 21 for Topic A down to 2 for Topic T and never repeat, so an order by
    // count has no ties and chip positions are predictable. That makes 230 cards in all.
    for (int t = 0; t < 20; ++t)
        for (int n = 0; n < 21 - t; ++n)
            cards << rig.card(QStringLiteral("t%1 n%2").arg(t).arg(n), QStringList{QStringLiteral("Topic %1").arg(QChar(u'A' + t))});
    rig.setCards(cards);
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, with initTestCase first. A
// slot ending in _data is not a test of its own: it fills the table of rows for the slot of the
// same name.
class TestLibraryView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void show_data();
    void show();
    void showOnMacOffOpensNothing();
    void chips();
    void hiddenFilterHasChip();
    void banner();
    void bannerKeepsToTwoLines_data();
    void bannerKeepsToTwoLines();
    void rowsAndPlaceholders();
    void detail_data();
    void detail();
    void openFollowsSetting();
    void deleteCancelAndConfirm();
    void deleteDialogClosesWhenCardChanges();
    void ownClipboardCopies();
    void streaming();
    void oneCardChanges_data();
    void oneCardChanges();
    void coalescedAndHiddenRefresh();
    void keyboard();
    void mapLitRule();
    void mapTooltipsAndCallbacks();
    void mapRelayouts();
    void darkRepaint();
    void rightToLeft();
    void symbolsResolve();
    void dayTitlesFollowTheClock();
};

void TestLibraryView::initTestCase()
{
    // Pins the light colours so that the results do not depend on the desktop's setting.
    Appearance::shared().force(false);
}

void TestLibraryView::show_data()
{
    // cards in the store, prior state (selection index or -1, topic, query, tab), show(card index, topic),
    // then the expected selection index (-1 none), topic, query and tab.
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("priorSelection");
    QTest::addColumn<QString>("priorTopic");
    QTest::addColumn<QString>("priorQuery");
    QTest::addColumn<bool>("priorMap");
    QTest::addColumn<int>("showCard");
    QTest::addColumn<QString>("showTopic");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("placeholder");

    // With no cards there is nothing to fall back on, so the selection stays unset and the
    // placeholder says so.
    QTest::newRow("empty history") << 0 << -1 << "" << "" << false << -1 << "" << -1 << "" << "" << "No answers yet";
    // Card i is dated -100 + i seconds, so of three cards number 2, at -98, is the newest and gets
    // selected.
    QTest::newRow("no selection: newest") << 3 << -1 << "" << "" << false << -1 << "" << 2 << "" << "" << "";
    // Asking for a card drops the topic and the search, which could otherwise hide that very card
    // from the list, and leaves the map for the List tab.
    QTest::newRow("card clears filter and search") << 3 << 2 << "optic" << "zzz" << true << 0 << "" << 0 << "" << ""
                                                   << "";
    // Asking for a topic replaces the filter and clears the search, but an existing selection
    // stays: card 1 is still shown in the detail.
    QTest::newRow("topic keeps selection") << 3 << 1 << "" << "abc" << true << -1 << "optic" << 1 << "optic" << ""
                                           << "";
    // The cards all carry Optics, so none matches chemistry. The newest card of the store is
    // selected all the same: the fallback does not look at the filter.
    QTest::newRow("topic without selection: newest") << 3 << -1 << "" << "" << false << -1 << "chemistry" << 2
                                                     << "chemistry" << "" << "";
    // Callers may pass a topic as it is displayed. It is turned into its key, here by trimming,
    // joining spaces, lowering the case and dropping the plural s, so "  Neural   Networks "
    // becomes "neural network".
    QTest::newRow("display name becomes key") << 3 << -1 << "" << "" << false << -1 << "  Neural   Networks "
                                              << 2 << "neural network" << "" << "";
    // A topic of blanks counts as no request at all: the old filter and the old search both stay,
    // unlike in the rows that name a real topic.
    QTest::newRow("blank topic counts as none") << 3 << 1 << "optic" << "abc" << false << -1 << "   " << 1 << "optic"
                                                << "abc" << "";
    // Index 9 lies past the three cards and stands for an id the store does not hold. The
    // selection takes that id anyway, and the detail side shows the placeholder instead of a card.
    QTest::newRow("unknown card") << 3 << -1 << "" << "" << false << 9 << "" << 9 << "" << ""
                                  << "Choose an answer on the left";
}

void TestLibraryView::show()
{
    QFETCH(int, cards);
    QFETCH(int, priorSelection);
    QFETCH(QString, priorTopic);
    QFETCH(QString, priorQuery);
    QFETCH(bool, priorMap);
    QFETCH(int, showCard);
    QFETCH(QString, showTopic);
    QFETCH(int, selection);
    QFETCH(QString, topic);
    QFETCH(QString, query);
    QFETCH(QString, placeholder);

    LibraryRig rig;
    QList<Card> list;
    for (int i = 0; i < cards; ++i)
        list << rig.card(QStringLiteral("card %1").arg(i), QStringList{QStringLiteral("Optics")}, -100 + i);
    rig.setCards(list);
    // Made once per row, so that the id passed to show and the id expected afterwards are the same
    // one.
    const QUuid unknown = QUuid::createUuid();
    auto idOf = [&](int index) { return index < list.size() ? list.at(index).id : unknown; };
    // The state is filled directly, before any window exists, as if it were left over from earlier
    // use.
    if (priorSelection >= 0)
        rig.state().setSelection(idOf(priorSelection));
    if (!priorTopic.isEmpty())
        rig.state().setTopic(priorTopic);
    rig.state().setQuery(priorQuery);
    rig.state().setTab(priorMap ? LibraryState::Tab::Map : LibraryState::Tab::List);

    // An index of -1 and an empty topic become nullopt, so a row can tell "not asked for" from the
    // blank topic, which is passed on as text.
    rig.controller->show(showCard >= 0 ? std::optional<QUuid>(idOf(showCard)) : std::nullopt,
                         showTopic.isEmpty() ? std::nullopt : std::optional<QString>(showTopic));
    QVERIFY(rig.window());
    QVERIFY(rig.window()->isVisible());
    QCOMPARE(rig.window()->windowTitle(), QStringLiteral("Brindlark History"));
    QCOMPARE(rig.window()->minimumSize(), QSize(780, 480));
    QCOMPARE(rig.state().selection(), selection >= 0 ? std::optional<QUuid>(idOf(selection)) : std::nullopt);
    QCOMPARE(rig.state().topic().value_or(QString()), topic);
    QCOMPARE(rig.state().query(), query);
    // The tab is forced to List when a card or a real topic was asked for. For other rows no rule
    // about the tab is checked.
    if (showCard >= 0 || !showTopic.trimmed().isEmpty())
        QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));
    if (!placeholder.isEmpty()) {
        QCOMPARE(rig.view()->currentDetailPage()->objectName(), QString());
        QCOMPARE(rig.view()->placeholderText()->text(), placeholder);
    }
    // Closing keeps everything; showing again brings back the same window.
    QWidget *window = rig.window();
    // Closing hides the window and does not destroy it, so the pointer taken before stays valid
    // and can be compared afterwards.
    rig.controller->close();
    QVERIFY(!window->isVisible());
    rig.controller->show();
    QCOMPARE(rig.window(), window);
    // A show without arguments must leave the search and the filter as they were; it is not a
    // reset.
    QCOMPARE(rig.state().query(), query);
    QCOMPARE(rig.state().topic().value_or(QString()), topic);
}

void TestLibraryView::showOnMacOffOpensNothing()
{
    LibraryRig rig;
    rig.setCards({rig.card(QStringLiteral("a"))});
    // With this setting off, show returns without making a window and without touching the
    // selection, even though the card asked for exists.
    rig.model->setShowOnMac(false);
    rig.controller->show(rig.model->store().cards().first().id);
    QVERIFY(!rig.window());
    QVERIFY(!rig.state().selection());
}

void TestLibraryView::chips()
{
    LibraryRig rig;
    setTwentyTopics(rig);
    rig.controller->show();
    LibraryView *view = rig.view();
    // There are twenty topics but at most 14 chips of their own, taken from the biggest count
    // down. Topic A with 21 cards comes first.
    QCOMPARE(view->chips().size(), 14);
    QCOMPARE(view->chips().first()->name(), QStringLiteral("Topic A"));
    QCOMPARE(view->chips().first()->count(), std::optional<int>(21));
    QVERIFY(view->chips().first()->focusPolicy() & Qt::TabFocus);

    // Tab reaches the chips right after the switch.
    QCOMPARE(view->tabSwitch()->nextInFocusChain(), view->chips().first());

    // Chip 2 is Topic C, carried by 21 − 2 = 19 cards, which is the row count expected below. The
    // state holds the key "topic c", while the chip keeps the display name.
    view->chips().at(2)->click();
    QCOMPARE(rig.state().topic(), std::optional<QString>(QStringLiteral("topic c")));
    // The star marks the chosen chip. The state has changed already, but the chips follow with the
    // next refresh, hence the wait before the next click.
    QTRY_COMPARE(chipNames(view).at(2), QStringLiteral("Topic C*"));
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));
    QCOMPARE(view->listModel()->cardRowCount(), 19);
    // Clicking another chip replaces the filter instead of adding to it: at most one topic is set
    // at a time.
    view->chips().at(3)->click();
    QCOMPARE(rig.state().topic(), std::optional<QString>(QStringLiteral("topic d")));
    QTRY_COMPARE(chipNames(view).at(3), QStringLiteral("Topic D*"));
    // A second click on the chosen chip switches the filter off.
    view->chips().at(3)->click();
    QVERIFY(!rig.state().topic());
    QTRY_VERIFY(!chipNames(view).join(QString()).contains(u'*'));
}

void TestLibraryView::hiddenFilterHasChip()
{
    LibraryRig rig;
    setTwentyTopics(rig);
    // Topic S (the 19th) has no chip of its own; the map or a balloon may still set it.
    rig.controller->show(std::nullopt, QStringLiteral("Topic S"));
    LibraryView *view = rig.view();
    // The chosen topic gets an extra chip in front, 14 + 1 = 15; without it the user would see a
    // short list and no way to lift the filter. Topic S has 21 − 18 = 3 cards.
    QCOMPARE(view->chips().size(), 15);
    QCOMPARE(chipNames(view).first(), QStringLiteral("Topic S*"));
    QCOMPARE(view->listModel()->cardRowCount(), 3);
    // Once the filter is lifted the extra chip has no reason to stay, and the count goes back to
    // 14.
    view->chips().first()->click();
    QVERIFY(!rig.state().topic());
    QTRY_COMPARE(view->chips().size(), 14);
    // A topic nobody carries any more has no name to show: it gets no chip.
    rig.controller->show(std::nullopt, QStringLiteral("gone"));
    QTRY_VERIFY(view->emptyText()->isVisible());
    QCOMPARE(view->emptyText()->text(), QStringLiteral("Nothing matches."));
    QCOMPARE(view->chips().size(), 14);
    QVERIFY(!chipNames(view).join(QString()).contains(u'*'));
}

void TestLibraryView::banner()
{
    LibraryRig rig;
    QList<Card> cards;
    // Topics of nullopt mean the card was never filed. The card added after the loop gets the
    // rig's default topics and must not be counted, so the banner says 3 and not 4.
    for (int i = 0; i < 3; ++i)
        cards << rig.card(QStringLiteral("unfiled %1").arg(i), std::nullopt);
    cards << rig.card(QStringLiteral("filed"));
    rig.setCards(cards);
    rig.controller->show();
    LibraryView *view = rig.view();
    QVERIFY(view->banner()->isVisible());
    QCOMPARE(view->bannerText()->text(), QStringLiteral("Older answers with no topics yet: 3"));
    QVERIFY(view->fileButton()->isVisible());
    QVERIFY(!view->bannerSpinner()->isVisible());

    // While filing runs, the text and the spinner take the place of the count and the button, so
    // filing cannot be started a second time from here.
    rig.model->setFilingOlder(true);
    QTRY_COMPARE(view->bannerText()->text(), QStringLiteral("Naming topics for older answers…"));
    QVERIFY(view->bannerSpinner()->isVisible());
    QVERIFY(!view->fileButton()->isVisible());

    rig.model->setFilingOlder(false);
    // Cards are still unfiled at this point, so the banner stays and the note replaces the count.
    rig.model->setFilingNote(QStringLiteral("Filing stopped: the model did not answer."));
    QTRY_COMPARE(view->bannerText()->text(), QStringLiteral("Filing stopped: the model did not answer."));

    // All filed: the banner goes.
    for (Card &card : cards)
        card.topics = QStringList{QStringLiteral("Optics")};
    rig.setCards(cards);
    QTRY_VERIFY(!view->banner()->isVisible());
}

void TestLibraryView::bannerKeepsToTwoLines_data()
{
    QTest::addColumn<bool>("noteBeforeShow");
    // Both orders are tried because the label can cut the text only to a width it knows: in one
    // case the note arrives at a laid-out label, in the other before the window has its real
    // width.
    QTest::newRow("note while shown") << false;
    QTest::newRow("note before the window shows") << true;
}

void TestLibraryView::bannerKeepsToTwoLines()
{
    QFETCH(bool, noteBeforeShow);

    LibraryRig rig;
    rig.setCards({rig.card(QStringLiteral("unfiled"), std::nullopt)});
    const QString shortNote = QStringLiteral("Filing stopped: the model did not answer.");
    // The long note comes to 15 + 40 × 37 = 1495 characters and the huge one to twenty times that,
    // far more than two lines at the window's width can hold.
    QString longNote = QStringLiteral("Filing stopped:");
    for (int i = 0; i < 40; ++i)
        longNote += QStringLiteral(" the model said something rather long");
    const QString hugeNote = longNote.repeated(20);

    if (noteBeforeShow)
        rig.model->setFilingNote(longNote);
    rig.controller->show();
    // Waits until the window is really on screen, because the label's width, and with it the place
    // of the cut, is settled by the layout.
    QVERIFY(QTest::qWaitForWindowExposed(rig.window()));
    // In the second row this is the text already set before the window was shown, so the cut has
    // to be right without any new wording.
    rig.model->setFilingNote(longNote);
    LibraryView *view = rig.view();
    QLabel *text = view->bannerText();
    // What the label shows fits its width in at most two lines, and the banner is laid out for it.
    const auto fitsTwoLines = [&] {
        // A label lower than the height it needs for its width would clip its text, so this rules
        // out a banner laid out for an earlier text.
        if (text->height() < text->heightForWidth(text->width()))
            return false;
        // The label breaks its text with explicit newlines, so each piece is one line on screen.
        // Measuring them one by one shows that no line is wrapped again, which would add a third.
        const QStringList lines = text->text().split(QLatin1Char('\n'));
        const QFontMetrics metrics(text->font());
        for (const QString &line : lines)
            if (metrics.horizontalAdvance(line) > text->contentsRect().width())
                return false;
        // The height is tested as well as the line count: under three line spacings leaves room
        // for two lines and some margin, but not for a third.
        return lines.size() <= 2 && text->height() < 3 * metrics.lineSpacing();
    };
    // The tooltip holds the full note and so tells when the new text has arrived. Checking the fit
    // first could pass on the text shown before.
    QTRY_COMPARE(text->toolTip(), longNote);
    QTRY_VERIFY(fitsTwoLines());
    // 0x2026 is the ellipsis character, which shows the reader that the text was cut.
    QVERIFY(text->text().endsWith(QChar(0x2026)));
    QVERIFY(view->fileButton()->isVisible());
    // Kept as the height of a full two-line banner; the notes below are measured against it.
    const int height = view->banner()->height();

    // A longer text does not make the banner taller.
    rig.model->setFilingNote(hugeNote);
    QTRY_COMPARE(text->toolTip(), hugeNote);
    QTRY_VERIFY(fitsTwoLines());
    QVERIFY(text->text().endsWith(QChar(0x2026)));
    QCOMPARE(view->banner()->height(), height);

    // A word too long for a line is cut too.
    const QString oneWord = QStringLiteral("Filing stopped: ") + QString(300, QLatin1Char('w'));
    rig.model->setFilingNote(oneWord);
    QTRY_COMPARE(text->toolTip(), oneWord);
    QTRY_VERIFY(fitsTwoLines());
    QVERIFY(text->text().endsWith(QChar(0x2026)));

    // A text that fits is shown whole, without a tooltip.
    rig.model->setFilingNote(shortNote);
    // The tooltip is only there to give back what was cut off, so a text shown whole must also
    // clear the one left by the note before.
    QTRY_COMPARE(text->text(), shortNote);
    QCOMPARE(text->toolTip(), QString());
    // At most the old height, not equal to it, since a short note may need just one line.
    QVERIFY(view->banner()->height() <= height);

    // The note is still set, but running work takes precedence over it in the banner.
    rig.model->setFilingOlder(true);
    QTRY_COMPARE(text->text(), QStringLiteral("Naming topics for older answers…"));
    QCOMPARE(text->toolTip(), QString());
}

void TestLibraryView::rowsAndPlaceholders()
{
    LibraryRig rig;
    // Shown before any card is set, to see the texts of an empty history. Here the list has its
    // own message, and it differs from the "Nothing matches." of a filter without hits.
    rig.controller->show();
    LibraryView *view = rig.view();
    QVERIFY(view->chips().isEmpty());
    QVERIFY(!view->banner()->isVisible());
    QCOMPARE(view->emptyText()->text(), QStringLiteral("Answers appear here as you select text."));
    QCOMPARE(view->placeholderText()->text(), QStringLiteral("No answers yet"));

    // The offsets are seconds before the rig's present time: a full day back falls on yesterday,
    // while 60 seconds back is meant to stay within today.
    Card yesterday = rig.card(QStringLiteral("yesterday's"), QStringList{QStringLiteral("Optics")}, -24 * 3600);
    Card older = rig.card(QStringLiteral("first\nof today"), QStringList{QStringLiteral("Optics")}, -60);
    Card newer = rig.card(QStringLiteral("second of today"), QStringList{QStringLiteral("Optics")}, 0);
    Card undated = rig.card(QStringLiteral("no date"));
    // A time of 1e300 lies beyond any calendar date. Such a card is neither dropped nor given a
    // made-up day; it goes under its own title at the end.
    undated.createdAt = 1e300;
    rig.setCards({undated, yesterday, older, newer});
    QTRY_COMPARE(rowTexts(view), (QStringList{QStringLiteral("#TODAY"), QStringLiteral("second of today"),
                                              QStringLiteral("first\nof today"), QStringLiteral("#YESTERDAY"),
                                              QStringLiteral("yesterday's"), QStringLiteral("#NO DATE"),
                                              QStringLiteral("no date")}));
    // Titles are not selectable; a row click selects its card in the List tab.
    QCOMPARE(view->listModel()->flags(view->listModel()->index(0)), Qt::NoItemFlags);
    rig.state().setTab(LibraryState::Tab::Map);
    QTRY_COMPARE(view->currentDetailPage(), view->graph());
    // Titles count as rows too: 0 is TODAY, 1 and 2 are its cards, 3 is YESTERDAY, so yesterday's
    // card is row 4.
    const QModelIndex row = view->listModel()->index(4);
    // The click goes to the viewport, because visualRect gives its position in viewport
    // coordinates and the viewport is the widget that takes a list's mouse events.
    QTest::mouseClick(view->listView()->viewport(), Qt::LeftButton, {}, view->listView()->visualRect(row).center());
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(yesterday.id));
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));
    QTRY_VERIFY(view->detail());
    QCOMPARE(view->detail()->card().id, yesterday.id);
    QVERIFY(view->listModel()->rowAt(4).selected);

    // A selection whose card went shows the placeholder and stays set.
    rig.setCards({undated, older, newer});
    QTRY_VERIFY(!view->detail());
    QCOMPARE(view->placeholderText()->text(), QStringLiteral("Choose an answer on the left"));
    QCOMPARE(rig.state().selection(), std::optional<QUuid>(yesterday.id));

    // A search matching nothing.
    view->searchField()->setText(QStringLiteral("zzzz"));
    QTRY_VERIFY(view->emptyText()->isVisible());
    QCOMPARE(view->emptyText()->text(), QStringLiteral("Nothing matches."));
}

void TestLibraryView::detail_data()
{
    QTest::addColumn<QList<Turn>>("turns");
    // The kind is carried as an int and turned back into a CardSource::Kind in detail().
    QTest::addColumn<int>("kind");
    // The number tells how a turn is headed: 0 no heading, 1 a later pass with a symbol, 2 a
    // quoted passage, 3 a typed question.
    QTest::addColumn<QList<int>>("rules");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("highlighted");

    using R = LibraryRig;
    // The first turn needs no heading, since the selection above it already says what the answer
    // is about.
    QTest::newRow("one turn, no question") << QList<Turn>{R::turn(QStringLiteral("Hello"))} << int(CardSource::Kind::Selection)
                                           << QList<int>{0} << QStringList{QString()} << QList<bool>{true} << QString() << true;
    Turn simplify = R::turn(QStringLiteral("Simpler"));
    simplify.mode = BrindMode::Simplify;
    // This turn has the same mode as the one before plus the animate flag, and the flag decides
    // the heading: "Animated", not "Simplified".
    Turn animated = R::turn(QStringLiteral("Moving"));
    animated.mode = BrindMode::Simplify;
    animated.animate = true;
    QTest::newRow("later passes") << QList<Turn>{R::turn(QStringLiteral("a")), simplify, animated}
                                  << int(CardSource::Kind::Hotkey) << QList<int>{0, 1, 1}
                                  << QStringList{QString(), QStringLiteral("Simplified"), QStringLiteral("Animated")}
                                  << QList<bool>{true, true, true} << QString() << true;
    // The flag alone separates a passage marked by the user (rule 2) from a typed question (rule
    // 3). Its text holds HTML and Markdown signs on purpose: the heading must show them as they
    // are.
    Turn marked = R::turn(QStringLiteral("b"), TurnState::Done, QStringLiteral("<b>selected</b> *text*"));
    marked.marked = true;
    Turn typed = R::turn(QStringLiteral("c"), TurnState::Done, QStringLiteral("a typed question"));
    QTest::newRow("questions") << QList<Turn>{R::turn(QStringLiteral("a")), marked, typed} << int(CardSource::Kind::Typed)
                               << QList<int>{0, 2, 3}
                               << QStringList{QString(), QStringLiteral("<b>selected</b> *text*"), QStringLiteral("a typed question")}
                               << QList<bool>{true, true, true} << QString() << false;
    // What was written before the failure is still shown. The empty failure text means that
    // detail() checks no failure label for this row.
    QTest::newRow("failed, partly written") << QList<Turn>{R::turn(QStringLiteral("partial"), TurnState::Failed)}
                                            << int(CardSource::Kind::Phone) << QList<int>{0} << QStringList{QString()}
                                            << QList<bool>{true} << QString() << false;
    // Without any answer text there is no answer view, and the failure label takes its place.
    QTest::newRow("failed, nothing written") << QList<Turn>{R::turn(QString(), TurnState::Failed)}
                                             << int(CardSource::Kind::Clipboard) << QList<int>{0} << QStringList{QString()}
                                             << QList<bool>{false} << QStringLiteral("This answer failed.") << true;
    // A turn that has just begun has its heading but no answer view yet, and unlike a failed one
    // it is expected to show no failure text.
    Turn streaming = R::turn(QString(), TurnState::Streaming, QStringLiteral("more?"));
    QTest::newRow("streaming, nothing yet") << QList<Turn>{R::turn(QStringLiteral("a")), streaming}
                                            << int(CardSource::Kind::Selection) << QList<int>{0, 3}
                                            << QStringList{QString(), QStringLiteral("more?")} << QList<bool>{true, false}
                                            << QString() << true;
}

void TestLibraryView::detail()
{
    QFETCH(QList<Turn>, turns);
    QFETCH(int, kind);
    QFETCH(QList<int>, rules);
    QFETCH(QStringList, headings);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, failure);
    QFETCH(bool, highlighted);

    LibraryRig rig;
    // The snippet contains a tag, an ampersand and stars. If it were read as HTML or Markdown,
    // plainText() would no longer equal it.
    Card card = rig.card(QStringLiteral("A <i>selection</i> & **stars**"));
    card.turns = turns;
    card.source.kind = CardSource::Kind(CardSource::Kind::Value(kind));
    rig.setCards({card});
    rig.controller->show(card.id);
    // Read without waiting: show() has brought the view up to date by the time it returns.
    CardDetail *detail = rig.view()->detail();
    QVERIFY(detail);
    QCOMPARE(detail->selectionView()->plainText(), card.snippet);
    const QTextCharFormat format = detail->selectionView()->baseFormat();
    // Text taken from a selection, by hotkey or from the clipboard has a background like a
    // highlighter; typed text and text from the phone has none.
    QCOMPARE(format.background().style() != Qt::NoBrush, highlighted);
    const QList<CardDetail::TurnView> views = detail->turnViews();
    QCOMPARE(views.size(), turns.size());
    for (qsizetype i = 0; i < views.size(); ++i) {
        QCOMPARE(views.at(i).headingRule, rules.at(i));
        QCOMPARE(views.at(i).headingText, headings.at(i));
        QCOMPARE(views.at(i).answer != nullptr, answers.at(i));
        if (views.at(i).answer)
            QCOMPARE(views.at(i).answer->textScale(), CardDetail::answerScale);
    }
    if (!failure.isEmpty()) {
        QVERIFY(views.first().failure);
        QCOMPARE(views.first().failure->text(), failure);
        // Plain text keeps the label from guessing at a format, so an error message with angle
        // brackets would appear as written.
        QCOMPARE(views.first().failure->textFormat(), Qt::PlainText);
    }
    // Index 1 is right for both blocks: in the rows that contain rule 1 or rule 2, the second turn
    // is the first to have it. A new row has to keep to that.
    if (rules.contains(1))
        QCOMPARE(views.at(1).headingSymbol, QStringLiteral("lightbulb"));
    if (rules.contains(2)) {
        // A quoted passage sits in a text view of its own inside the heading, so it can be
        // selected and copied like the rest.
        auto *quoted = views.at(1).heading->findChild<RichTextView *>();
        QVERIFY(quoted);
        QCOMPARE(quoted->plainText(), headings.at(1));
        QVERIFY(quoted->options().selectable);
    }
}

void TestLibraryView::openFollowsSetting()
{
    LibraryRig rig;
    const Card card = rig.card(QStringLiteral("a"));
    rig.setCards({card});
    rig.controller->show(card.id);
    CardDetail *detail = rig.view()->detail();
    QVERIFY(detail->openButton()->isEnabled());
    QCOMPARE(detail->openButton()->toolTip(), QStringLiteral("A floating window you can keep beside your work"));
    detail->openButton()->click();
    QCOMPARE(rig.fixture.balloons.calls.count(QStringLiteral("openAsWindow")), 1);
    // Turning the setting off disables the button in the detail already on screen. Deleting stays
    // possible, as it has nothing to do with windows on this computer.
    rig.model->setShowOnMac(false);
    QTRY_VERIFY(!detail->openButton()->isEnabled());
    QVERIFY(detail->deleteButton()->isEnabled());
}

void TestLibraryView::deleteCancelAndConfirm()
{
    LibraryRig rig;
    const Card keep = rig.card(QStringLiteral("keep"));
    const Card gone = rig.card(QStringLiteral("gone"));
    rig.setCards({keep, gone});
    rig.controller->show(gone.id);
    CardDetail *detail = rig.view()->detail();
    detail->deleteButton()->click();
    QMessageBox *dialog = detail->deleteDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // Cancel is the default button, so pressing Return without reading does not delete anything.
    QCOMPARE(dialog->defaultButton(), dialog->button(QMessageBox::Cancel));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // After Escape deleteDialog() has to become null, not just hidden, as askToDelete() is called
    // again below on the same detail and a fresh dialog is expected.
    QTRY_VERIFY(!detail->deleteDialog());
    QCOMPARE(rig.model->store().cards().size(), 2);
    QCOMPARE(rig.state().selection(), std::optional<QUuid>(gone.id));

    // Confirmed: the selection is cleared before the card leaves the store.
    std::optional<QUuid> selectionWhenRemoved = gone.id;
    // Reads the selection at the moment the store reports the change. If the card went first,
    // listeners would for a moment see a selection that points to nothing.
    QObject::connect(&rig.model->store(), &CardStore::cardsChanged, &rig.model->store(),
                     [&] { selectionWhenRemoved = rig.state().selection(); });
    detail->askToDelete();
    dialog = detail->deleteDialog();
    QTRY_VERIFY(dialog->isVisible());
    // The button is found by its object name, which does not change with the wording or the
    // language of the dialog.
    dialog->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    QTRY_COMPARE(rig.model->store().cards().size(), 1);
    QVERIFY(!selectionWhenRemoved);
    QTRY_VERIFY(!rig.view()->detail());
    QCOMPARE(rig.view()->placeholderText()->text(), QStringLiteral("Choose an answer on the left"));
    // Deleting a card already gone does nothing.
    rig.model->deleteCards({gone.id});
    QCOMPARE(rig.model->store().cards().size(), 1);
}

void TestLibraryView::deleteDialogClosesWhenCardChanges()
{
    LibraryRig rig;
    const Card a = rig.card(QStringLiteral("a"));
    const Card b = rig.card(QStringLiteral("b"));
    rig.setCards({a, b});
    rig.controller->show(a.id);
    rig.view()->detail()->askToDelete();
    // A QPointer becomes null by itself when the dialog is destroyed. A plain pointer would dangle
    // there, and the wait below could not be written.
    QPointer<QMessageBox> dialog = rig.view()->detail()->deleteDialog();
    QTRY_VERIFY(dialog && dialog->isVisible());
    // The question was about card a. If it stayed open with b on screen, it would seem to be about
    // b, so it closes, and closing it counts as no: both cards remain.
    rig.state().setSelection(b.id);
    QTRY_VERIFY(!dialog);
    QCOMPARE(rig.model->store().cards().size(), 2);
}

void TestLibraryView::ownClipboardCopies()
{
    LibraryRig rig;
    const Card card = rig.card(QStringLiteral("copy me"));
    rig.setCards({card});
    rig.controller->show(card.id);
    RichTextView *selection = rig.view()->detail()->selectionView();
    selection->selectAll();
    // The key press is handled by the text view's own copy shortcut, so the text has to be
    // selected and the view focused first.
    selection->setFocus();
    const qint64 before = rig.fixture.pasteboard.changeCount();
    QTest::keyClick(selection, Qt::Key_C, Qt::ControlModifier);
    // The copy goes through the program's own pasteboard, here the one of the rig, not straight to
    // the system clipboard.
    QCOMPARE(rig.fixture.pasteboard.text(), std::optional<QString>(QStringLiteral("copy me")));
    QVERIFY(rig.fixture.pasteboard.changeCount() > before);
    // The copy watcher sees it as the program's own change.
    QVERIFY(rig.clipboard->isOwnChange(rig.fixture.pasteboard.changeCount()));
}

void TestLibraryView::streaming()
{
    LibraryRig rig;
    QList<Card> cards;
    // The times grow by a second per card, so the cards run from oldest to newest, and number 60
    // lands in the middle of the list with enough cards on both sides to scroll.
    for (int i = 0; i < 120; ++i)
        cards << rig.card(QStringLiteral("card %1").arg(i), QStringList{QStringLiteral("Optics")}, -120 + i);
    Card live = cards.at(60);
    live.turns.first().answer.clear();
    live.turns.first().state = TurnState::Streaming;
    cards[60] = live;
    rig.setCards(cards);
    rig.controller->show(live.id);
    LibraryView *view = rig.view();
    QListView *list = view->listView();
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    // Half way down, so that a jump to the top as well as one to the end would change the value
    // checked later.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const int scroll = list->verticalScrollBar()->value();
    const QModelIndex current = view->currentRow();
    QVERIFY(current.isValid());
    CardDetail *detail = view->detail();
    // No text yet means no answer view; the first piece of text creates it.
    QCOMPARE(detail->turnViews().first().answer, nullptr);

    int resets = 0;
    // A model reset makes the list lose its scroll position and current row, so streaming has to
    // get by with changes to single rows.
    QObject::connect(view->listModel(), &QAbstractItemModel::modelReset, view, [&] { ++resets; });
    const QUuid turnId = live.turns.first().id;
    rig.model->store().appendAnswerText(live.id, turnId, QStringLiteral("Light "));
    // The first piece has to be shown before the second is sent; only then do the checks below
    // tell whether the view is kept or built again.
    QTRY_VERIFY(detail->turnViews().first().answer);
    MarkdownView *answer = detail->turnViews().first().answer;
    rig.model->store().appendAnswerText(live.id, turnId, QStringLiteral("bends."));
    QTRY_COMPARE(answer->text(), QStringLiteral("Light bends."));
    // The pointers are compared, not the texts: a detail rebuilt for each piece would look the
    // same but lose the user's text selection and scroll position.
    QCOMPARE(view->detail(), detail);
    QCOMPARE(detail->turnViews().first().answer, answer);
    QCOMPARE(list->verticalScrollBar()->value(), scroll);
    QCOMPARE(view->currentRow().row(), current.row());
    QCOMPARE(resets, 0);
}

namespace {

// Grow adds text to the newer card, GrowTwo to the newer and the older one. Clear empties the
// older card's answer, Redate moves it to yesterday, and Refile gives the newer card another
// topic.
enum class Change { Grow, GrowTwo, Clear, Redate, Refile };

// Titles as "#TITLE", cards as "snippet=first answer".
QStringList rowContents(LibraryView *view)
{
    QStringList texts;
    for (const LibraryListModel::Row &row : view->listModel()->rows())
        texts << (row.isTitle() ? QStringLiteral("#") + row.title
                                : row.card.snippet + QLatin1Char('=') + row.card.turns.first().answer);
    return texts;
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace, and
// before the first use of Change as a column type.
Q_DECLARE_METATYPE(Change)

void TestLibraryView::oneCardChanges_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("rows");
    // The one row every dataChanged must cover; -1 when any may.
    QTest::addColumn<int>("onlyRow");

    const QString first = QStringLiteral("first=An answer about first");
    const QString second = QStringLiteral("second=An answer about second");
    const QString third = QStringLiteral("third=An answer about third");
    const QString today = QStringLiteral("#TODAY");
    const QString yesterday = QStringLiteral("#YESTERDAY");
    // The unfiltered rows are 0 TODAY, 1 second, 2 first, 3 YESTERDAY, 4 third. Text added to
    // "second" may therefore touch row 1 and no other.
    QTest::newRow("answer grows") << QString() << QString() << Change::Grow
                                  << QStringList{today, second + QStringLiteral(" more"), first, yesterday, third} << 1;
    // No answer contains "more" at first, so the list starts empty, and the added text has to
    // bring in both the card and its day title.
    QTest::newRow("answer grows into the search")
        << QStringLiteral("more") << QString() << Change::Grow
        << QStringList{today, second + QStringLiteral(" more")} << -1;
    // The card that grows is filtered out and stays out, so the rows are the same before and
    // after.
    QTest::newRow("answer grows outside the search")
        << QStringLiteral("first") << QString() << Change::Grow << QStringList{today, first} << -1;
    QTest::newRow("two answers grow")
        << QString() << QString() << Change::GrowTwo
        << QStringList{today, second + QStringLiteral(" more"), first + QStringLiteral(" more"), yesterday, third}
        << -1;
    // The search hits the answer and not the snippet "first" alone, so the emptied answer drops
    // the card, and its title has to go with it.
    QTest::newRow("answer cleared out of the search")
        << QStringLiteral("about first") << QString() << Change::Clear << QStringList() << -1;
    // The moved card is dated 60 seconds before "third" and is still expected above it: the rows
    // follow the store's order backwards, and the time decides only the day.
    QTest::newRow("card moved a day back")
        << QString() << QString() << Change::Redate << QStringList{today, second, yesterday, first, third} << -1;
    // The filter is on Optics. Once "second" is filed under Waves it leaves the list, and "first"
    // remains under the same title.
    QTest::newRow("card filed under another topic")
        << QString() << MemoryIndex::topicKey(QStringLiteral("Optics")) << Change::Refile
        << QStringList{today, first} << -1;
}

void TestLibraryView::oneCardChanges()
{
    QFETCH(QString, query);
    QFETCH(QString, topic);
    QFETCH(Change, change);
    QFETCH(QStringList, rows);
    QFETCH(int, onlyRow);

    LibraryRig rig;
    Card third = rig.card(QStringLiteral("third"), QStringList{QStringLiteral("Waves")}, -24 * 3600);
    Card older = rig.card(QStringLiteral("first"), QStringList{QStringLiteral("Optics")}, -60);
    Card newer = rig.card(QStringLiteral("second"), QStringList{QStringLiteral("Optics")}, 0);
    rig.setCards({third, older, newer});
    rig.controller->show(newer.id);
    LibraryView *view = rig.view();
    QTRY_VERIFY(!view->isStale());
    int before = view->refreshCount();
    rig.state().setQuery(query);
    rig.state().setTopic(topic.isEmpty() ? std::nullopt : std::optional<QString>(topic));
    // Rows without a search or topic change nothing in the state, so no refresh would follow and
    // waiting for one would time out.
    if (!query.isEmpty() || !topic.isEmpty())
        QTRY_VERIFY(view->refreshCount() > before);
    // Lets events still queued run, so that a late refresh from the setup is not taken for the one
    // caused by the change.
    QTest::qWait(0);
    before = view->refreshCount();

    // The recording starts after the list has settled, so it holds what the one change did and
    // nothing from the setup.
    QList<int> changedRows;
    bool moved = false;
    QObject::connect(view->listModel(), &QAbstractItemModel::dataChanged, view,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             changedRows << row;
                     });
    // Only a full reset sets this flag; rows that are inserted, removed or moved one by one do
    // not.
    QObject::connect(view->listModel(), &QAbstractItemModel::modelReset, view, [&] { moved = true; });
    const auto more = [&rig](const Card &card) {
        rig.model->store().appendAnswerText(card.id, card.turns.first().id, QStringLiteral(" more"));
    };
    switch (change) {
    case Change::Grow:
        more(newer);
        break;
    case Change::GrowTwo:
        // Both texts are added before the event loop runs again, so a single refresh has to cope
        // with two changed cards.
        more(newer);
        more(older);
        break;
    case Change::Clear:
        rig.model->store().setAnswer(older.id, older.turns.first().id, QString());
        break;
    case Change::Redate:
        // The cards are handed over in the same order as before, so the date is the one thing that
        // differs.
        older.createdAt = rig.now(-24 * 3600 - 60);
        rig.setCards({third, older, newer});
        break;
    case Change::Refile:
        newer.topics = QStringList{QStringLiteral("Waves")};
        rig.setCards({third, older, newer});
        break;
    }
    QTRY_VERIFY(view->refreshCount() > before);
    QCOMPARE(rowContents(view), rows);
    QVERIFY(!moved);
    if (onlyRow >= 0) {
        QVERIFY(!changedRows.isEmpty());
        // Rewriting more rows than needed would still give the right texts, so it shows up here
        // and not in the comparison above.
        for (const int row : std::as_const(changedRows))
            QCOMPARE(row, onlyRow);
    }
    // The selected card keeps its mark wherever it is listed.
    const int selectedRow = view->listModel()->rowOf(newer.id);
    for (int i = 0; i < view->listModel()->rows().size(); ++i)
        QCOMPARE(view->listModel()->rowAt(i).selected, i == selectedRow);
}

void TestLibraryView::coalescedAndHiddenRefresh()
{
    LibraryRig rig;
    const Card card = rig.card(QStringLiteral("a"));
    rig.setCards({card});
    rig.controller->show(card.id);
    LibraryView *view = rig.view();
    QTRY_VERIFY(!view->isStale());
    // Empties the event queue before the count is taken; one refresh left over from show would
    // break the exact count below.
    QTest::qWait(0);
    const int before = view->refreshCount();
    // All fifty pieces arrive without a return to the event loop, so the first one asks for a
    // refresh and the others find it already pending.
    for (int i = 0; i < 50; ++i)
        rig.model->store().appendAnswerText(card.id, card.turns.first().id, QStringLiteral("x"));
    QTRY_COMPARE(view->refreshCount(), before + 1);
    // Waiting ends as soon as the count fits. Another round of events then gives a surplus second
    // refresh the chance to show itself.
    QCoreApplication::processEvents();
    QCOMPARE(view->refreshCount(), before + 1);

    rig.controller->close();
    const int hidden = view->refreshCount();
    // While hidden the view just notes that it is out of date; a long answer streamed in the
    // background costs no redrawing.
    for (int i = 0; i < 10; ++i)
        rig.model->store().appendAnswerText(card.id, card.turns.first().id, QStringLiteral("y"));
    QCoreApplication::processEvents();
    QCOMPARE(view->refreshCount(), hidden);
    QVERIFY(view->isStale());
    rig.controller->show();
    // Checked without waiting, because show has to catch up before it returns; otherwise the old
    // content would be visible for a moment.
    QVERIFY(view->refreshCount() > hidden);
    QCOMPARE(view->detail()->card().turns.first().answer.right(3), QStringLiteral("yyy"));
}

void TestLibraryView::keyboard()
{
    LibraryRig rig;
    const Card a = rig.card(QStringLiteral("alpha"), QStringList{QStringLiteral("Optics")}, -2 * 24 * 3600);
    const Card b = rig.card(QStringLiteral("beta"), QStringList{QStringLiteral("Optics")}, -24 * 3600);
    const Card c = rig.card(QStringLiteral("gamma"), QStringList{QStringLiteral("Optics")}, 0);
    rig.setCards({a, b, c});
    rig.controller->show();
    QWidget *window = rig.window();
    window->activateWindow();
    // Shortcuts and focus work only in the active window, so the key presses below would be lost
    // without this.
    QVERIFY(QTest::qWaitForWindowActive(window));
    LibraryView *view = rig.view();

    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(view->searchField()->hasFocus());
    QTest::keyClicks(view->searchField(), QStringLiteral("zz"));
    QCOMPARE(rig.state().query(), QStringLiteral("zz"));
    // Escape in the search field empties it; the query is gone at once, while the three rows
    // return with the next refresh.
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    QCOMPARE(rig.state().query(), QString());
    QTRY_COMPARE(view->listModel()->cardRowCount(), 3);

    // Down leaves the search field for the list, so a result can be reached without the mouse or
    // Tab.
    QTest::keyClick(view->searchField(), Qt::Key_Down);
    QVERIFY(view->listView()->hasFocus());
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(c.id));
    // Down skips the day title between gamma and beta.
    QTest::keyClick(view->listView(), Qt::Key_Down);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(b.id));
    // The rows are title, gamma, title, beta, title, alpha. End, Home and the page keys, like the
    // arrows, have to land on a card and never on one of the titles between.
    QTest::keyClick(view->listView(), Qt::Key_End);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(a.id));
    QTest::keyClick(view->listView(), Qt::Key_Up);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(b.id));
    QTest::keyClick(view->listView(), Qt::Key_PageUp);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(c.id));
    QTest::keyClick(view->listView(), Qt::Key_PageDown);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(a.id));
    QTest::keyClick(view->listView(), Qt::Key_Home);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(c.id));
    QTRY_COMPARE(view->detail()->card().id, c.id);

    // The Delete key opens the same question as the button and does not delete by itself, so all
    // three cards are still there after Escape.
    QTest::keyClick(view->listView(), Qt::Key_Delete);
    QTRY_VERIFY(view->detail()->deleteDialog());
    QTest::keyClick(view->detail()->deleteDialog(), Qt::Key_Escape);
    QTRY_VERIFY(!view->detail()->deleteDialog());
    QCOMPARE(rig.model->store().cards().size(), 3);

    // The switch: arrows between segments.
    view->tabSwitch()->setFocus();
    QTest::keyClick(view->tabSwitch(), Qt::Key_Right);
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::Map));
    QTest::keyClick(view->tabSwitch(), Qt::Key_Left);
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));

    // Ctrl+W closes the window.
    // (The dialog took the activation with it.)
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(view->tabSwitch(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!window->isVisible());
}

void TestLibraryView::mapLitRule()
{
    LibraryRig rig;
    const Card a = rig.card(QStringLiteral("a"), QStringList{QStringLiteral("Optics"), QStringLiteral("Physics")});
    const Card b = rig.card(QStringLiteral("b"), QStringList{QStringLiteral("Physics")});
    rig.setCards({a, b});
    rig.controller->show();
    rig.state().setTab(LibraryState::Tab::Map);
    LibraryView *view = rig.view();
    QTRY_COMPARE(view->currentDetailPage(), view->graph());
    GraphView *graph = view->graph();
    QTRY_VERIFY(!graph->layoutShown().isEmpty());
    // A node's id is "t:" with the topic's key or "c:" with the card's id. The keys have lost
    // capital and plural s: Optics gives "optic", Physics gives "physic".
    const QString optics = QStringLiteral("t:optic");
    const QString physics = QStringLiteral("t:physic");
    const QString dotA = QStringLiteral("c:") + GraphLayout::cardIdText(a.id);
    const QString dotB = QStringLiteral("c:") + GraphLayout::cardIdText(b.id);

    QVERIFY(!graph->isLit(optics));
    // Physics is linked to both cards, so both light up. Optics hangs on card a as well but is two
    // steps away, and the light goes one step only.
    graph->enterNode(physics);
    QVERIFY(graph->isLit(physics));
    QVERIFY(graph->isLit(dotA));
    QVERIFY(graph->isLit(dotB));
    QVERIFY(!graph->isLit(optics));
    // The caption is for cards; a topic already carries its name on the map.
    QVERIFY(graph->caption().isEmpty());

    // Onto a dot, with the leave of the topic arriving after the enter.
    graph->enterNode(dotA);
    graph->leaveNode(physics);
    QCOMPARE(graph->hovered(), std::optional<QString>(dotA));
    QVERIFY(graph->isLit(optics));
    QVERIFY(graph->isLit(physics));
    QVERIFY(!graph->isLit(dotB));
    QCOMPARE(graph->caption(), QStringLiteral("a"));
    graph->leaveNode(dotA);
    QVERIFY(!graph->hovered());

    // The pointer: the topmost node under it.
    const GraphLayout::Node *topic = nullptr;
    for (const GraphLayout::Node &node : graph->layoutShown().nodes)
        if (node.id == optics)
            topic = &node;
    QVERIFY(topic);
    // The layout's coordinates are used directly as positions in the widget, with no scaling or
    // scrolling in between.
    QTest::mouseMove(graph, QPoint(int(topic->x), int(topic->y)));
    QTRY_COMPARE(graph->hovered(), std::optional<QString>(optics));

    // The keyboard: arrows move a focused node that lights like the pointer; Return opens it.
    graph->setFocus();
    // No node has the focus at first, so Right starts at node 0; Left from there wraps round to
    // the last one.
    QTest::keyClick(graph, Qt::Key_Right);
    QCOMPARE(graph->focusedNode(), std::optional<qsizetype>(0));
    QCOMPARE(graph->hovered(), std::optional<QString>(graph->layoutShown().nodes.at(0).id));
    QTest::keyClick(graph, Qt::Key_Left);
    QCOMPARE(graph->focusedNode(), std::optional<qsizetype>(graph->layoutShown().nodes.size() - 1));
    QTest::keyClick(graph, Qt::Key_Return);
    QVERIFY(rig.state().selection() == a.id || rig.state().selection() == b.id);
    // Return acts like a click: it leaves the map for the List tab.
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));
}

void TestLibraryView::mapTooltipsAndCallbacks()
{
    LibraryRig rig;
    QList<Card> cards;
    for (int i = 0; i < 12; ++i)
        cards << rig.card(QStringLiteral("leaf %1").arg(i), QStringList{QStringLiteral("Photosynthesis")});
    Card longCard = rig.card(QString(40000, u'w'), QStringList{QStringLiteral("Optics")});
    cards << longCard;
    rig.setCards(cards);
    rig.controller->show();
    rig.state().setTab(LibraryState::Tab::Map);
    GraphView *graph = rig.view()->graph();
    QTRY_VERIFY(!graph->layoutShown().isEmpty());
    const GraphLayout::Node *topic = nullptr;
    const GraphLayout::Node *dot = nullptr;
    for (const GraphLayout::Node &node : graph->layoutShown().nodes) {
        if (node.id == QStringLiteral("t:") + MemoryIndex::topicKey(QStringLiteral("Photosynthesis")))
            topic = &node;
        if (node.cardID == longCard.id)
            dot = &node;
    }
    QVERIFY(topic && dot);
    // The count is that of the twelve leaf cards, and the name is shown as written on the cards,
    // not as the key.
    QCOMPARE(graph->tooltipFor(*topic), QStringLiteral("Answers about Photosynthesis: 12. Click to list them."));
    // The tooltip is cut to 300 characters plus the ellipsis; all 40000 would cover the screen.
    QCOMPARE(graph->tooltipFor(*dot), QString(300, u'w') + QStringLiteral("…"));

    // Copies, because the pointers lead into the layout now shown, and the clicks change the state
    // and may cause a new layout.
    const GraphLayout::Node topicCopy = *topic;
    const GraphLayout::Node dotCopy = *dot;
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(int(topicCopy.x), int(topicCopy.y)));
    QCOMPARE(rig.state().topic(), std::optional<QString>(MemoryIndex::topicKey(QStringLiteral("Photosynthesis"))));
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));
    rig.state().setTab(LibraryState::Tab::Map);
    // The first click left the map, so the page has to be back before the second click can reach
    // the graph. It uses the position from before, as size and cards are unchanged.
    QTRY_COMPARE(rig.view()->currentDetailPage(), rig.view()->graph());
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(int(dotCopy.x), int(dotCopy.y)));
    QCOMPARE(rig.state().selection(), std::optional<QUuid>(longCard.id));
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));
    // The long selection: two lines in its row, whole in the detail.
    QTRY_VERIFY(rig.view()->detail());
    QCOMPARE(rig.view()->detail()->selectionView()->plainText().size(), 40000);
}

void TestLibraryView::mapRelayouts()
{
    LibraryRig rig;
    rig.setCards({rig.card(QStringLiteral("a"))});
    rig.controller->show();
    GraphView *graph = rig.view()->graph();
    QCOMPARE(graph->relayoutCount(), 0);  // not laid out while hidden
    rig.state().setTab(LibraryState::Tab::Map);
    QTRY_COMPARE(graph->relayoutCount(), 1);
    // The layout fills the space it is given, so a new width needs new positions.
    rig.window()->resize(rig.window()->width() + 40, rig.window()->height());
    QTRY_COMPARE(graph->relayoutCount(), 2);
    // A streamed piece does not lay out again; a memory rebuild does.
    const Card card = rig.model->store().cards().first();
    rig.model->store().appendAnswerText(card.id, card.turns.first().id, QStringLiteral("more"));
    // Nothing is expected to happen here, so there is no condition to wait for; the short pause
    // gives an unwanted layout time to show up in the count.
    QTest::qWait(20);
    QCOMPARE(graph->relayoutCount(), 2);
    // The map is drawn from the topics in the memory, not from the answer texts, so a rebuild is
    // what can change its nodes and links.
    rig.model->memory().rebuild(rig.model->store().cards());
    QTRY_COMPARE(graph->relayoutCount(), 3);
    // An area too small gives the empty state.
    QVERIFY(!graph->layoutShown().isEmpty());
}

void TestLibraryView::darkRepaint()
{
    LibraryRig rig;
    rig.setCards({rig.card(QStringLiteral("a"))});
    rig.controller->show();
    LibraryView *view = rig.view();
    auto sample = [&] {
        const QImage image = view->grab().toImage();
        // Three pixels in from the pane's lower right corner: with one card in the list nothing
        // but the pane's background is there.
        const QPoint inPane = view->listPane()->mapTo(view, QPoint(view->listPane()->width() - 3,
                                                                   view->listPane()->height() - 3));
        // The grabbed image is in device pixels, so the point is scaled by the ratio: at 2, the
        // point (100, 200) is read at (200, 400).
        return image.pixelColor(inPane * image.devicePixelRatio());
    };
    QCOMPARE(sample().rgb(), Palette::surface().light.rgb());
    Appearance::shared().force(true);
    // The forced change reaches the widgets without a new window or new cards, so this checks that
    // the pane listens to the appearance.
    QTRY_COMPARE(sample().rgb(), Palette::surface().dark.rgb());
    // Also puts the shared setting back to light for the tests that follow.
    Appearance::shared().force(false);
    QTRY_COMPARE(sample().rgb(), Palette::surface().light.rgb());
}

void TestLibraryView::rightToLeft()
{
    {
        // The inner block ends this rig, with its window and its language, before the second one
        // is built.
        LibraryRig rig({QStringLiteral("ar")});
        rig.setCards({rig.card(QStringLiteral("a"))});
        rig.controller->show();
        QCOMPARE(rig.window()->layoutDirection(), Qt::RightToLeft);
        // In a mirrored window the list stands on the right, so its left edge lies past the
        // middle.
        QTRY_VERIFY(rig.view()->listPane()->geometry().left() > rig.view()->width() / 2);
    }
    LibraryRig rig;
    const Card arabic = rig.card(QStringLiteral("مرحبا بالعالم"));
    rig.setCards({arabic});
    rig.controller->show(arabic.id);
    QCOMPARE(rig.window()->layoutDirection(), Qt::LeftToRight);
    QVERIFY(rig.view()->listPane()->geometry().left() < rig.view()->width() / 2);
    // The direction of the text comes from its own letters and not from the window, so an Arabic
    // selection reads from the right in an English window.
    QCOMPARE(rig.view()->detail()->selectionView()->layoutDirection(), Qt::RightToLeft);
    // The map is never mirrored.
    QCOMPARE(rig.view()->graph()->layoutDirection(), Qt::LeftToRight);
}

void TestLibraryView::symbolsResolve()
{
    for (const QString &name : {QStringLiteral("magnifyingglass"), QStringLiteral("highlighter"),
                                QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("sparkles"),
                                QStringLiteral("xmark")})
        QVERIFY2(Symbols::resolves(name), qPrintable(name));
    // Goes through the modes themselves, so a mode added later with a symbol that cannot be drawn
    // is caught without a change here.
    for (const BrindMode &mode : BrindMode::allCases())
        QVERIFY2(Symbols::resolves(mode.symbol()), qPrintable(mode.symbol()));
}

void TestLibraryView::dayTitlesFollowTheClock()
{
    LibraryRig rig;
    rig.setCards({rig.card(QStringLiteral("a"))});
    rig.controller->show();
    QTRY_COMPARE(rowTexts(rig.view()).first(), QStringLiteral("#TODAY"));
    rig.controller->close();
    // A full day passes while the window is closed and no card changes. The store gives no reason
    // for a refresh, so the title can become YESTERDAY only if show looks at the clock again.
    rig.fixture.clock.advanceSeconds(24 * 3600);
    rig.controller->show();
    QTRY_COMPARE(rowTexts(rig.view()).first(), QStringLiteral("#YESTERDAY"));
}

QTEST_MAIN(TestLibraryView)
#include "tst_libraryview.moc"
