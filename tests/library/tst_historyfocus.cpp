// Every Tab stop of the history window shows the focus: Tab goes once round the
// window (the list filtered by a topic, a card, the map), and each stop, a node of
// the map included, looks different while it has the focus from how it looks once
// Tab has left it.
#include "../history/LibraryRig.h"

#include "library/CardDetail.h"
#include "library/GraphView.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <optional>

namespace {

enum class Page { List, Card, Map, EmptyMap };

// Where the keyboard is: a control, and on the map, one of its nodes.
struct Stop
{
    QPointer<QWidget> widget;
    std::optional<qsizetype> node;

    friend bool operator==(const Stop &a, const Stop &b) { return a.widget == b.widget && a.node == b.node; }
};

Stop currentStop()
{
    Stop stop{QApplication::focusWidget(), std::nullopt};
    if (auto *graph = qobject_cast<GraphView *>(stop.widget.data()))
        stop.node = graph->focusedNode();
    return stop;
}

QString describe(const Stop &stop)
{
    if (!stop.widget)
        return QStringLiteral("nothing");
    QWidget *widget = stop.widget;
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->accessibleName());
    else if (!widget->objectName().isEmpty())
        text += QStringLiteral(" #") + widget->objectName();
    if (auto *graph = qobject_cast<GraphView *>(widget); graph && stop.node && *stop.node < graph->layoutShown().nodes.size())
        text += QStringLiteral(" node \"%1\"").arg(graph->layoutShown().nodes.at(*stop.node).label);
    else if (graph)
        text += QStringLiteral(" (no node)");
    return text + QStringLiteral(" %1x%2").arg(widget->width()).arg(widget->height());
}

// What the stop looks like: the control, or the node with room for its ring.
QImage picture(const Stop &stop)
{
    if (!stop.widget)
        return {};
    if (auto *graph = qobject_cast<GraphView *>(stop.widget.data()); graph && stop.node) {
        if (*stop.node >= graph->layoutShown().nodes.size())
            return {};
        const QRect box = graph->nodeRect(graph->layoutShown().nodes.at(*stop.node)).toAlignedRect();
        return graph->grab(box.adjusted(-5, -5, 5, 5)).toImage();
    }
    return stop.widget->grab().toImage();
}

void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window, Qt::Key(key), modifiers);
}

} // namespace

Q_DECLARE_METATYPE(Page)

class TestHistoryFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyStopShowsTheFocus_data();
    void everyStopShowsTheFocus();
};

void TestHistoryFocus::initTestCase()
{
    Appearance::shared().force(false);
    // A steady text cursor: a field's picture does not depend on the blink.
    QApplication::setCursorFlashTime(0);
}

void TestHistoryFocus::everyStopShowsTheFocus_data()
{
    QTest::addColumn<Page>("page");
    QTest::newRow("list") << Page::List;
    QTest::newRow("card") << Page::Card;
    QTest::newRow("map") << Page::Map;
    // No answer filed under a topic yet: the map has no node to walk.
    QTest::newRow("map with no node") << Page::EmptyMap;
}

void TestHistoryFocus::everyStopShowsTheFocus()
{
    QFETCH(Page, page);
    LibraryRig rig;
    const QStringList topics{QStringLiteral("Optics"), QStringLiteral("Light")};
    Card withCode = rig.card(QStringLiteral("Total internal reflection"), topics);
    withCode.turns.first().answer =
        QStringLiteral("Light stays inside.\n\n```python\nangle = asin(n2 / n1)\n```");
    if (page == Page::EmptyMap)
        rig.setCards({rig.card(QStringLiteral("Refraction"), QStringList{})});
    else
        rig.setCards({rig.card(QStringLiteral("Refraction"), topics, -7200),
                      rig.card(QStringLiteral("Snell's law"), topics, -3600), withCode});
    if (page == Page::Card)
        rig.controller->show(withCode.id);
    else
        rig.controller->show();
    if (page == Page::List)
        rig.state().setTopic(MemoryIndex::topicKey(QStringLiteral("Light")));
    if (page == Page::Map || page == Page::EmptyMap)
        rig.state().setTab(LibraryState::Tab::Map);
    QWidget *window = rig.window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    LibraryView *view = rig.view();
    if (page == Page::Map)
        QTRY_VERIFY(!view->graph()->layoutShown().isEmpty());
    if (page == Page::EmptyMap)
        QTRY_VERIFY(view->graph()->isVisible() && view->graph()->relayoutCount() > 0);
    if (page == Page::Card)
        QTRY_VERIFY(view->detail() && view->detail()->isVisible());

    press(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->searchField()));
    const Stop first = currentStop();
    Stop here = first;
    QImage focusedLook = picture(here);
    // The map holding the focus on no node: how it looks is judged once the focus
    // has left the map, not when it moves on to one of its nodes.
    std::optional<std::pair<Stop, QImage>> mapOnNoNode;
    QStringList faults;
    QStringList route;
    const auto judge = [&faults](const Stop &stop, const QImage &focused) {
        const QImage unfocused = picture(stop);
        if (!stop.widget)
            faults << QStringLiteral("a stop went while Tab left it");
        else if (!focused.isNull() && focused == unfocused)
            faults << describe(stop) + QStringLiteral(": looks the same with and without the focus");
    };
    bool round = false;
    for (int i = 0; i < 200 && !round; ++i) {
        route << describe(here);
        press(window, Qt::Key_Tab);
        const Stop next = currentStop();
        if (!next.widget) {
            faults << QStringLiteral("Tab from %1 leaves no control focused").arg(describe(here));
            break;
        }
        QVERIFY2(!(next == here), qPrintable(QStringLiteral("Tab stays on ") + describe(here)));
        if (qobject_cast<GraphView *>(here.widget.data()) && !here.node && next.widget == here.widget)
            mapOnNoNode = std::make_pair(here, focusedLook);
        else
            judge(here, focusedLook);
        if (mapOnNoNode && next.widget != mapOnNoNode->first.widget) {
            judge(mapOnNoNode->first, mapOnNoNode->second);
            mapOnNoNode.reset();
        }
        round = next == first;
        here = next;
        focusedLook = picture(here);
    }
    qInfo().noquote() << "round:" << route.join(QStringLiteral(" -> "));
    QVERIFY2(round, qPrintable(QStringLiteral("Tab never came back to the search field: ")
                               + route.join(QStringLiteral(" -> "))));
    QVERIFY2(route.size() > 3, qPrintable(route.join(QStringLiteral(" -> "))));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))
                                          + QStringLiteral("\n  (round: ") + route.join(QStringLiteral(" -> "))
                                          + QStringLiteral(")")));
}

QTEST_MAIN(TestHistoryFocus)
#include "tst_historyfocus.moc"
