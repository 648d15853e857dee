// The history window from the keyboard alone: the keyboard keeps its place when a
// topic chip turns the filter on and off, when a card is opened from the map, while
// older answers are filed, and after a deletion, where Return opens the row that
// shows the focus ring.
#include "../history/LibraryRig.h"

#include "../app/RecordingEngine.h"

#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/ConnectionRow.h"
#include "balloon/ui/Spinner.h"
#include "balloon/ui/TopicChip.h"
#include "library/CardDetail.h"
#include "library/GraphView.h"
#include "library/LibraryListModel.h"
#include "library/SegmentedSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <functional>

namespace {

QString describe(QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (auto *chip = qobject_cast<TopicChip *>(widget))
        text += QStringLiteral(" \"%1\"").arg(chip->name());
    else if (!widget->objectName().isEmpty())
        text += QStringLiteral(" #") + widget->objectName();
    const QRect place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return text + QStringLiteral(" at %1,%2 %3x%4%5")
                      .arg(place.x())
                      .arg(place.y())
                      .arg(place.width())
                      .arg(place.height())
                      .arg(widget->isVisible() ? QString() : QStringLiteral(" (hidden)"));
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// A key pressed where the keyboard is, as a person presses it.
void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    QTest::keyClick(target ? target : window, Qt::Key(key), modifiers);
}

// Presses Tab until `arrived` holds for the focused control; the stops made on the way when it never does.
bool tabUntil(QWidget *window, const std::function<bool(QWidget *)> &arrived, QString &stops)
{
    for (int i = 0; i < 40; ++i) {
        if (arrived(focused()))
            return true;
        stops += describe(focused()) + QStringLiteral(" | ");
        press(window, Qt::Key_Tab);
    }
    return arrived(focused());
}

bool showActive(LibraryRig &rig)
{
    rig.controller->show();
    rig.window()->activateWindow();
    return QTest::qWaitForWindowActive(rig.window());
}

} // namespace

class TestHistoryKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void chipKeepsTheFocus();
    void mapChoiceFocusesItsPlace_data();
    void mapChoiceFocusesItsPlace();
    void fileThemGetsTheFocusBack();
    void returnAfterDeletionOpensTheRingedRow_data();
    void returnAfterDeletionOpensTheRingedRow();
    void connectedAnswerTakesTheFocusToItsPane_data();
    void connectedAnswerTakesTheFocusToItsPane();
    void focusedControlIsScrolledIntoView_data();
    void focusedControlIsScrolledIntoView();
};

void TestHistoryKeyboard::initTestCase()
{
    Appearance::shared().force(false);
}

// Space twice on a chip: the filter goes on, then off, and the keyboard stays on
// the topic's chip all along; the next Tab goes on to the next chip.
void TestHistoryKeyboard::chipKeepsTheFocus()
{
    LibraryRig rig;
    const QString chlorophyll = QStringLiteral("Chlorophyll");
    rig.setCards({rig.card(QStringLiteral("Leaves are green"), QStringList{chlorophyll}, -300),
                  rig.card(QStringLiteral("Light bends in water"), QStringList{QStringLiteral("Optics")}, -200),
                  rig.card(QStringLiteral("Plants eat light"), QStringList{chlorophyll}, -100),
                  rig.card(QStringLiteral("Cells divide"), QStringList{QStringLiteral("Biology")})});
    QVERIFY(showActive(rig));
    QWidget *window = rig.window();
    LibraryView *view = rig.view();
    QTRY_COMPARE(chipNames(view),
                 (QStringList{chlorophyll, QStringLiteral("Biology"), QStringLiteral("Optics")}));

    press(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(view->searchField()));
    const auto onChlorophyll = [&chlorophyll](QWidget *widget) {
        auto *chip = qobject_cast<TopicChip *>(widget);
        return chip && chip->name() == chlorophyll;
    };
    QString stops;
    QVERIFY2(tabUntil(window, onChlorophyll, stops), qPrintable(QStringLiteral("Tab went: ") + stops));

    const QString key = MemoryIndex::topicKey(chlorophyll);
    press(window, Qt::Key_Space);
    QCOMPARE(rig.state().topic(), std::optional<QString>(key));
    QTRY_COMPARE(chipNames(view),
                 (QStringList{chlorophyll + QLatin1Char('*'), QStringLiteral("Biology"), QStringLiteral("Optics")}));
    QTRY_COMPARE(view->listModel()->cardRowCount(), 2);
    QVERIFY2(onChlorophyll(focused()), qPrintable(QStringLiteral("filter on: focus on ") + describe(focused())));

    press(window, Qt::Key_Space);
    QVERIFY(!rig.state().topic());
    QTRY_COMPARE(chipNames(view), (QStringList{chlorophyll, QStringLiteral("Biology"), QStringLiteral("Optics")}));
    QTRY_COMPARE(view->listModel()->cardRowCount(), 4);
    QVERIFY2(onChlorophyll(focused()), qPrintable(QStringLiteral("filter off: focus on ") + describe(focused())));
    QCOMPARE(focused(), static_cast<QWidget *>(chipNamed(view, chlorophyll)));

    press(window, Qt::Key_Tab);
    QVERIFY2(focused() == chipNamed(view, QStringLiteral("Biology")),
             qPrintable(QStringLiteral("the next Tab went to ") + describe(focused())));
}

void TestHistoryKeyboard::mapChoiceFocusesItsPlace_data()
{
    QTest::addColumn<bool>("card");
    QTest::newRow("a card") << true;
    QTest::newRow("a topic") << false;
}

// On the map, Right walks to a card's or a topic's node and Return opens it: the
// List tab shows the card, and the keyboard is on its row, which shows whole; or
// the list is filtered by the topic, and the keyboard is on the topic's chip.
void TestHistoryKeyboard::mapChoiceFocusesItsPlace()
{
    QFETCH(bool, card);
    LibraryRig rig;
    // Enough newer cards without a topic that the map's cards sit far down the list.
    QList<Card> cards;
    for (int i = 0; i < 5; ++i)
        cards << rig.card(QStringLiteral("Chlorophyll note %1").arg(i), QStringList{QStringLiteral("Chlorophyll")},
                          -3600 - i);
    for (int i = 0; i < 30; ++i)
        cards << rig.card(QStringLiteral("Loose note %1").arg(i), QStringList{}, -i);
    rig.setCards(cards);
    QVERIFY(showActive(rig));
    QWidget *window = rig.window();
    LibraryView *view = rig.view();

    press(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(view->searchField()));
    press(window, Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget *>(view->tabSwitch()));
    press(window, Qt::Key_Right);
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::Map));
    GraphView *graph = view->graph();
    QTRY_COMPARE(view->currentDetailPage(), static_cast<QWidget *>(graph));
    QTRY_VERIFY(!graph->layoutShown().isEmpty());
    QString stops;
    QVERIFY2(tabUntil(window, [graph](QWidget *widget) { return widget == graph; }, stops),
             qPrintable(QStringLiteral("Tab went: ") + stops));

    // Right goes on from node to node until one of the kind wanted.
    std::optional<QUuid> cardId;
    std::optional<QString> topic;
    for (qsizetype i = 0; i <= graph->layoutShown().nodes.size() && !cardId && !topic; ++i) {
        press(window, Qt::Key_Right);
        QVERIFY(graph->focusedNode());
        const GraphLayout::Node &node = graph->layoutShown().nodes.at(*graph->focusedNode());
        if (card)
            cardId = node.cardID;
        else
            topic = node.topicKey;
    }
    QVERIFY(cardId || topic);
    press(window, Qt::Key_Return);
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));

    if (topic) {
        QCOMPARE(rig.state().topic(), topic);
        QTRY_COMPARE(view->listModel()->cardRowCount(), 5);
        TopicChip *chip = chipNamed(view, QStringLiteral("Chlorophyll"));
        QVERIFY(chip && chip->isActive());
        QTRY_VERIFY2(focused() == chip, qPrintable(QStringLiteral("focus on ") + describe(focused())));
        return;
    }
    QCOMPARE(rig.state().selection(), cardId);
    QTRY_VERIFY(view->detail() && view->detail()->card().id == *cardId);
    QListView *list = view->listView();
    QTRY_VERIFY2(focused() == list, qPrintable(QStringLiteral("focus on ") + describe(focused())));
    const int row = view->listModel()->rowOf(*cardId);
    QVERIFY(row >= 0);
    QCOMPARE(list->currentIndex().row(), row);
    const QRect shown = list->visualRect(list->currentIndex());
    QVERIFY2(list->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("the row at y %1 to %2, the list shows 0 to %3")
                            .arg(shown.top())
                            .arg(shown.bottom())
                            .arg(list->viewport()->height() - 1)));
}

// "File them" hides while filing runs; the keyboard waits for it instead of going
// on to the list, and is on the button again when filing stops.
void TestHistoryKeyboard::fileThemGetsTheFocusBack()
{
    LibraryRig rig;
    RecordingEngine engine;
    rig.fixture.engines.make = [&engine] { return std::make_unique<RecordingEngine>(engine.shared); };
    rig.model->setEngineKind(AppSettings::EngineKind::ApiKey);
    rig.model->setAPIKey(QStringLiteral("sk-ant-test-key"));
    QList<Card> cards;
    for (int i = 0; i < 3; ++i)
        cards << rig.card(QStringLiteral("unfiled %1").arg(i), std::nullopt, -i);
    rig.setCards(cards);
    QVERIFY(showActive(rig));
    QWidget *window = rig.window();
    LibraryView *view = rig.view();
    QTRY_VERIFY(view->fileButton()->isVisible());

    press(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(view->searchField()));
    QString stops;
    QVERIFY2(tabUntil(window, [view](QWidget *widget) { return widget == view->fileButton(); }, stops),
             qPrintable(QStringLiteral("Tab went: ") + stops));
    press(window, Qt::Key_Space);
    QVERIFY(rig.model->filingOlder());
    QTRY_COMPARE(engine.shared->requests.size(), 1);
    QTRY_VERIFY(view->bannerSpinner()->isVisible());
    QVERIFY2(!focused(), qPrintable(QStringLiteral("while filing: focus on ") + describe(focused())));

    engine.last()->error(QStringLiteral("The service is overloaded."));
    QTRY_VERIFY(!rig.model->filingOlder());
    QTRY_VERIFY(view->fileButton()->isVisible());
    QVERIFY2(focused() == view->fileButton(), qPrintable(QStringLiteral("focus on ") + describe(focused())));
}

void TestHistoryKeyboard::returnAfterDeletionOpensTheRingedRow_data()
{
    // The list: today c1 c2 c3, yesterday d1, the day before e1. The row deleted (as
    // the card rows count from the top) and the card that shows the ring afterwards:
    // the one that takes its place, past a day's title; the one before it at the end.
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("ringed");
    QTest::addColumn<bool>("fromPane");
    QTest::newRow("first of its day") << 0 << QStringLiteral("c2") << false;
    QTest::newRow("in the middle of its day") << 1 << QStringLiteral("c3") << false;
    QTest::newRow("alone in its day") << 3 << QStringLiteral("e1") << false;
    QTest::newRow("last row") << 4 << QStringLiteral("d1") << false;
    // With a click on the pane's own Delete button, which has the focus as the pane
    // goes: the keyboard comes back to the list.
    QTest::newRow("in the middle of its day, from the card's pane") << 1 << QStringLiteral("c3") << true;
}

// A card deleted with the Delete key in the list, or the Delete button of its pane:
// no card is selected then, the keyboard is on the list, and Return opens the row
// that shows the focus ring.
void TestHistoryKeyboard::returnAfterDeletionOpensTheRingedRow()
{
    QFETCH(int, deleted);
    QFETCH(QString, ringed);
    QFETCH(bool, fromPane);
    LibraryRig rig;
    const qint64 day = 24 * 3600;
    const QList<Card> cards{rig.card(QStringLiteral("e1"), QStringList{QStringLiteral("Optics")}, -2 * day),
                            rig.card(QStringLiteral("d1"), QStringList{QStringLiteral("Optics")}, -day),
                            rig.card(QStringLiteral("c3"), QStringList{QStringLiteral("Optics")}, -20),
                            rig.card(QStringLiteral("c2"), QStringList{QStringLiteral("Optics")}, -10),
                            rig.card(QStringLiteral("c1"), QStringList{QStringLiteral("Optics")}, 0)};
    rig.setCards(cards);
    QVERIFY(showActive(rig));
    QWidget *window = rig.window();
    LibraryView *view = rig.view();
    QListView *list = view->listView();

    press(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(view->searchField()));
    press(window, Qt::Key_Down);
    QCOMPARE(focused(), static_cast<QWidget *>(list));
    for (int i = 0; i < deleted; ++i)
        press(window, Qt::Key_Down);
    const Card gone = cards.at(cards.size() - 1 - deleted);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(gone.id));
    QTRY_VERIFY(view->detail() && view->detail()->card().id == gone.id);

    if (fromPane) {
        // Clicked: the button takes the focus with it.
        QTest::mouseClick(view->detail()->deleteButton(), Qt::LeftButton);
    } else {
        press(window, Qt::Key_Delete);
    }
    QPointer<QMessageBox> dialog = view->detail()->deleteDialog();
    QVERIFY(dialog);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(dialog.data()));
    QString stops;
    QVERIFY2(tabUntil(dialog, [](QWidget *widget) { return widget && widget->objectName() == QLatin1String("confirmDelete"); },
                      stops),
             qPrintable(QStringLiteral("Tab went: ") + stops));
    press(dialog, Qt::Key_Space);
    QTRY_COMPARE(rig.model->store().cards().size(), cards.size() - 1);
    QTRY_VERIFY(!dialog);
    // Offscreen, the closed question leaves no window active, as a window manager would.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(!view->detail());

    // Nothing is selected, and the placeholder shows.
    QVERIFY(!rig.state().selection());
    QCOMPARE(view->currentDetailPage(), view->placeholderText()->parentWidget());
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    // The ring: the list's current row while the list has the focus; drawn on card rows only.
    QVERIFY2(focused() == list, qPrintable(QStringLiteral("focus on ") + describe(focused())));
    const QModelIndex current = list->currentIndex();
    QVERIFY(current.isValid());
    const LibraryListModel::Row row = view->listModel()->rowAt(current.row());
    QVERIFY2(!row.isTitle() && row.card.snippet == ringed,
             qPrintable(QStringLiteral("the current row is %1, wanted the card %2")
                            .arg(row.isTitle() ? QStringLiteral("the title ") + row.title : row.card.snippet, ringed)));

    press(window, Qt::Key_Return);
    QTRY_COMPARE(rig.state().selection(), std::optional<QUuid>(row.card.id));
    QTRY_VERIFY(view->detail() && view->detail()->card().id == row.card.id);
    QCOMPARE(focused(), static_cast<QWidget *>(list));
    QCOMPARE(list->currentIndex().row(), current.row());
    QVERIFY(view->listModel()->rowAt(current.row()).selected);
    QVERIFY(list->selectionModel()->isSelected(list->currentIndex()));
}

void TestHistoryKeyboard::connectedAnswerTakesTheFocusToItsPane_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("openInWindow");
    QTest::addColumn<QString>("first");
    QTest::newRow("Space") << int(Qt::Key_Space) << true << QStringLiteral("Open in a window");
    QTest::newRow("Return") << int(Qt::Key_Return) << true << QStringLiteral("Open in a window");
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true << QStringLiteral("Open in a window");
    // "Open in a window" is off with its setting: the next control takes the keyboard.
    QTest::newRow("Space, no floating windows") << int(Qt::Key_Space) << false << QStringLiteral("Delete");
}

// A connected answer opened from a card's pane, by Space or Return on its row: the
// new card's pane takes the place of the old one, and the keyboard goes to its
// first control.
void TestHistoryKeyboard::connectedAnswerTakesTheFocusToItsPane()
{
    QFETCH(int, key);
    QFETCH(bool, openInWindow);
    QFETCH(QString, first);
    LibraryRig rig;
    const Card older = rig.card(QStringLiteral("Light bends in water"), QStringList{QStringLiteral("Optics")}, -60);
    const Card newer = rig.card(QStringLiteral("Lenses focus light"), QStringList{QStringLiteral("Optics")});
    rig.setCards({older, newer});
    rig.controller->show(newer.id);
    rig.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window()));
    LibraryView *view = rig.view();
    QTRY_VERIFY(view->detail() && view->detail()->card().id == newer.id);
    // Floating windows off (once the window is open: the setting also keeps it shut).
    rig.model->setShowOnMac(openInWindow);
    QPointer<CardDetail> firstPane = view->detail();
    QTRY_VERIFY(!firstPane->connectedSection()->rows().isEmpty());
    ConnectionRow *row = firstPane->connectedSection()->rows().first();
    row->setFocus(Qt::TabFocusReason);
    QCOMPARE(focused(), static_cast<QWidget *>(row));
    press(rig.window(), key);
    QCOMPARE(rig.state().selection(), std::optional<QUuid>(older.id));
    QTRY_VERIFY(view->detail() && view->detail()->card().id == older.id);
    QPushButton *expected = openInWindow ? view->detail()->openButton() : view->detail()->deleteButton();
    QCOMPARE(expected->text(), first);
    QTRY_VERIFY2(focused() == expected, qPrintable(QStringLiteral("focus on ") + describe(focused())));
}

void TestHistoryKeyboard::focusedControlIsScrolledIntoView_data()
{
    QTest::addColumn<bool>("backwards");
    // From the last connected answer on, round the window to "Open in a window".
    QTest::newRow("Tab on from the last connected answer") << false;
    // From the list's first control back round the window into the pane's end.
    QTest::newRow("Shift+Tab from the search field") << true;
}

// A card with many connected answers, longer than the pane. Whichever way the
// keyboard goes in or out of it, the control that takes the focus in the pane is
// scrolled into view.
void TestHistoryKeyboard::focusedControlIsScrolledIntoView()
{
    QFETCH(bool, backwards);
    LibraryRig rig;
    QList<Card> cards;
    for (int i = 0; i < 11; ++i)
        cards << rig.card(QStringLiteral("Light note %1").arg(i), QStringList{QStringLiteral("Optics")}, -60 * i);
    rig.setCards(cards);
    rig.controller->show(cards.first().id);
    rig.window()->resize(900, 420);
    rig.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window()));
    QWidget *window = rig.window();
    LibraryView *view = rig.view();
    QTRY_VERIFY(view->detail() && view->detail()->card().id == cards.first().id);
    CardDetail *detail = view->detail();
    QTRY_VERIFY(detail->connectedSection()->rows().size() >= 3);
    QTRY_VERIFY(detail->verticalScrollBar()->maximum() > 0);

    // Whether a control shows whole in the pane's viewport.
    const auto shown = [detail](QWidget *widget) {
        const QRect box(widget->mapTo(detail->viewport(), QPoint(0, 0)), widget->size());
        return detail->viewport()->rect().contains(box);
    };
    const auto where = [detail](QWidget *widget) {
        return describe(widget) + QStringLiteral(", the pane scrolled to %1 of %2")
                                      .arg(detail->verticalScrollBar()->value())
                                      .arg(detail->verticalScrollBar()->maximum());
    };

    if (backwards) {
        press(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(focused(), static_cast<QWidget *>(view->searchField()));
        press(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *now = focused();
        QVERIFY2(now && detail->isAncestorOf(now), qPrintable(QStringLiteral("Shift+Tab went to ") + describe(now)));
        QVERIFY2(shown(now), qPrintable(where(now)));
        return;
    }

    ConnectionRow *last = detail->connectedSection()->rows().last();
    QString stops;
    QVERIFY2(tabUntil(window, [last](QWidget *widget) { return widget == last; }, stops),
             qPrintable(QStringLiteral("Tab went: ") + stops));
    QVERIFY2(shown(last), qPrintable(where(last)));
    QVERIFY(detail->verticalScrollBar()->value() > 0);
    // On round the window until the focus is in the pane again.
    for (int i = 0; i < 40; ++i) {
        press(window, Qt::Key_Tab);
        QWidget *now = focused();
        QVERIFY(now);
        if (detail->isAncestorOf(now)) {
            QVERIFY2(shown(now), qPrintable(where(now)));
            return;
        }
    }
    QFAIL("Tab never came back into the pane");
}

QTEST_MAIN(TestHistoryKeyboard)
#include "tst_historykeyboard.moc"
