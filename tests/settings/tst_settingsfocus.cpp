// Tab through each page of the Settings window: the controls come in the order the
// page shows them, every one of them, also after the page rebuilt its rows; the
// scroll area around the page is no stop of its own, and the page still scrolls
// from the keyboard while a control on it has focus.
#include "SettingsRig.h"

#include "settings/SettingsPage.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/TabButton.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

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
        // A set of options (an exclusive button group) is one stop, at its first
        // option; arrow keys move between them.
        if (auto *option = qobject_cast<QAbstractButton *>(widget);
            option && option->group() && option->group()->exclusive() && option->group()->buttons().first() != option)
            continue;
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

} // namespace

class TestSettingsFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabFollowsThePage_data();
    void tabFollowsThePage();
    void pageScrollsFromAFocusedControl();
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
    SettingsRig rig;
    AppModel &model = rig.f.build();
    SettingsState state;
    state.setTab(SettingsTab::Capture);
    SettingsView view(model, state, rig.environment());
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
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
    QTest::keyClick(first, Qt::Key_PageDown);
    QTRY_VERIFY(bar->value() > 0);
    QTest::keyClick(first, Qt::Key_PageUp);
    QTRY_COMPARE(bar->value(), 0);
}

QTEST_MAIN(TestSettingsFocus)
#include "tst_settingsfocus.moc"
