// What an assistive technology is told by the history window, with Qt's
// accessibility bridge on (AT-SPI registered): the List/Map switch is a page tab
// list whose chosen tab is selected, and switching is told; the topic chips say
// whether their filter is on; each node of the map is an object of its own with
// its topic's name, and the node the keyboard moves to is told as focused.
#include "../history/LibraryRig.h"

#include "library/GraphView.h"
#include "library/SegmentedSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace {

// One event as Qt would hand it to the bridge: what it is about, read at once.
struct Heard
{
    QAccessible::Event type = QAccessible::InvalidEvent;
    QString name;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
};

QList<Heard> heard;

void record(QAccessibleEvent *event)
{
    Heard one;
    one.type = event->type();
    if (QAccessibleInterface *face = event->accessibleInterface()) {
        one.name = face->text(QAccessible::Name);
        one.role = face->role();
        one.state = face->state();
    }
    heard.append(one);
}

// The last focus event heard, if any.
std::optional<Heard> lastFocus()
{
    for (qsizetype i = heard.size() - 1; i >= 0; --i)
        if (heard.at(i).type == QAccessible::Focus)
            return heard.at(i);
    return std::nullopt;
}

QString focusText()
{
    const std::optional<Heard> focus = lastFocus();
    if (!focus)
        return QStringLiteral("no focus event");
    return QStringLiteral("focus on \"%1\", role %2").arg(focus->name).arg(int(focus->role));
}

void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window, Qt::Key(key), modifiers);
}

bool showActive(LibraryRig &rig)
{
    rig.controller->show();
    rig.window()->activateWindow();
    return QTest::qWaitForWindowActive(rig.window());
}

} // namespace

class TestHistoryAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void switchIsAPageTabList();
    void chipsSayWhetherTheyAreOn();
    void mapNodesAreObjects();
};

void TestHistoryAccessible::initTestCase()
{
    Appearance::shared().force(false);
    QAccessible::installUpdateHandler(record);
    QAccessible::setActive(true);
}

void TestHistoryAccessible::init()
{
    heard.clear();
}

void TestHistoryAccessible::switchIsAPageTabList()
{
    LibraryRig rig;
    rig.setCards({rig.card(QStringLiteral("Light bends in water"))});
    QVERIFY(showActive(rig));
    QTRY_VERIFY(QAccessible::isActive());
    QWidget *window = rig.window();
    SegmentedSwitch *tabs = rig.view()->tabSwitch();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(tabs);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::PageTabList);
    QCOMPARE(face->childCount(), 2);
    const QStringList names{QStringLiteral("List"), QStringLiteral("Map")};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *tab = face->child(i);
        QVERIFY(tab);
        QCOMPARE(tab->text(QAccessible::Name), names.at(i));
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(bool(tab->state().selected), i == 0);
        QCOMPARE(face->indexOfChild(tab), i);
        QCOMPARE(tab->parent(), face);
    }

    // Tab onto the switch: the chosen tab is the one focused, last.
    press(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rig.view()->searchField()));
    press(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tabs));
    QTRY_VERIFY2(lastFocus() && lastFocus()->name == names.at(0), qPrintable(focusText()));
    QCOMPARE(lastFocus()->role, QAccessible::PageTab);
    QVERIFY(lastFocus()->state.focused);
    QVERIFY(lastFocus()->state.selected);

    // Right chooses Map: its selection is told, and the focus with it.
    heard.clear();
    press(window, Qt::Key_Right);
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::Map));
    QTRY_VERIFY2(lastFocus() && lastFocus()->name == names.at(1), qPrintable(focusText()));
    QVERIFY(lastFocus()->state.selected);
    const auto selectionOf = [](const QString &name) {
        for (const Heard &one : std::as_const(heard))
            if (one.type == QAccessible::Selection && one.name == name)
                return std::optional<bool>(one.state.selected);
        return std::optional<bool>();
    };
    QCOMPARE(selectionOf(names.at(0)), std::optional<bool>(false));
    QCOMPARE(selectionOf(names.at(1)), std::optional<bool>(true));
    QVERIFY(!face->child(0)->state().selected);
    QVERIFY(face->child(1)->state().selected);

    // Switched from elsewhere (a node opened on the map goes back to the list): told too.
    heard.clear();
    rig.state().setTab(LibraryState::Tab::List);
    QTRY_COMPARE(selectionOf(names.at(0)), std::optional<bool>(true));
}

// The chips of the list's filter are checkable, and checked while their filter is
// on; Space turns it on, and the chip then focused is heard as checked.
void TestHistoryAccessible::chipsSayWhetherTheyAreOn()
{
    LibraryRig rig;
    const QString chlorophyll = QStringLiteral("Chlorophyll");
    rig.setCards({rig.card(QStringLiteral("Leaves are green"), QStringList{chlorophyll}, -300),
                  rig.card(QStringLiteral("Light bends in water"), QStringList{QStringLiteral("Optics")}, -200),
                  rig.card(QStringLiteral("Plants eat light"), QStringList{chlorophyll})});
    QVERIFY(showActive(rig));
    QTRY_VERIFY(QAccessible::isActive());
    LibraryView *view = rig.view();
    QTRY_COMPARE(chipNames(view), (QStringList{chlorophyll, QStringLiteral("Optics")}));
    const auto states = [view] {
        QStringList shown;
        for (TopicChip *chip : view->chips()) {
            const QAccessible::State state = QAccessible::queryAccessibleInterface(chip)->state();
            shown << chip->name() + (state.checkable ? QStringLiteral(" checkable") : QString())
                    + (state.checked ? QStringLiteral(" checked") : QString());
        }
        return shown;
    };
    QCOMPARE(states(), (QStringList{chlorophyll + QStringLiteral(" checkable"), QStringLiteral("Optics checkable")}));

    chipNamed(view, chlorophyll)->setFocus(Qt::TabFocusReason);
    heard.clear();
    press(rig.window(), Qt::Key_Space);
    QTRY_COMPARE(chipNames(view), (QStringList{chlorophyll + QLatin1Char('*'), QStringLiteral("Optics")}));
    QCOMPARE(states(),
             (QStringList{chlorophyll + QStringLiteral(" checkable checked"), QStringLiteral("Optics checkable")}));
    QTRY_VERIFY2(lastFocus() && lastFocus()->name == chlorophyll, qPrintable(focusText()));
    QVERIFY(lastFocus()->state.checked);
}

// Each node of the map is a child object named by its topic (an answer by its
// selection); Tab into the map and the arrows are heard node by node.
void TestHistoryAccessible::mapNodesAreObjects()
{
    LibraryRig rig;
    rig.setCards({rig.card(QStringLiteral("Leaves are green"), QStringList{QStringLiteral("Chlorophyll")}, -300),
                  rig.card(QStringLiteral("Light bends in water"), QStringList{QStringLiteral("Optics")}, -200),
                  rig.card(QStringLiteral("Lenses focus light"), QStringList{QStringLiteral("Optics")})});
    QVERIFY(showActive(rig));
    QTRY_VERIFY(QAccessible::isActive());
    QWidget *window = rig.window();
    LibraryView *view = rig.view();
    rig.state().setTab(LibraryState::Tab::Map);
    GraphView *graph = view->graph();
    QTRY_VERIFY(graph->isVisible() && !graph->layoutShown().isEmpty());
    const QList<GraphLayout::Node> nodes = graph->layoutShown().nodes;

    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(graph);
    QVERIFY(face);
    QCOMPARE(face->childCount(), int(nodes.size()));
    QStringList topics;
    for (int i = 0; i < nodes.size(); ++i) {
        QAccessibleInterface *node = face->child(i);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), nodes.at(i).label);
        QCOMPARE(node->role(), QAccessible::Button);
        QCOMPARE(face->indexOfChild(node), i);
        QVERIFY(graph->rect().contains(QRect(graph->mapFromGlobal(node->rect().topLeft()), node->rect().size())));
        if (nodes.at(i).isTopic())
            topics << node->text(QAccessible::Name);
    }
    topics.sort();
    QCOMPARE(topics, (QStringList{QStringLiteral("Chlorophyll"), QStringLiteral("Optics")}));

    // Tab from the switch on into the map: the first node is heard, then each next one.
    rig.view()->tabSwitch()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && QApplication::focusWidget() != graph; ++i)
        press(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(graph));
    QTRY_VERIFY2(lastFocus() && lastFocus()->name == nodes.at(0).label, qPrintable(focusText()));
    QVERIFY(lastFocus()->state.focused);
    QCOMPARE(face->focusChild(), face->child(0));
    press(window, Qt::Key_Right);
    QTRY_VERIFY2(lastFocus() && lastFocus()->name == nodes.at(1).label, qPrintable(focusText()));
    QVERIFY(lastFocus()->state.focused);
    press(window, Qt::Key_Tab);
    QTRY_VERIFY2(lastFocus() && lastFocus()->name == nodes.at(2).label, qPrintable(focusText()));

    // The node's press opens it, as Return does.
    QAccessibleInterface *node = face->child(2);
    QAccessibleActionInterface *actions = node->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(rig.state().tab(), LibraryState::Tab(LibraryState::Tab::List));
}

QTEST_MAIN(TestHistoryAccessible)
#include "tst_historyaccessible_x11.moc"
