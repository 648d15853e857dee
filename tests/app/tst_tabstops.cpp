// Tab goes once around each window of the program: the menu window, every Settings
// page, History (list, card, map), the balloon and the typed-question panel. Every
// stop is a control a person can see and act on (shown, enabled, with a size, not a
// bare container, scroll area or viewport) and says what it is: its accessible name
// is not empty, its role fits the control, it exposes the states a screen reader
// reads (focusable and focused; checked for what can be checked), and it shows the
// focus (its pixels differ with and without it, and what changes stands out from
// what it covers by at least 3:1, all round what it marks). While a stop has the
// focus no other accessible object of the window says it is focused. Accessibility is on, as with a
// screen reader running. Every field and every button that shows only a symbol has
// a name too, whether Tab reaches it or not, and every list is heard by its row's
// label with its current entry as its value.
#include "../balloon/BalloonRig.h"
#include "../history/LibraryRig.h"
#include "../settings/SettingsRig.h"

#include "balloon/ui/BalloonView.h"
#include "library/CardDetail.h"
#include "capture/ui/KeyPanel.h"
#include "capture/ui/TellPanel.h"
#include "capture/ui/TellView.h"
#include "menubar/ui/LabeledRow.h"
#include "menubar/ui/MenuView.h"
#include "settings/Row.h"
#include "settings/SettingsWindowController.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

enum class Window { Menu, Settings, HistoryList, HistoryCard, HistoryMap, Balloon, TypedQuestion };

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

QString describe(const QWidget *widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return QStringLiteral("%1 \"%2\" %3x%4 at %5,%6")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
        .arg(widget->width())
        .arg(widget->height())
        .arg(at.x())
        .arg(at.y());
}

// A widget that only holds or scrolls others: it shows nothing of its own when it
// has the focus, and nothing happens when a person acts on it.
bool isContainer(const QWidget *widget)
{
    if (qobject_cast<const QScrollArea *>(widget) || qobject_cast<const QStackedWidget *>(widget))
        return true;
    const QMetaObject *kind = widget->metaObject();
    if (kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject
        || kind == &QAbstractScrollArea::staticMetaObject)
        return true;
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// What keeps a Tab stop from being one a person can use; empty when nothing does.
QStringList stopFaults(QWidget *widget, const QWidget *window)
{
    QStringList faults;
    if (widget->window() != window)
        faults << QStringLiteral("in another window");
    if (!widget->isVisible())
        faults << QStringLiteral("hidden");
    if (!widget->isEnabled())
        faults << QStringLiteral("disabled");
    if (widget->width() <= 0 || widget->height() <= 0)
        faults << QStringLiteral("no size");
    if (isContainer(widget))
        faults << QStringLiteral("a container");
    if (accessibleName(widget).isEmpty())
        faults << QStringLiteral("no accessible name");
    return faults;
}

QString roleName(QAccessible::Role role)
{
    const char *key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(int(role), 16);
}

// Controls whose focus ring does not yet stand out by 3:1 all round, still to be
// mended: the map, where Tab lands on a node that lights its links as well as
// its ring. Every other stop must show a ring that does.
bool ringStillFaint(const QWidget *widget)
{
    const QByteArray kind = widget->metaObject()->className();
    return kind == "GraphView";
}

// One Tab stop as it was when the focus reached it.
struct Stop
{
    QPointer<QWidget> widget;
    // The stop's own pixels while it had the focus.
    QImage focused;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    // Every accessible object of the window that said it was focused then.
    QStringList focusedObjects;
};

// The shown accessible objects under `face` that report the focused state,
// described, leaving out `stop` and what it holds (a list's current row).
void collectFocused(QAccessibleInterface *face, const QObject *stop, QStringList *found, int depth = 0)
{
    // What is not shown (a closed list's pop-up) is nothing a person or a screen reader is on.
    if (!face || !face->isValid() || face->state().invisible || depth > 40)
        return;
    if (stop && face->object() == stop)
        return;
    if (face->state().focused) {
        const QObject *object = face->object();
        *found << QStringLiteral("%1 \"%2\"").arg(object ? QString::fromLatin1(object->metaObject()->className())
                                                           : roleName(face->role()),
                                                    face->text(QAccessible::Name).left(40));
    }
    for (int i = 0; i < face->childCount(); ++i)
        collectFocused(face->child(i), stop, found, depth + 1);
}

// WCAG's relative luminance of a colour, and the contrast ratio of two.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double s = value / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the focus changes in a control's place on the screen: the pixels that
// differ with and without it, and how many of those stand out by at least 3:1
// from the pixels around them that the focus leaves alone. A ring is seen when
// those make at least a line all round the place they mark (the box of what
// changes), a little short for rounded corners: a sparse dotted box or a faint
// outline is not.
struct Ring
{
    int changed = 0;
    int strong = 0;
    QRect box;
    double best = 1;

    // The pixels of a solid one-pixel line round the box; a box one or two
    // pixels across (a text cursor) is such a line itself.
    int round() const
    {
        if (box.width() <= 2 || box.height() <= 2)
            return box.width() * box.height();
        return 2 * (box.width() + box.height()) - 4;
    }
    bool seen() const { return changed > 0 && strong >= 0.7 * round(); }
    QString describe() const
    {
        return QStringLiteral("%1 pixels change in a %2x%3 box, %4 of them by 3:1 or more (at best %5:1); a line "
                              "all round wants %6")
            .arg(changed)
            .arg(box.width())
            .arg(box.height())
            .arg(strong)
            .arg(best, 0, 'f', 2)
            .arg(int(std::ceil(0.7 * round())));
    }
};

// The control's place in its window, as the screen shows it, a few pixels
// wider all round for a ring drawn outside the control.
QImage placeOnScreen(QWidget *widget)
{
    QWidget *window = widget->window();
    const QRect place = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-3, -3, 3, 3);
    return window->grab(place & window->rect()).toImage().convertToFormat(QImage::Format_RGB32);
}

Ring measureRing(QWidget *widget)
{
    // In view in every scroll area around it, as Tab would bring it.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(widget, 0, 0);
    widget->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage with = placeOnScreen(widget);
    widget->clearFocus();
    QApplication::processEvents();
    const QImage without = placeOnScreen(widget);
    Ring ring;
    if (with.size() != without.size())
        return ring;
    const auto changed = [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); };
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (!changed(x, y))
                continue;
            ++ring.changed;
            ring.box |= QRect(x, y, 1, 1);
            // Against what surrounds it: the pixels near it that the focus leaves
            // as they were, on whichever side stands out least; deep inside a
            // thick ring, against what it covers.
            const QRgb a = with.pixel(x, y);
            double ratio = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= with.width() || ny >= with.height() || changed(nx, ny))
                        continue;
                    const double against = contrast(a, with.pixel(nx, ny));
                    ratio = ratio == 0 ? against : std::min(ratio, against);
                }
            }
            if (ratio == 0)
                ratio = contrast(a, without.pixel(x, y));
            ring.best = std::max(ring.best, ratio);
            if (ratio >= 3.0)
                ++ring.strong;
        }
    }
    return ring;
}

// Presses Tab in the window until the focus comes back to the first control it
// reached; the controls it stopped on, in order. `trouble` tells why a round was
// not completed.
QList<Stop> tabAround(QWidget *window, QString *trouble)
{
    QList<Stop> stops;
    auto reached = [&stops](const QWidget *widget) {
        return std::any_of(stops.begin(), stops.end(), [widget](const Stop &stop) { return stop.widget == widget; });
    };
    QWidget *previous = QApplication::focusWidget();
    // The map walks its own nodes with Tab before it lets the focus go on: a control
    // may keep the focus for a few presses, but a window's only control keeps it for all.
    constexpr int presses = 400;
    constexpr int staysAtMost = 40;
    int stayed = 0;
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now) {
            *trouble = QStringLiteral("Tab from %1 leaves no control focused")
                           .arg(previous ? describe(previous) : QStringLiteral("nothing"));
            return stops;
        }
        if (!stops.isEmpty() && now == stops.first().widget && previous != now)
            return stops;
        stayed = now == previous ? stayed + 1 : 0;
        if (stayed > staysAtMost) {
            if (stops.size() != 1)
                *trouble = QStringLiteral("Tab stays on %1").arg(describe(now));
            return stops;
        }
        if (!reached(now)) {
            Stop stop;
            stop.widget = now;
            stop.focused = now->grab().toImage();
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(now)) {
                stop.role = face->role();
                stop.state = face->state();
            }
            collectFocused(QAccessible::queryAccessibleInterface(window), now, &stop.focusedObjects);
            stops.append(stop);
        }
        previous = now;
    }
    *trouble = QStringLiteral("Tab never came back to %1").arg(describe(stops.first().widget));
    return stops;
}

// The roles that say what a control of this kind is; empty where any role that says
// something will do (the program's own controls).
QList<QAccessible::Role> fittingRoles(const QWidget *widget)
{
    using A = QAccessible;
    if (qobject_cast<const QComboBox *>(widget))
        return {A::ComboBox};
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget))
        return {A::EditableText, A::StaticText, A::Document};
    if (qobject_cast<const QAbstractSpinBox *>(widget))
        return {A::SpinBox};
    if (qobject_cast<const QAbstractSlider *>(widget))
        return {A::Slider, A::ScrollBar, A::Dial};
    if (qobject_cast<const QTabBar *>(widget))
        return {A::PageTabList};
    if (qobject_cast<const QAbstractItemView *>(widget))
        return {A::List, A::Tree, A::Table, A::PageTabList};
    if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (button->isCheckable())
            return {A::CheckBox, A::RadioButton, A::PageTab, A::Button};
        return {A::Button, A::ButtonMenu, A::ButtonDropDown, A::Link, A::PageTab, A::MenuItem};
    }
    return {};
}

// What keeps a stop's role from telling a screen reader what it is.
QStringList roleFaults(const Stop &stop)
{
    QStringList faults;
    // What AT-SPI hears as a filler, a panel or nothing at all.
    const QList<QAccessible::Role> empty{QAccessible::NoRole, QAccessible::Client,   QAccessible::Whitespace,
                                         QAccessible::Pane,   QAccessible::Grouping, QAccessible::Window,
                                         QAccessible::Border};
    const QList<QAccessible::Role> fitting = fittingRoles(stop.widget);
    if (empty.contains(stop.role) || (!fitting.isEmpty() && !fitting.contains(stop.role)))
        faults << QStringLiteral("role %1").arg(roleName(stop.role));
    return faults;
}

// The states a screen reader needs that a stop does not expose.
QStringList stateFaults(const Stop &stop)
{
    QStringList faults;
    if (!stop.state.focusable)
        faults << QStringLiteral("not focusable");
    if (!stop.state.focused)
        faults << QStringLiteral("not focused while it has the focus");
    if (auto *button = qobject_cast<const QAbstractButton *>(stop.widget.data()); button && button->isCheckable()) {
        if (!stop.state.checkable)
            faults << QStringLiteral("not checkable");
        if (bool(stop.state.checked) != button->isChecked())
            faults << QString::fromLatin1(button->isChecked() ? "checked, but not exposed so" : "exposed as checked");
    }
    return faults;
}

// A field a person types into, or a button whose face has no text: either must
// say what it is by its accessible name.
bool needsItsOwnName(const QWidget *widget)
{
    // A combo box's or spin box's own line edit: the box carries the name.
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent))
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().trimmed().isEmpty();
    return false;
}

// Each row's window over the controller's fakes or the balloon's rig, shown and active.
struct Windows
{
    std::unique_ptr<SettingsRig> settingsRig;
    std::unique_ptr<SettingsWindowController> settings;
    std::unique_ptr<MenuView> menu;
    std::unique_ptr<LibraryRig> library;
    std::unique_ptr<BalloonRig> balloonRig;
    std::unique_ptr<BalloonState> balloonState;
    std::unique_ptr<BalloonView> balloon;
    std::unique_ptr<TellPanel> tell;

    ~Windows()
    {
        if (tell)
            tell->close();
    }

    static Card menuCard(AppFixture &f, const QString &snippet)
    {
        CardSource source;
        source.appName = QStringLiteral("Reader");
        Card card = Card::make(snippet, source, f.clock);
        Turn turn = Turn::make(BrindMode(), false, f.clock);
        turn.state = TurnState::Done;
        turn.answer = QStringLiteral("An answer.");
        card.turns.append(turn);
        return card;
    }

    // Three cards that share a topic, so a card shows chips and connected answers.
    void historyCards()
    {
        const QStringList topics{QStringLiteral("Optics"), QStringLiteral("Light")};
        library->setCards({library->card(QStringLiteral("Refraction"), topics, -7200),
                           library->card(QStringLiteral("Snell's law"), topics, -3600),
                           library->card(QStringLiteral("Total internal reflection"), topics)});
    }

    QWidget *open(Window which, SettingsTab::Value tab)
    {
        switch (which) {
        case Window::Menu: {
            settingsRig = std::make_unique<SettingsRig>();
            settingsRig->f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
            AppModel &model = settingsRig->f.build();
            model.setAccessibilityGranted(true);
            model.setStandingNotes({QStringLiteral("I'm learning optics.")});
            model.store().append(menuCard(settingsRig->f, QStringLiteral("Refraction")));
            model.store().append(menuCard(settingsRig->f, QStringLiteral("Snell's law")));
            menu = std::make_unique<MenuView>(model, [] {}, [](const QUrl &) { return true; });
            menu->show();
            menu->refresh();
            return menu.get();
        }
        case Window::Settings: {
            settingsRig = std::make_unique<SettingsRig>();
            AppModel &model = settingsRig->f.build();
            model.setEngineKind(AppSettings::EngineKind::ApiKey);
            settings = std::make_unique<SettingsWindowController>(model, settingsRig->environment());
            settings->show(tab);
            return settings->window();
        }
        case Window::HistoryList:
        case Window::HistoryCard:
        case Window::HistoryMap: {
            library = std::make_unique<LibraryRig>();
            historyCards();
            const QList<Card> cards = library->model->store().cards();
            if (which == Window::HistoryCard)
                library->controller->show(cards.first().id);
            else
                library->controller->show();
            // The list filtered by a topic: its chip is on.
            if (which == Window::HistoryList)
                library->state().setTopic(MemoryIndex::topicKey(QStringLiteral("Light")));
            if (which == Window::HistoryMap)
                library->state().setTab(LibraryState::Tab::Map);
            return library->window();
        }
        case Window::Balloon: {
            balloonRig = std::make_unique<BalloonRig>();
            const QStringList topics{QStringLiteral("Hash tables")};
            for (int i = 0; i < 3; ++i)
                balloonRig->addCard(QStringLiteral("earlier %1").arg(i),
                                    {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))},
                                    CardSource::Kind::Selection, topics);
            const Card card = balloonRig->addCard(
                QStringLiteral("open addressing"),
                {BalloonRig::turn(TurnState::Done,
                                  QStringLiteral("Probing finds the next free slot.\n\n```python\n"
                                                 "slot = (hash(key) + step) % size\n```"))},
                CardSource::Kind::Selection, topics);
            balloonRig->memory.rebuild(balloonRig->store.cards());
            balloonState = std::make_unique<BalloonState>(card.id);
            balloon = balloonRig->view(*balloonState);
            return balloon.get();
        }
        case Window::TypedQuestion: {
            settingsRig = std::make_unique<SettingsRig>();
            tell = std::make_unique<TellPanel>(settingsRig->f.timers);
            tell->show();
            return tell->panel();
        }
        }
        return nullptr;
    }
};

} // namespace

Q_DECLARE_METATYPE(Window)

class TestTabStops : public QObject
{
    Q_OBJECT

    // One row per window, and per page of Settings.
    static void addWindows()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<int>("tab");
        QTest::newRow("menu window") << Window::Menu << int(SettingsTab::General);
        const std::pair<SettingsTab::Value, const char *> pages[] = {
            {SettingsTab::Modes, "Modes"},     {SettingsTab::Answers, "Answers"}, {SettingsTab::Display, "Display"},
            {SettingsTab::Memory, "Memory"},   {SettingsTab::Capture, "Capture"}, {SettingsTab::Apps, "Apps"},
            {SettingsTab::General, "General"}, {SettingsTab::Companion, "Companion"},
        };
        for (const auto &[page, name] : pages)
            QTest::addRow("Settings, %s", name) << Window::Settings << int(page);
        QTest::newRow("History, list") << Window::HistoryList << 0;
        QTest::newRow("History, card") << Window::HistoryCard << 0;
        QTest::newRow("History, map") << Window::HistoryMap << 0;
        QTest::newRow("balloon") << Window::Balloon << 0;
        QTest::newRow("typed-question panel") << Window::TypedQuestion << 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As with a screen reader running: interfaces are made and events sent.
        QAccessible::setActive(true);
        // A field shows the focus by its text cursor: keep it lit rather than blinking.
        QApplication::setCursorFlashTime(0);
    }
    void init() { Appearance::shared().force(false); }
    void cleanup() { Appearance::shared().force(std::nullopt); }

    void everyTabStopShowsAndHasAName_data() { addWindows(); }

    void everyTabStopShowsAndHasAName()
    {
        QFETCH(Window, window);
        QFETCH(int, tab);
        Windows windows;
        QWidget *shown = windows.open(window, SettingsTab::Value(tab));
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QString trouble;
        const QList<Stop> stops = tabAround(shown, &trouble);
        QStringList faults;
        if (!trouble.isEmpty())
            faults << trouble;
        QStringList route;
        QStringList roles;
        QStringList states;
        for (const Stop &stop : stops) {
            if (!stop.widget) {
                faults << QStringLiteral("a stop was deleted while Tab went round");
                continue;
            }
            route << describe(stop.widget);
            if (const QStringList wrong = stopFaults(stop.widget, shown); !wrong.isEmpty())
                faults << describe(stop.widget) + QStringLiteral(": ") + wrong.join(QStringLiteral(", "));
            if (const QStringList wrong = roleFaults(stop); !wrong.isEmpty())
                roles << describe(stop.widget) + QStringLiteral(": ") + wrong.join(QStringLiteral(", "));
            if (const QStringList wrong = stateFaults(stop); !wrong.isEmpty())
                states << describe(stop.widget) + QStringLiteral(": ") + wrong.join(QStringLiteral(", "));
        }
        // Each stop again without the focus: its pixels must differ.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QStringList unseen;
        for (const Stop &stop : stops)
            if (stop.widget && stop.widget->grab().toImage() == stop.focused)
                unseen << describe(stop.widget) + QStringLiteral(": looks the same with and without the focus");
        // Only the stop says it has the focus: a screen reader follows one object.
        QStringList doubled;
        for (const Stop &stop : stops)
            if (stop.widget && !stop.focusedObjects.isEmpty())
                doubled << describe(stop.widget) + QStringLiteral(": focused together with ")
                               + stop.focusedObjects.join(QStringLiteral(", "));
        // Its ring, where the screen shows it.
        QStringList faint;
        QStringList knownFaint;
        for (const Stop &stop : stops) {
            if (!stop.widget)
                continue;
            if (const Ring ring = measureRing(stop.widget); !ring.seen()) {
                const QString fault = describe(stop.widget) + QStringLiteral(": ") + ring.describe();
                qWarning("faint focus ring: %s", qPrintable(fault));
                (ringStillFaint(stop.widget) ? knownFaint : faint) << fault;
            }
        }
        const QString round = QStringLiteral("\n  (round: ") + route.join(QStringLiteral(" -> ")) + QStringLiteral(")");
        auto report = [&round](const QStringList &found) {
            return QStringLiteral("\n  ") + found.join(QStringLiteral("\n  ")) + round;
        };
        QVERIFY2(stops.size() > 0, "Tab reaches no control");
        QVERIFY2(faults.isEmpty(), qPrintable(report(faults)));
        QVERIFY2(roles.isEmpty(), qPrintable(report(roles)));
        QVERIFY2(states.isEmpty(), qPrintable(report(states)));
        QVERIFY2(unseen.isEmpty(), qPrintable(report(unseen)));
        QVERIFY2(doubled.isEmpty(), qPrintable(report(doubled)));
        QVERIFY2(faint.isEmpty(), qPrintable(report(faint)));
        if (!knownFaint.isEmpty())
            QEXPECT_FAIL("", "some controls' focus rings are still below 3:1 (see ringStillFaint)", Continue);
        QVERIFY2(knownFaint.isEmpty(), qPrintable(report(knownFaint)));
    }

    void everyFieldAndSymbolButtonHasAName_data() { addWindows(); }

    void everyFieldAndSymbolButtonHasAName()
    {
        QFETCH(Window, window);
        QFETCH(int, tab);
        Windows windows;
        QWidget *shown = windows.open(window, SettingsTab::Value(tab));
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QStringList faults;
        const QList<QWidget *> all = shown->findChildren<QWidget *>();
        for (QWidget *widget : all)
            if (widget->isVisible() && needsItsOwnName(widget) && accessibleName(widget).isEmpty())
                faults << describe(widget) + QStringLiteral(" (parent ")
                              + QString::fromLatin1(widget->parentWidget()->metaObject()->className())
                              + QStringLiteral("): no accessible name");
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }

    void everyRowControlIsHeardByItsLabel_data() { addWindows(); }

    // A list, field or switch that is the control of a labelled row is named by that
    // label; a list's current entry is its value, not its name.
    void everyRowControlIsHeardByItsLabel()
    {
        QFETCH(Window, window);
        QFETCH(int, tab);
        Windows windows;
        QWidget *shown = windows.open(window, SettingsTab::Value(tab));
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QStringList faults;
        int checked = 0;
        const QList<QWidget *> all = shown->findChildren<QWidget *>();
        for (QWidget *widget : all) {
            if (!widget->isVisible())
                continue;
            QString label;
            if (auto *row = qobject_cast<Row *>(widget->parentWidget()); row && row->control() == widget)
                label = row->label();
            else if (auto *menuRow = qobject_cast<LabeledRow *>(widget->parentWidget());
                     menuRow && menuRow->content() == widget)
                label = menuRow->label();
            const auto *button = qobject_cast<const QAbstractButton *>(widget);
            const bool isSwitch = button && button->isCheckable() && button->text().isEmpty();
            auto *list = qobject_cast<QComboBox *>(widget);
            if (label.isEmpty() || !(list || isSwitch || qobject_cast<QLineEdit *>(widget)))
                continue;
            ++checked;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(face);
            const QString name = face->text(QAccessible::Name);
            if (name != label)
                faults << describe(widget) + QStringLiteral(": heard as \"%1\", its row says \"%2\"").arg(name, label);
            if (list && face->text(QAccessible::Value) != list->currentText())
                faults << describe(widget)
                              + QStringLiteral(": its value is \"%1\", it shows \"%2\"")
                                    .arg(face->text(QAccessible::Value), list->currentText());
        }
        if (checked == 0)
            QSKIP("no labelled row in this window");
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }

    // The card pane is no Tab stop, yet Page Down from a control in it still scrolls it.
    void pageDownInTheCardScrollsIt()
    {
        LibraryRig rig;
        Card card = rig.card(QStringLiteral("Refraction"));
        card.turns.first().answer =
            QStringList(80, QStringLiteral("Light bends as it enters glass.")).join(QStringLiteral("\n\n"));
        rig.setCards({card});
        rig.controller->show(card.id);
        QVERIFY(QTest::qWaitForWindowActive(rig.window()));
        auto *detail = rig.window()->findChild<CardDetail *>();
        QVERIFY(detail);
        QScrollBar *bar = detail->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QAbstractButton *open = findButton(detail, QStringLiteral("Open in a window"));
        QVERIFY(open && open->isEnabled());
        open->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.window()->windowHandle(), Qt::Key_PageDown);
        QVERIFY(open->hasFocus());
        QVERIFY(bar->value() > 0);
    }
};

QTEST_MAIN(TestTabStops)
#include "tst_tabstops.moc"
