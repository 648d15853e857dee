// The Settings window as a screen reader and a keyboard meet it, with Qt's
// accessibility bridge on (an AT-SPI bus on a scratch desktop): a choice group is a
// group of radio buttons whose chosen option is its one Tab stop; the tab bar is a
// page tab list that says which page shows; a page's menus open on their first item;
// every Tab stop looks different while it has the focus.
#include "AppsRig.h"

#include "settings/AppList.h"
#include "settings/AppsTab.h"
#include "settings/DisplayTab.h"
#include "settings/PlaceCard.h"
#include "settings/Row.h"
#include "settings/ModeCard.h"
#include "settings/ModesTab.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/TabButton.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What Qt tells assistive technology, as the bridge would receive it.
struct Told
{
    QAccessible::Event type;
    QPointer<QObject> object;
    int child;
    QAccessible::State changed;
};

QList<Told> *recording = nullptr;

void record(QAccessibleEvent *event)
{
    if (!recording)
        return;
    QAccessible::State changed;
    if (event->type() == QAccessible::StateChanged)
        changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
    recording->append({event->type(), event->object(), event->child(), changed});
}

// Records what Qt tells assistive technology while it lives.
struct Listener
{
    QList<Told> told;
    QAccessible::UpdateHandler bridge;

    Listener()
    {
        recording = &told;
        bridge = QAccessible::installUpdateHandler(record);
    }
    ~Listener()
    {
        QAccessible::installUpdateHandler(bridge);
        recording = nullptr;
    }

    // Whether a state change of `object` was told that `which` picks out.
    bool stateChanged(QObject *object, const std::function<bool(const QAccessible::State &)> &which) const
    {
        for (const Told &each : told)
            if (each.type == QAccessible::StateChanged && each.object == object && which(each.changed))
                return true;
        return false;
    }

    bool has(QAccessible::Event type, QObject *object, int child = -1) const
    {
        for (const Told &each : told)
            if (each.type == type && each.object == object && each.child == child)
                return true;
        return false;
    }
};

bool checkedState(const QAccessible::State &state)
{
    return state.checked;
}

bool selectedState(const QAccessible::State &state)
{
    return state.selected;
}

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QWidget *widget)
{
    QAccessibleInterface *face = accessible(widget);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// The content of a Settings window on one tab, shown and active.
struct Shown
{
    AppsRig rig;
    AppModel &model = rig.f.build();
    SettingsState state;
    std::unique_ptr<SettingsView> view;

    explicit Shown(SettingsTab tab, const std::function<void(AppModel &)> &before = {})
    {
        if (before)
            before(model);
        state.setTab(tab);
        view = std::make_unique<SettingsView>(model, state, rig.environment());
    }

    bool show()
    {
        view->show();
        view->activateWindow();
        if (!QTest::qWaitForWindowActive(view.get()))
            return false;
        for (int pass = 0; pass < 8; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        return true;
    }

    TabButton *tabButton(SettingsTab tab) const
    {
        for (TabButton *button : view->tabButtons())
            if (button->tab() == tab)
                return button;
        return nullptr;
    }

    // The stops Tab makes from the last tab button until it comes back to the bar.
    QList<QWidget *> pageStops() const
    {
        QList<QWidget *> stops;
        view->tabButtons().last()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 200; ++i) {
            QWidget *from = view->focusWidget();
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget *now = view->focusWidget();
            if (!now || now == from || qobject_cast<TabButton *>(now))
                break;
            stops.append(now);
        }
        return stops;
    }
};

// While `menu` is open from `open` (which runs the menu's own loop), runs `inside`,
// then makes sure the menu is closed.
bool whileOpen(QMenu *menu, const std::function<void()> &open, const std::function<void()> &inside)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!menu->isVisible() || seen)
            return;
        seen = true;
        poll.stop();
        inside();
        if (menu->isVisible())
            menu->close();
    });
    poll.start(20);
    open();
    if (!QTest::qWaitFor([&] { return seen && !menu->isVisible(); }, 10000))
        menu->close();
    return seen;
}

// The item a menu should open on: the first that shows, is enabled and no separator.
QAction *firstItem(const QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    return nullptr;
}

// How many pixels of two pictures of one size differ.
int differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

// The control as its parent paints it, with a margin for a ring drawn around it.
QImage pictureOf(QWidget *control)
{
    QWidget *parent = control->parentWidget();
    const QRect area = control->geometry().adjusted(-3, -3, 3, 3).intersected(parent->rect());
    return parent->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestSettingsAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The bridge comes up once the accessibility bus answers.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    }

    void choiceGroupIsARadioGroup_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name");
        QTest::newRow("Depth") << int(SettingsTab::Answers) << QStringLiteral("Deep") << QStringLiteral("Depth");
        QTest::newRow("Text size") << int(SettingsTab::Display) << QStringLiteral("Larger")
                                   << QStringLiteral("Text size");
        QTest::newRow("Read selections in") << int(SettingsTab::Capture) << QStringLiteral("Only apps I choose")
                                            << QStringLiteral("Read selections in");
    }

    // The group is heard by its name, as a group box is; each option is heard as a
    // radio button with its state; Tab stops at the chosen one only; the arrows move
    // the focus and choose, and the change is told.
    void choiceGroupIsARadioGroup()
    {
        QFETCH(int, tab);
        QFETCH(QString, option);
        QFETCH(QString, name);
        Shown shown{SettingsTab(SettingsTab::Value(tab))};
        QVERIFY(shown.show());
        SegmentedPicker *picker = nullptr;
        for (SegmentedPicker *each : shown.view->page()->findChildren<SegmentedPicker *>())
            for (QAbstractButton *button : each->buttons())
                if (button->text() == option)
                    picker = each;
        QVERIFY(picker);
        QAccessibleInterface *group = accessible(picker);
        QVERIFY(group);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), name);
        const QList<QAbstractButton *> options = picker->buttons();
        QVERIFY(options.size() > 1);

        const auto checkedOne = [&options]() -> QAbstractButton * {
            QAbstractButton *checked = nullptr;
            for (QAbstractButton *button : options)
                if (button->isChecked())
                    checked = checked ? nullptr : button;
            return checked;
        };
        const auto heard = [&options](QString &wrong) {
            for (QAbstractButton *button : options) {
                QAccessibleInterface *face = accessible(button);
                if (!face || face->role() != QAccessible::RadioButton || !face->state().checkable
                    || bool(face->state().checked) != button->isChecked()) {
                    wrong = QStringLiteral("%1: role %2, checkable %3, checked %4 (is %5)")
                                .arg(button->text())
                                .arg(face ? int(face->role()) : -1)
                                .arg(face && face->state().checkable)
                                .arg(face && face->state().checked)
                                .arg(button->isChecked());
                    return false;
                }
            }
            return true;
        };
        const auto stopsInGroup = [&shown, &options] {
            QStringList stops;
            for (QWidget *stop : shown.pageStops())
                if (options.contains(static_cast<QAbstractButton *>(stop)))
                    stops << static_cast<QAbstractButton *>(stop)->text();
            return stops;
        };

        QAbstractButton *chosen = checkedOne();
        QVERIFY(chosen);
        QString wrong;
        QVERIFY2(heard(wrong), qPrintable(wrong));
        QCOMPARE(stopsInGroup(), QStringList{chosen->text()});

        // To a neighbour and back, as the arrows point (the last option has none after it).
        const qsizetype at = options.indexOf(chosen);
        const bool forward = at + 1 < options.size();
        QAbstractButton *neighbour = options.at(forward ? at + 1 : at - 1);
        QSignalSpy activated(picker, &SegmentedPicker::activated);
        Listener listener;
        chosen->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chosen, forward ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(neighbour));
        QCOMPARE(checkedOne(), neighbour);
        QCOMPARE(activated.size(), 1);
        QVERIFY(listener.stateChanged(neighbour, checkedState));
        QVERIFY(listener.stateChanged(chosen, checkedState));
        QVERIFY2(heard(wrong), qPrintable(wrong));
        QCOMPARE(stopsInGroup(), QStringList{neighbour->text()});

        neighbour->setFocus(Qt::TabFocusReason);
        QTest::keyClick(neighbour, forward ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(chosen));
        QCOMPARE(checkedOne(), chosen);
        QCOMPARE(activated.size(), 2);
        QCOMPARE(stopsInGroup(), QStringList{chosen->text()});
    }

    // "Where answers appear" is a choice group like the others: a group named by its
    // heading, of two radio buttons; the chosen card is the one Tab stop, and an arrow
    // moves to the other card and chooses it.
    void whereAnswersAppearIsAChoiceGroup()
    {
        Shown shown{SettingsTab::Display};
        QVERIFY(shown.show());
        auto *page = qobject_cast<DisplayTab *>(shown.view->page());
        QVERIFY(page);
        const QList<PlaceCard *> cards = page->placeCards();
        QCOMPARE(cards.size(), 2);
        PlaceCard *beside = cards.at(0);
        PlaceCard *companion = cards.at(1);
        QVERIFY(shown.model.showOnMac());
        QVERIFY(beside->isSelected());

        QAccessibleInterface *group = accessible(beside->parentWidget());
        QVERIFY(group);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Where answers appear"));
        QCOMPARE(companion->parentWidget(), beside->parentWidget());
        for (PlaceCard *card : cards) {
            QAccessibleInterface *face = accessible(card);
            QVERIFY(face);
            QCOMPARE(face->role(), QAccessible::RadioButton);
            QVERIFY(face->state().checkable);
            QCOMPARE(bool(face->state().checked), card->isSelected());
        }
        const auto cardStops = [&shown, &cards] {
            QStringList stops;
            for (QWidget *stop : shown.pageStops())
                if (cards.contains(static_cast<PlaceCard *>(stop)))
                    stops << static_cast<PlaceCard *>(stop)->title();
            return stops;
        };
        QCOMPARE(cardStops(), QStringList{beside->title()});

        Listener listener;
        beside->setFocus(Qt::TabFocusReason);
        QTest::keyClick(beside, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(companion));
        QVERIFY2(!shown.model.showOnMac(), "the arrow moved to the other card without choosing it");
        QVERIFY(companion->isSelected());
        QVERIFY(!beside->isSelected());
        QVERIFY(listener.stateChanged(companion, checkedState));
        QVERIFY(listener.stateChanged(beside, checkedState));
        QCOMPARE(cardStops(), QStringList{companion->title()});

        companion->setFocus(Qt::TabFocusReason);
        QTest::keyClick(companion, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(beside));
        QVERIFY(shown.model.showOnMac());
        QVERIFY(beside->isSelected());
        QVERIFY(!companion->isSelected());
    }

    // The bar is a page tab list; the tab of the page shown is the selected one, and a
    // change of page is told for both tabs.
    void tabBarSaysWhichPageShows()
    {
        Shown shown{SettingsTab::Answers};
        QVERIFY(shown.show());
        const QList<TabButton *> tabs = shown.view->tabButtons();
        QVERIFY(tabs.size() > 2);
        QAccessibleInterface *bar = accessible(tabs.first()->parentWidget());
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        const auto selectedTabs = [&tabs] {
            QStringList selected;
            for (TabButton *tab : tabs) {
                QAccessibleInterface *face = accessible(tab);
                if (face->role() != QAccessible::PageTab || !face->state().selectable)
                    return QStringList{QStringLiteral("%1 is no page tab").arg(tab->text())};
                if (face->state().selected)
                    selected << face->text(QAccessible::Name);
            }
            return selected;
        };
        QCOMPARE(selectedTabs(), QStringList{SettingsState::title(SettingsTab::Answers)});

        TabButton *answers = shown.tabButton(SettingsTab::Answers);
        TabButton *display = shown.tabButton(SettingsTab::Display);
        {
            Listener listener;
            display->setFocus(Qt::TabFocusReason);
            QTest::keyClick(display, Qt::Key_Space);
            QCOMPARE(shown.state.tab(), SettingsTab(SettingsTab::Display));
            QCOMPARE(selectedTabs(), QStringList{SettingsState::title(SettingsTab::Display)});
            for (TabButton *tab : {answers, display}) {
                QVERIFY2(listener.stateChanged(tab, selectedState), qPrintable(tab->text()));
                QVERIFY2(listener.has(tab == display ? QAccessible::SelectionAdd : QAccessible::SelectionRemove, tab),
                         qPrintable(tab->text()));
            }
        }

        // A screen reader's "press" shows the page too.
        TabButton *memory = shown.tabButton(SettingsTab::Memory);
        QAccessibleActionInterface *actions = accessible(memory)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shown.state.tab(), SettingsTab(SettingsTab::Memory));
        QCOMPARE(selectedTabs(), QStringList{SettingsState::title(SettingsTab::Memory)});
    }

    void menuOpensOnItsFirstItem_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("byKeyboard");
        // The current mode's "Replace" is disabled: its menu opens on "Delete", past a separator.
        for (const char *menu : {"a mode's menu", "the current mode's menu", "Add a running app…"})
            for (bool byKeyboard : {true, false})
                QTest::addRow("%s, %s", menu, byKeyboard ? "Space" : "click") << QString::fromUtf8(menu) << byKeyboard;
    }

    // The first enabled item is highlighted as the menu opens, and told as the focus;
    // Return chooses it.
    void menuOpensOnItsFirstItem()
    {
        QFETCH(QString, menu);
        QFETCH(bool, byKeyboard);
        const bool current = menu.startsWith(QLatin1String("the current"));
        const bool modes = current || menu.startsWith(QLatin1String("a mode"));
        Shown shown{modes ? SettingsTab::Modes : SettingsTab::Capture, [current](AppModel &model) {
                        if (current) {
                            // Settings no built-in mode has, saved as a mode of one's own.
                            model.setDepth(AppSettings::Depth::Deep);
                            model.setChatPerSelection(false);
                            model.saveCurrentAsPreset(QStringLiteral("Mine"));
                        }
                    }};
        shown.rig.running.apps = {{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), {}, 41},
                                  {QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"), {}, 42}};
        QVERIFY(shown.show());
        QAbstractButton *button = nullptr;
        QMenu *opened = nullptr;
        AppList *list = nullptr;
        if (modes) {
            ModeCard *card = nullptr;
            for (ModeCard *each : qobject_cast<ModesTab *>(shown.view->page())->cards())
                if (each->isCurrent() == current && (!current || each->preset().name == QStringLiteral("Mine")))
                    card = each;
            QVERIFY(card);
            button = card->menuButton();
            opened = card->menu();
        } else {
            list = shown.view->page()->findChild<AppsTab *>()->excludedList();
            button = list->addButton();
            opened = list->addMenu();
        }
        QVERIFY(button && opened);
        const QStringList apps = list ? list->apps() : QStringList();
        QSignalSpy triggered(opened, &QMenu::triggered);
        Listener listener;
        QAction *highlighted = nullptr;
        QAction *first = nullptr;
        bool toldFocus = false;
        const bool seen = whileOpen(
            opened,
            [&] {
                if (byKeyboard) {
                    button->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(button, Qt::Key_Space);
                } else {
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                }
            },
            [&] {
                highlighted = opened->activeAction();
                first = firstItem(opened);
                toldFocus = listener.has(QAccessible::Focus, opened, int(opened->actions().indexOf(first)));
                if (byKeyboard)
                    QTest::keyClick(opened, Qt::Key_Return);
            });
        QVERIFY(seen);
        QVERIFY(first);
        QCOMPARE(first->text(), current ? QStringLiteral("Delete") : opened->actions().first()->text());
        QVERIFY2(highlighted == first, qPrintable(QStringLiteral("highlighted: %1, first: %2")
                                                      .arg(highlighted ? highlighted->text() : QStringLiteral("none"),
                                                           first->text())));
        QVERIFY(toldFocus);
        if (byKeyboard) {
            QCOMPARE(triggered.size(), 1);
            QCOMPARE(triggered.first().first().value<QAction *>(), first);
            if (list)
                QTRY_COMPARE(list->apps(), apps + QStringList{QStringLiteral("firefox-esr")});
        } else {
            QCOMPARE(triggered.size(), 0);
        }
    }

    void removingAnAppTellsWhereTheKeyboardIs_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("next");
        QTest::newRow("a row in the middle") << 1 << QStringLiteral("Remove Text Editor");
        QTest::newRow("the last row") << 2 << QStringLiteral("Add a running app…");
    }

    // Space on a row's Remove in "Never read in": the keyboard goes on to the row that
    // takes its place, or to "Add a running app…" after the last row, never back to
    // the row before; the screen reader is told where it is.
    void removingAnAppTellsWhereTheKeyboardIs()
    {
        QFETCH(int, removed);
        QFETCH(QString, next);
        const QStringList apps{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("firefox-esr"),
                               QStringLiteral("org.gnome.TextEditor")};
        Shown shown{SettingsTab::Capture, [&apps](AppModel &model) { model.setExcludedApps(apps); }};
        QVERIFY(shown.show());
        AppList *list = shown.view->page()->findChild<AppsTab *>()->excludedList();
        QCOMPARE(list->apps(), apps);
        QWidget *remove = list->rows().at(removed)->control();
        remove->setFocus(Qt::TabFocusReason);
        Listener listener;
        QTest::keyClick(remove, Qt::Key_Space);
        QStringList kept = apps;
        kept.removeAt(removed);
        QTRY_COMPARE(list->apps(), kept);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(accessible(focus)->text(QAccessible::Name), next);
        QVERIFY(listener.has(QAccessible::Focus, focus));
    }

    void everyTabStopShowsItsFocus_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("ownKey");
        for (SettingsTab tab : SettingsState::barTabs())
            QTest::newRow(qPrintable(tab.rawValue())) << int(tab) << false;
        QTest::newRow("answers, with a key of one's own") << int(SettingsTab::Answers) << true;
    }

    // Each Tab stop, the page's and the bar's, painted with and without the focus:
    // the two pictures differ.
    void everyTabStopShowsItsFocus()
    {
        QFETCH(int, tab);
        QFETCH(bool, ownKey);
        Shown shown{SettingsTab(SettingsTab::Value(tab)), [ownKey](AppModel &model) {
                        // Rows that only show with something in them: notes, apps, a key.
                        model.setStandingNotes({QStringLiteral("Answer in French.")});
                        model.setExcludedApps({QStringLiteral("org.keepassxc.KeePassXC")});
                        if (ownKey) {
                            model.setEngineKind(AppSettings::EngineKind::ApiKey);
                            model.setAPIKey(QStringLiteral("sk-ant-test-key"));
                        }
                    }};
        QVERIFY(shown.show());
        QList<QWidget *> stops = shown.pageStops();
        for (TabButton *button : shown.view->tabButtons())
            stops.prepend(button);
        QVERIFY(stops.size() > shown.view->tabButtons().size());
        QStringList faults;
        for (QWidget *stop : std::as_const(stops)) {
            // Reached by Tab, as a keyboard user reaches it.
            QWidget *before = stop->previousInFocusChain();
            before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            if (QApplication::focusWidget() != stop) {
                stop->setFocus(Qt::TabFocusReason);
                QCOMPARE(QApplication::focusWidget(), stop);
            }
            QVERIFY(shown.view->testAttribute(Qt::WA_KeyboardFocusChange));
            const QImage focused = pictureOf(stop);
            stop->clearFocus();
            const QImage unfocused = pictureOf(stop);
            if (const int changed = differing(focused, unfocused); changed < 10)
                faults << QStringLiteral("%1: %2 pixels differ").arg(nameOf(stop)).arg(changed);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }
};

QTEST_MAIN(TestSettingsAccess)
#include "tst_settingsaccess_x11.moc"
