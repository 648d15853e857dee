// Tab through each page of the Settings window: the controls come in the order the
// page shows them, every one of them, also after the page rebuilt its rows; the
// scroll area around the page is no stop of its own, and the page still scrolls
// from the keyboard while a control on it has focus. Saving a mode or removing an
// app keeps the user's place on the page, and so does the new-code question however
// it closes.
#include "SettingsRig.h"

#include "../app/RecordingEngine.h"

#include "settings/AnswersTab.h"
#include "settings/AppList.h"
#include "settings/AppsTab.h"
#include "settings/CompanionTab.h"
#include "settings/HostedAccountBlock.h"
#include "settings/MemoryTab.h"
#include "settings/ModeCard.h"
#include "settings/ModesTab.h"
#include "settings/OptionalAccountSettings.h"
#include "settings/Row.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/TabButton.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

namespace {

QString nameOf(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

QStringList namesOf(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (QWidget *widget : widgets)
        names << nameOf(widget);
    return names;
}

// The controls of `page` that Tab can reach, in the order the page shows them:
// line by line from the top (controls whose heights overlap share a line), each
// line from the leading side.
QList<QWidget *> inShownOrder(QWidget *page)
{
    struct Placed
    {
        QWidget *widget;
        QRect rect;
    };
    QList<Placed> placed;
    const QList<QWidget *> all = page->findChildren<QWidget *>();
    for (QWidget *widget : all) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(page) || !widget->isEnabled()
            || widget->isWindow())
            continue;
        // A set of options (an exclusive button group) is one stop, at its chosen
        // option (the first while none is chosen); arrow keys move between them.
        if (auto *option = qobject_cast<QAbstractButton *>(widget); option && option->group()
                                                                    && option->group()->exclusive()) {
            QAbstractButton *chosen = option->group()->checkedButton();
            if (option != (chosen ? chosen : option->group()->buttons().first()))
                continue;
        }
        placed.append({widget, QRect(widget->mapTo(page, QPoint(0, 0)), widget->size())});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.rect.top() < b.rect.top(); });
    QList<QWidget *> order;
    for (qsizetype start = 0; start < placed.size();) {
        qsizetype end = start + 1;
        int bottom = placed.at(start).rect.bottom();
        while (end < placed.size() && placed.at(end).rect.top() <= bottom) {
            bottom = std::max(bottom, placed.at(end).rect.bottom());
            ++end;
        }
        QList<Placed> line = placed.mid(start, end - start);
        std::stable_sort(line.begin(), line.end(),
                         [](const Placed &a, const Placed &b) { return a.rect.left() < b.rect.left(); });
        for (const Placed &each : line)
            order.append(each.widget);
        start = end;
    }
    return order;
}

// The stops Tab makes from the last tab button until it comes back to the bar.
QList<QWidget *> tabStops(SettingsView &view)
{
    QList<QWidget *> stops;
    view.tabButtons().last()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 200; ++i) {
        QWidget *from = view.focusWidget();
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *now = view.focusWidget();
        if (!now || now == from || qobject_cast<TabButton *>(now))
            break;
        stops.append(now);
    }
    return stops;
}

// Where `widget` stands in the page's scroll viewport.
QRect placeIn(SettingsView &view, QWidget *widget)
{
    QWidget *viewport = view.scrollArea()->viewport();
    return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
}

// Whether `widget` shows whole in the page's scroll viewport; says where it is if not.
bool shownWhole(SettingsView &view, QWidget *widget, QString &where)
{
    const QRect place = placeIn(view, widget);
    where = QStringLiteral("%1 at y %2 to %3, the page shows 0 to %4")
                .arg(nameOf(widget))
                .arg(place.top())
                .arg(place.bottom())
                .arg(view.scrollArea()->viewport()->height() - 1);
    return view.scrollArea()->viewport()->rect().contains(place);
}

// Lets the refreshes and layouts that are due run, as the event loop does between
// two presses of the user.
void settle()
{
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The content of a Settings window on one tab, over the controller's fakes.
struct PageOnScreen
{
    SettingsRig rig;
    AppModel &model = rig.f.build();
    SettingsState state;
    std::unique_ptr<SettingsView> view;

    explicit PageOnScreen(SettingsTab tab)
    {
        state.setTab(tab);
        view = std::make_unique<SettingsView>(model, state, rig.environment());
    }

    // Shows it and waits until it is the active window.
    bool show()
    {
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }
};

} // namespace

class TestSettingsFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabFollowsThePage_data();
    void tabFollowsThePage();
    void pageScrollsFromAFocusedControl();
    void focusEnteringThePageShowsTheControl_data();
    void focusEnteringThePageShowsTheControl();
    void savingAModeKeepsFocusOnThePage_data();
    void savingAModeKeepsFocusOnThePage();
    void removingAnAppKeepsThePlace_data();
    void removingAnAppKeepsThePlace();
    void newCodeQuestionGivesTheFocusBack_data();
    void newCodeQuestionGivesTheFocusBack();
    void aButtonThatGoesKeepsThePlace_data();
    void aButtonThatGoesKeepsThePlace();
};

void TestSettingsFocus::tabFollowsThePage_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("changeWhileShown");
    for (const char *tab : {"answers", "capture", "display", "memory", "modes", "companion", "general"})
        QTest::newRow(tab) << QString::fromLatin1(tab) << false;
    // Rows made again while the page shows: a note told, an app added, a mode saved.
    QTest::newRow("memory, after a note is added") << QStringLiteral("memory") << true;
    QTest::newRow("capture, after an app is added") << QStringLiteral("capture") << true;
    QTest::newRow("modes, after a mode is saved") << QStringLiteral("modes") << true;
}

void TestSettingsFocus::tabFollowsThePage()
{
    QFETCH(QString, tab);
    QFETCH(bool, changeWhileShown);
    SettingsRig rig;
    AppModel &model = rig.f.build();
    // Rows the pages build later than the rest: notes, both app lists, the modes.
    model.setStandingNotes({QStringLiteral("I'm reading about ferns."), QStringLiteral("Answer in French.")});
    model.setAppRule(AppSettings::AppRule::Only);
    model.setIncludedApps({QStringLiteral("org.gnome.Evince"), QStringLiteral("org.gnome.TextEditor")});
    SettingsState state;
    state.setTab(*SettingsTab::fromRawValue(tab));
    SettingsView view(model, state, rig.environment());
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    if (changeWhileShown) {
        if (tab == QStringLiteral("memory"))
            model.setStandingNotes(model.standingNotes() << QStringLiteral("Short answers."));
        else if (tab == QStringLiteral("capture"))
            model.setExcludedApps(model.excludedApps() << QStringLiteral("org.gnome.Calculator"));
        else
            model.saveCurrentAsPreset(QStringLiteral("Mine"));
        view.refreshNow();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY(view.page());

    const QStringList expected = namesOf(inShownOrder(view.page()));
    QVERIFY(expected.size() > 1);
    const QStringList stops = namesOf(tabStops(view));
    QVERIFY2(stops == expected, qPrintable(QStringLiteral("\n   Tab: %1\n shown: %2")
                                               .arg(stops.join(QStringLiteral(" | ")),
                                                    expected.join(QStringLiteral(" | ")))));
}

void TestSettingsFocus::pageScrollsFromAFocusedControl()
{
    PageOnScreen page(SettingsTab::Capture);
    QVERIFY(page.show());
    SettingsView &view = *page.view;
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    // A button near the top of the page (a box or a switch would take the keys themselves).
    QPushButton *first = nullptr;
    for (QWidget *control : inShownOrder(view.page()))
        if ((first = qobject_cast<QPushButton *>(control)))
            break;
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QCOMPARE(view.focusWidget(), first);
    // The page has come to show the button whole.
    const int shown = bar->value();
    QTest::keyClick(first, Qt::Key_PageDown);
    QTRY_VERIFY(bar->value() > shown);
    const int down = bar->value();
    QTest::keyClick(first, Qt::Key_PageUp);
    QTRY_VERIFY(bar->value() < down);
}

void TestSettingsFocus::focusEnteringThePageShowsTheControl_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("route");
    // The pages longer than the window.
    for (const char *tab : {"answers", "capture", "display", "modes"}) {
        QTest::addRow("%s, Tab from the last tab button", tab) << QString::fromLatin1(tab) << int(Qt::TabFocusReason);
        QTest::addRow("%s, Shift+Tab from the first tab button", tab)
            << QString::fromLatin1(tab) << int(Qt::BacktabFocusReason);
        QTest::addRow("%s, focus given by the program", tab) << QString::fromLatin1(tab) << int(Qt::OtherFocusReason);
    }
}

void TestSettingsFocus::focusEnteringThePageShowsTheControl()
{
    QFETCH(QString, tab);
    QFETCH(int, route);
    PageOnScreen page(*SettingsTab::fromRawValue(tab));
    QVERIFY(page.show());
    SettingsView &view = *page.view;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    const QList<QWidget *> controls = inShownOrder(view.page());
    QVERIFY(controls.size() > 1);

    // The page stands at the end away from the control that gets the focus.
    QWidget *expected = nullptr;
    switch (Qt::FocusReason(route)) {
    case Qt::TabFocusReason:
        bar->setValue(bar->maximum());
        view.tabButtons().last()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.tabButtons().last(), Qt::Key_Tab);
        expected = controls.first();
        break;
    case Qt::BacktabFocusReason:
        bar->setValue(0);
        view.tabButtons().first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.tabButtons().first(), Qt::Key_Backtab, Qt::ShiftModifier);
        expected = controls.last();
        break;
    default:
        bar->setValue(0);
        expected = controls.last();
        expected->setFocus(Qt::OtherFocusReason);
        break;
    }
    QCOMPARE(nameOf(view.focusWidget()), nameOf(expected));
    QWidget *viewport = view.scrollArea()->viewport();
    const QRect shown(expected->mapTo(viewport, QPoint(0, 0)), expected->size());
    QVERIFY2(viewport->rect().contains(shown),
             qPrintable(QStringLiteral("%1 at y %2 to %3, the page shows 0 to %4")
                            .arg(nameOf(expected))
                            .arg(shown.top())
                            .arg(shown.bottom())
                            .arg(viewport->height() - 1)));
}

void TestSettingsFocus::savingAModeKeepsFocusOnThePage_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("Space on the button") << QStringLiteral("space");
    QTest::newRow("a click on the button") << QStringLiteral("click");
    QTest::newRow("Return in the field") << QStringLiteral("return");
}

// The saving group is the last on the page: the new mode's card comes in above it
// and pushes the name field, where the focus stays, down the page.
void TestSettingsFocus::savingAModeKeepsFocusOnThePage()
{
    QFETCH(QString, route);
    PageOnScreen page(SettingsTab::Modes);
    QVERIFY(page.show());
    SettingsView &view = *page.view;
    AppModel &model = page.model;
    auto *modes = qobject_cast<ModesTab *>(view.page());
    QVERIFY(modes);
    auto *name = findNamed<QLineEdit>(view.page(), QStringLiteral("Mode name"));
    QVERIFY(name);
    auto *save =
        qobject_cast<QPushButton *>(findButton(view.page(), QStringLiteral("Save current settings as a mode")));
    QVERIFY(save);
    const qsizetype presets = model.offeredPresets().size();
    name->setFocus(Qt::TabFocusReason);
    // Where the page stands once it shows the field.
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    const int before = bar->value();
    QTest::keyClicks(name, QStringLiteral("Evenings"));
    if (route == QStringLiteral("return")) {
        QTest::keyClick(name, Qt::Key_Return);
    } else {
        QTest::keyClick(name, Qt::Key_Tab);
        QCOMPARE(view.focusWidget(), save);
        if (route == QStringLiteral("click"))
            QTest::mouseClick(save, Qt::LeftButton);
        else
            QTest::keyClick(save, Qt::Key_Space);
    }
    QCOMPARE(model.offeredPresets().size(), presets + 1);
    // The page redraws from the event loop, as it does for the user.
    QTRY_COMPARE(modes->cards().size(), presets + 1);
    settle();
    QWidget *focus = view.focusWidget();
    QVERIFY2(focus && view.page()->isAncestorOf(focus),
             qPrintable(QStringLiteral("focus on %1").arg(focus ? nameOf(focus) : QStringLiteral("nothing"))));
    QCOMPARE(focus, static_cast<QWidget *>(name));
    QVERIFY(name->text().isEmpty());

    // The field shows whole, and the new card with it: they fit together here.
    QString where;
    QVERIFY2(shownWhole(view, name, where), qPrintable(where));
    ModeCard *card = modes->cards().last();
    QCOMPARE(card->preset().name, QStringLiteral("Evenings"));
    QVERIFY2(shownWhole(view, card, where), qPrintable(where));
    // The page followed the field down, no further than the card pushed it (and the
    // 8 between cards) give or take the room kept around a focused control (50).
    QVERIFY2(bar->value() >= before && bar->value() - before <= card->height() + 8 + 50,
             qPrintable(QStringLiteral("the page went from %1 to %2 for a card of %3")
                            .arg(before)
                            .arg(bar->value())
                            .arg(card->height())));
}

void TestSettingsFocus::removingAnAppKeepsThePlace_data()
{
    QTest::addColumn<bool>("included");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("byClick");
    // Where the focus goes: the row now at the removed one's index; "Add a running
    // app…" (-1) after the last row, never back to the row before it.
    QTest::addColumn<int>("next");
    struct Case
    {
        const char *name;
        int count;
        int removed;
        int next;
    };
    const Case cases[] = {
        {"first row", 3, 0, 1}, {"middle row", 3, 1, 2}, {"last row", 3, 2, -1}, {"only row", 1, 0, -1}};
    for (bool included : {true, false}) {
        for (const Case &each : cases) {
            for (bool byClick : {true, false}) {
                QTest::addRow("%s, %s, %s", included ? "Read selections in" : "Never read in", each.name,
                              byClick ? "click" : "Space")
                    << included << each.count << each.removed << byClick << each.next;
            }
        }
    }
}

// The user works down an app list on the Reading page, scrolled to it. Removing an
// app leaves the page where it is, and the focus on the list where it was.
void TestSettingsFocus::removingAnAppKeepsThePlace()
{
    QFETCH(bool, included);
    QFETCH(int, count);
    QFETCH(int, removed);
    QFETCH(bool, byClick);
    QFETCH(int, next);
    const QStringList apps =
        QStringList{QStringLiteral("org.gnome.Evince"), QStringLiteral("org.gnome.TextEditor"),
                    QStringLiteral("org.gnome.Calculator")}
            .mid(0, count);
    PageOnScreen page(SettingsTab::Apps);
    if (included) {
        page.model.setAppRule(AppSettings::AppRule::Only);
        page.model.setIncludedApps(apps);
    } else {
        page.model.setExcludedApps(apps);
    }
    QVERIFY(page.show());
    SettingsView &view = *page.view;
    settle();
    auto *section = view.page()->findChild<AppsTab *>();
    QVERIFY(section);
    AppList *list = included ? section->includedList() : section->excludedList();
    QCOMPARE(list->apps(), apps);

    // The row to remove last on the page as it shows, what comes after it out of
    // sight; the page's end far enough below for it to stay where it is when the
    // list gets shorter.
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    QWidget *content = view.scrollArea()->widget();
    QWidget *cell = list->rows().at(removed)->parentWidget();
    const int cellBottom = cell->mapTo(content, QPoint(0, cell->height())).y();
    bar->setValue(cellBottom - view.scrollArea()->viewport()->height());
    const int at = bar->value();
    QVERIFY2(at > 0 && at <= bar->maximum() - cell->height(),
             qPrintable(QStringLiteral("the page cannot stand at %1 (0 to %2)")
                            .arg(cellBottom - view.scrollArea()->viewport()->height())
                            .arg(bar->maximum())));
    QWidget *button = list->rows().at(removed)->control();
    QVERIFY(button);
    QString where;
    QVERIFY2(shownWhole(view, button, where), qPrintable(where));

    if (byClick) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        // Reached from the keyboard: it shows already, so the page stays.
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(bar->value(), at);
        QTest::keyClick(button, Qt::Key_Space);
    }
    QStringList kept = apps;
    kept.removeAt(removed);
    QTRY_COMPARE(list->apps(), kept);
    settle();

    QWidget *expected = next < 0 ? static_cast<QWidget *>(list->addButton()) : nullptr;
    for (Row *row : list->rows())
        if (next >= 0 && row->property("appId").toString() == apps.at(next))
            expected = row->control();
    QVERIFY(expected);
    QWidget *focus = view.focusWidget();
    QVERIFY2(bar->value() == at && focus == expected,
             qPrintable(QStringLiteral("the page went from %1 to %2; focus on %3, wanted on %4")
                            .arg(at)
                            .arg(bar->value())
                            .arg(focus ? nameOf(focus) : QStringLiteral("nothing"), nameOf(expected))));
    QVERIFY2(shownWhole(view, focus, where), qPrintable(where));
}

void TestSettingsFocus::newCodeQuestionGivesTheFocusBack_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<QString>("close");
    for (bool byClick : {true, false})
        for (const char *close : {"Escape", "Cancel", "Make a new code"})
            QTest::addRow("opened by %s, closed by %s", byClick ? "a click" : "Space", close)
                << byClick << QString::fromLatin1(close);
}

// "New code…" is disabled while its question is open. When the question closes,
// the keyboard is on the button again: a Space asks again, and changes no setting.
void TestSettingsFocus::newCodeQuestionGivesTheFocusBack()
{
    QFETCH(bool, byClick);
    QFETCH(QString, close);
    PageOnScreen page(SettingsTab::Companion);
    QVERIFY(page.show());
    SettingsView &view = *page.view;
    settle();
    auto *companion = qobject_cast<CompanionTab *>(view.page());
    QVERIFY(companion);
    QPushButton *newCode = companion->newCodeButton();
    QVERIFY(newCode->isEnabled());
    const bool showOnMac = page.model.showOnMac();
    const auto settingsFile = [&page] {
        QFile file(page.rig.f.settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray settings = settingsFile();

    if (byClick) {
        QTest::mouseClick(newCode, Qt::LeftButton);
    } else {
        newCode->setFocus(Qt::TabFocusReason);
        QTest::keyClick(newCode, Qt::Key_Space);
    }
    QPointer<QMessageBox> box = companion->confirmation();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(box.data()));
    QVERIFY(!newCode->isEnabled());
    if (close == QLatin1String("Escape")) {
        QWidget *inBox = QApplication::focusWidget();
        QTest::keyClick(inBox ? inBox : box.data(), Qt::Key_Escape);
    } else if (close == QLatin1String("Cancel")) {
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    } else {
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("makeNewCode")), Qt::LeftButton);
    }
    QTRY_VERIFY(!companion->confirmation());
    QTRY_VERIFY(!box);
    // Offscreen, the closed question leaves no window active; a window manager
    // activates the window under it.
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    settle();
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus == newCode, qPrintable(QStringLiteral("focus on %1, wanted on %2")
                                              .arg(focus ? nameOf(focus) : QStringLiteral("nothing"), nameOf(newCode))));

    // The next Space asks again; nothing was switched on the way.
    QTest::keyClick(focus, Qt::Key_Space);
    box = companion->confirmation();
    QVERIFY(box);
    QCOMPARE(page.model.showOnMac(), showOnMac);
    QCOMPARE(settingsFile(), settings);
    QTRY_VERIFY(box->isVisible());
    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!companion->confirmation());
}

void TestSettingsFocus::aButtonThatGoesKeepsThePlace_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("byClick");
    for (const char *place : {"Delete a mode", "Forget a note", "Forget the last note", "Forget all",
                              "File older answers", "Grant access", "Link a device", "Save a key", "Remove the key", "Refresh the account", "Sign out",
                              "Sign in", "Sign out, with a key", "Sign in, with a key"}) {
        // A menu's item is chosen the same way by either.
        if (place == std::string_view("Delete a mode")) {
            QTest::addRow("%s, from its menu", place) << QString::fromLatin1(place) << true;
            continue;
        }
        for (bool byClick : {true, false})
            QTest::addRow("%s, %s", place, byClick ? "click" : "Space") << QString::fromLatin1(place) << byClick;
    }
}

// A button that its own press disables, hides or takes away: the keyboard stays
// at the user's place on the page, never on the next control in the chain.
void TestSettingsFocus::aButtonThatGoesKeepsThePlace()
{
    QFETCH(QString, place);
    QFETCH(bool, byClick);
    const auto buttonOn = [](QWidget *root, const QString &title) -> QAbstractButton * {
        QAbstractButton *found = nullptr;
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
            if (button->text() == title && button->isVisibleTo(root))
                found = button;
        return found;
    };

    SettingsTab tab = SettingsTab::Modes;
    if (place.startsWith(QLatin1String("Forget")) || place.startsWith(QLatin1String("File")))
        tab = SettingsTab::Memory;
    else if (place == QLatin1String("Grant access"))
        tab = SettingsTab::General;
    else if (place == QLatin1String("Link a device"))
        tab = SettingsTab::Display;
    else if (!place.contains(QLatin1String("mode")))
        tab = SettingsTab::Answers;
    RecordingEngine engine;
    PageOnScreen page(tab);
    AppModel &model = page.model;
    if (place == QLatin1String("Grant access"))
        model.setAccessibilityGranted(false);
    if (place == QLatin1String("File older answers")) {
        page.rig.f.engines.make = [&engine] { return std::make_unique<RecordingEngine>(engine.shared); };
        model.setEngineKind(AppSettings::EngineKind::ApiKey);
        model.setAPIKey(QStringLiteral("sk-ant-test-key"));
        QList<Card> cards;
        for (int i = 0; i < 3; ++i) {
            Card card = Card::make(QStringLiteral("unfiled %1").arg(i),
                                   CardSource{QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection},
                                   page.rig.f.clock);
            Turn turn = Turn::make(BrindMode::Explain, false, page.rig.f.clock);
            turn.answer = QStringLiteral("An answer.");
            turn.state = TurnState::Done;
            card.turns << turn;
            cards << card;
        }
        model.store().setCards(cards);
    }
    FakeAccountService &account = page.rig.f.account;
    if (tab == SettingsTab::Memory)
        model.setStandingNotes({QStringLiteral("Answer in French."), QStringLiteral("I'm reading about ferns."),
                                QStringLiteral("Short answers.")});
    if (place == QLatin1String("Delete a mode")) {
        model.saveCurrentAsPreset(QStringLiteral("Mine"));
        model.saveCurrentAsPreset(QStringLiteral("Other"));
    }
    if (place.contains(QLatin1String("key")))
        model.setEngineKind(AppSettings::EngineKind::ApiKey);
    if (place.endsWith(QLatin1String("with a key"))) {
        // The account beside a key of one's own.
        account.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        account.signedIn = place.startsWith(QLatin1String("Sign out"));
        account.providers = true;
    }
    if (place == QLatin1String("Remove the key"))
        model.setAPIKey(QStringLiteral("sk-ant-test-key"));
    if (place == QLatin1String("Refresh the account") || place == QLatin1String("Sign out")
        || place == QLatin1String("Sign in")) {
        account.hosted = true;
        account.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        account.signedIn = place != QLatin1String("Sign in");
        account.providers = true;
        model.setEngineKind(AppSettings::EngineKind::Brindlark);
    }
    QVERIFY(page.show());
    SettingsView &view = *page.view;
    settle();
    QWidget *content = view.page();

    // The button pressed, and the control expected to have the keyboard afterwards.
    QAbstractButton *button = nullptr;
    std::function<QWidget *()> expected;
    std::function<void()> afterwards = [] {};
    if (place == QLatin1String("Delete a mode")) {
        auto *modes = qobject_cast<ModesTab *>(content);
        const QString other = modes->cards().last()->preset().id;
        ModeCard *mine = modes->cards().at(modes->cards().size() - 2);
        QCOMPARE(mine->preset().name, QStringLiteral("Mine"));
        // Chosen from the card's menu, which gives the keyboard back to its button as it closes.
        QToolButton *menuButton = mine->menuButton();
        menuButton->setFocus(byClick ? Qt::MouseFocusReason : Qt::TabFocusReason);
        QAction *remove = nullptr;
        for (QAction *action : mine->menu()->actions())
            if (action->text() == QStringLiteral("Delete"))
                remove = action;
        QVERIFY(remove);
        remove->trigger();
        expected = [modes, other] {
            for (ModeCard *card : modes->cards())
                if (card->preset().id == other)
                    return static_cast<QWidget *>(card->menuButton());
            return static_cast<QWidget *>(nullptr);
        };
    } else if (place == QLatin1String("File older answers")) {
        button = buttonOn(content, QStringLiteral("File them"));
        expected = [button] { return button; };
        // Filing runs, the keyboard waits; it stops on an error, and "File them" is back.
        afterwards = [&engine, &model] {
            QVERIFY(model.filingOlder());
            QTRY_COMPARE(engine.shared->requests.size(), 1);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nullptr));
            engine.last()->error(QStringLiteral("The service is overloaded."));
            QTRY_VERIFY(!model.filingOlder());
        };
    } else if (place == QLatin1String("Link a device")) {
        button = buttonOn(content, QStringLiteral("Link a device"));
        // The Companion page in its place: the keyboard on its tab, where Tab enters it.
        expected = [&view]() -> QWidget * {
            for (TabButton *tabButton : view.tabButtons())
                if (tabButton->tab() == SettingsTab::Companion)
                    return tabButton;
            return nullptr;
        };
    } else if (place == QLatin1String("Grant access")) {
        button = buttonOn(content, QStringLiteral("Grant access"));
        // The row keeps no other control: the keyboard is nowhere, rather than on "Quit".
        expected = [] { return static_cast<QWidget *>(nullptr); };
        afterwards = [&model, &view] {
            model.setAccessibilityGranted(true);
            view.refreshNow();
        };
    } else if (place.startsWith(QLatin1String("Forget"))) {
        auto *memory = qobject_cast<MemoryTab *>(content);
        const auto forgetOf = [memory](const QString &note) -> QWidget * {
            for (QPushButton *each : memory->notesGroup()->findChildren<QPushButton *>())
                if (each->accessibleDescription() == note)
                    return each;
            return nullptr;
        };
        if (place == QLatin1String("Forget all")) {
            button = buttonOn(memory->notesGroup(), QStringLiteral("Forget all"));
            expected = [memory, buttonOn]() -> QWidget * {
                return buttonOn(memory->notesGroup(), QStringLiteral("Tell Brindlark…"));
            };
        } else if (place == QLatin1String("Forget a note")) {
            button = qobject_cast<QAbstractButton *>(forgetOf(QStringLiteral("I'm reading about ferns.")));
            expected = [forgetOf] { return forgetOf(QStringLiteral("Short answers.")); };
        } else {
            button = qobject_cast<QAbstractButton *>(forgetOf(QStringLiteral("Short answers.")));
            expected = [forgetOf] { return forgetOf(QStringLiteral("I'm reading about ferns.")); };
        }
    } else if (place.endsWith(QLatin1String("with a key"))) {
        auto *block = content->findChild<OptionalAccountSettings *>();
        QVERIFY(block && block->isVisibleTo(content));
        if (place.startsWith(QLatin1String("Sign out"))) {
            button = block->signOutButton();
            expected = [block] { return block->signInButton(); };
        } else {
            button = block->signInButton();
            expected = [block] { return block->signOutButton(); };
            afterwards = [&account] {
                account.signedIn = true;
                account.changeNow();
            };
        }
    } else if (place.contains(QLatin1String("key"))) {
        auto *answers = qobject_cast<AnswersTab *>(content);
        QLineEdit *field = findNamed<QLineEdit>(content, QStringLiteral("Anthropic API key"));
        QVERIFY(field);
        if (place == QLatin1String("Save a key")) {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, QStringLiteral("sk-ant-new-key"));
            button = answers->saveButton();
        } else {
            button = answers->removeButton();
        }
        expected = [field] { return field; };
    } else {
        auto *block = content->findChild<HostedAccountBlock *>();
        QVERIFY(block && block->isVisibleTo(content));
        if (place == QLatin1String("Refresh the account")) {
            button = block->refreshButton();
            expected = [block] { return block->refreshButton(); };
            // The account works a while, then has its answer.
            afterwards = [&account] {
                account.busy = true;
                account.changeNow();
                settle();
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nullptr));
                account.busy = false;
                account.changeNow();
            };
        } else if (place == QLatin1String("Sign out")) {
            button = block->signOutButton();
            expected = [block] { return block->signInButton(); };
        } else {
            button = block->signInButton();
            expected = [block] { return block->refreshButton(); };
            // The browser comes back signed in.
            afterwards = [&account] {
                account.signedIn = true;
                account.changeNow();
            };
        }
    }
    if (button) {
        QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(place));
        if (byClick) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        }
    }
    settle();
    afterwards();
    settle();
    QVERIFY(expected() || place == QLatin1String("Grant access"));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus == expected(), qPrintable(QStringLiteral("focus on %1, wanted on %2")
                                                 .arg(focus ? nameOf(focus) : QStringLiteral("nothing"),
                                                      expected() ? nameOf(expected()) : QStringLiteral("nothing"))));
    if (place == QLatin1String("Grant access")) {
        QTest::keyClick(focus ? focus : &view, Qt::Key_Space);
        QCOMPARE(page.rig.quits, 0);
    }
}

QTEST_MAIN(TestSettingsFocus)
#include "tst_settingsfocus.moc"
