// Every surface the user sees follows the appearance: pop-up lists, menus, tool
// tips, message boxes, the typed-question panel, the text fields with their
// placeholders and the mode symbols, after a live switch and after a dark start.
// Each is grabbed and judged on its pixels: the background is dark in dark and
// light in light, and the text or symbol stands out from it by at least 3:1. A
// destructive button's text stands out by 4.5:1 from every row of its face, whose
// shade runs from top to bottom, at rest, under the pointer, focused from the
// keyboard and pressed. A segmented picker's chosen segment also has a fill that
// tells apart from the others'.
#include "../settings/SettingsRig.h"

#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonStyle.h"
#include "capture/ui/KeyPanel.h"
#include "capture/ui/TellPanel.h"
#include "capture/ui/TellView.h"
#include "menubar/ui/MenuCombo.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/TrayIcon.h"
#include "platform/Appearance.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsWindowController.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

enum class Surface {
    MenuComboList,
    SettingsComboList,
    TrayMenu,
    ToolTip,
    MessageBox,
    TypedQuestionPanel,
    TypedQuestionNotes,
    AskPlaceholder,
    AskTyped,
    Instructions,
    SetupHelpLink,
    FollowUpPlaceholder,
    ModeSymbol,
    NewCodeButton,
    NewCodeButtonUnderPointer,
    NewCodeButtonFocused,
    NewCodeButtonPressed,
    DepthPicker,
    TextSizePicker,
    AppRulePicker,
};

// A grab and the part of it that holds the text or symbol with its background. Text
// fields are grabbed without focus: their cursor, drawn in the text colour, would
// stand in for a placeholder that does not show.
struct Shot
{
    QImage image;
    QRect area;
    // The least contrast of the text with its background.
    double textContrast = 3.0;
    // For a segmented picker: `area` is the chosen segment, this another one, and
    // their fills must tell apart.
    QRect otherSegment;
    // The background changes from row to row (a button's face): the text is judged
    // against each row's.
    bool rowByRow = false;
};

// The least contrast between a chosen segment's fill and the others'.
constexpr double segmentContrast = 1.5;

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double one = luminance(a);
    const double two = luminance(b);
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

// How often each opaque colour occurs in an area of the image.
QHash<QRgb, int> colourCounts(const QImage &image, const QRect &within)
{
    const QRect area = within.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) == 255)
                ++counts[pixel];
    return counts;
}

QRgb commonest(const QHash<QRgb, int> &counts)
{
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    return background;
}

// What is wrong with the shot for the appearance; empty when nothing is. The
// background is the commonest opaque colour of the area, the text the opaque
// colour that stands out most from it.
QString judge(const Shot &shot, bool dark)
{
    if (shot.image.isNull() || shot.area.isEmpty())
        return QStringLiteral("nothing grabbed");
    const QImage image = shot.image.convertToFormat(QImage::Format_ARGB32);
    const QHash<QRgb, int> counts = colourCounts(image, shot.area);
    if (counts.isEmpty())
        return QStringLiteral("nothing opaque");
    const QRgb background = commonest(counts);
    QRgb ink = background;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (contrast(QColor(it.key()), QColor(background)) > contrast(QColor(ink), QColor(background)))
            ink = it.key();
    const double backgroundLuminance = luminance(QColor(background));
    const double ratio = contrast(QColor(ink), QColor(background));
    QStringList faults;
    if (dark ? backgroundLuminance > 0.2 : backgroundLuminance < 0.4)
        faults << QStringLiteral("background %1 is not %2").arg(QColor(background).name(), dark ? "dark" : "light");
    if (shot.rowByRow) {
        // Each row's background is its commonest colour; the text's colour is the one
        // that stands out most from the row it is on, and the row it stands out
        // least from counts.
        const QRect area = shot.area.intersected(image.rect());
        QList<QRgb> behind;
        QRgb text = background;
        double most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QHash<QRgb, int> row = colourCounts(image, QRect(area.left(), y, area.width(), 1));
            behind.append(row.isEmpty() ? background : commonest(row));
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                if (const double apart = contrast(QColor(it.key()), QColor(behind.last())); apart > most) {
                    most = apart;
                    text = it.key();
                }
        }
        int worst = 0;
        for (int row = 1; row < behind.size(); ++row)
            if (contrast(QColor(text), QColor(behind.at(row))) < contrast(QColor(text), QColor(behind.at(worst))))
                worst = row;
        if (const double least = contrast(QColor(text), QColor(behind.value(worst, background)));
            least < shot.textContrast)
            faults << QStringLiteral("text %1 on %2 (row %3 of %4) stands out only %5:1")
                          .arg(QColor(text).name(), QColor(behind.value(worst, background)).name())
                          .arg(worst + 1)
                          .arg(behind.size())
                          .arg(least, 0, 'f', 2);
    } else if (ratio < shot.textContrast) {
        faults << QStringLiteral("text %1 on %2 stands out only %3:1")
                      .arg(QColor(ink).name(), QColor(background).name())
                      .arg(ratio, 0, 'f', 2);
    }
    if (!shot.otherSegment.isEmpty()) {
        // The other segment's fill may run from light to dark: its leading column,
        // short of the text, holds every shade of it, and the nearest one counts.
        const QRect column(shot.otherSegment.topLeft(), QSize(1, shot.otherSegment.height()));
        const QHash<QRgb, int> shades = colourCounts(image, column);
        QRgb nearest = background;
        double fills = 0;
        for (auto it = shades.constBegin(); it != shades.constEnd(); ++it)
            if (const double apart = contrast(QColor(background), QColor(it.key()));
                it == shades.constBegin() || apart < fills) {
                fills = apart;
                nearest = it.key();
            }
        if (fills < segmentContrast)
            faults << QStringLiteral("the chosen segment's %1 differs from the others' %2 only %3:1")
                          .arg(QColor(background).name(), QColor(nearest).name())
                          .arg(fills, 0, 'f', 2);
    }
    return faults.join(QStringLiteral("; "));
}

QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

template<typename T>
T *topLevel(const std::function<bool(T *)> &wanted)
{
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget *widget : all)
        if (auto *typed = qobject_cast<T *>(widget); typed && wanted(typed))
            return typed;
    return nullptr;
}

// Every surface over one controller; each is made on first use and kept, so a
// switch of appearance reaches it while it is open.
struct Surfaces
{
    SettingsRig rig;
    AppModel *model = nullptr;
    std::unique_ptr<MenuView> menu;
    std::unique_ptr<SettingsWindowController> settings;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<QMessageBox> box;
    std::unique_ptr<TellPanel> tell;
    std::unique_ptr<BalloonFooter> footer;
    std::unique_ptr<QWidget> tipAnchor;
    // A button held down by the test, let go of when it is done.
    QPointer<QAbstractButton> held;

    Surfaces()
    {
        // A service with a site, so that the API key's "Setup help" link shows.
        rig.f.account.site = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        model = &rig.f.build();
        model->setEngineKind(AppSettings::EngineKind::ApiKey);
    }

    ~Surfaces()
    {
        // Released away from the button, so it is not clicked.
        if (held)
            QTest::mouseRelease(held, Qt::LeftButton, {}, QPoint(-1, -1));
        QToolTip::hideText();
        if (tell)
            tell->close();
    }

    MenuView &menuView()
    {
        if (!menu) {
            menu = std::make_unique<MenuView>(*model, [] {}, [](const QUrl &) { return true; });
            menu->show();
            menu->refresh();
        }
        return *menu;
    }

    QWidget &settingsWindow(SettingsTab tab = SettingsTab::Answers)
    {
        if (!settings)
            settings = std::make_unique<SettingsWindowController>(*model, rig.environment());
        if (!settings->window() || !settings->window()->isVisible())
            settings->show(tab);
        return *settings->window();
    }

    // The chosen segment and another of the first segmented picker on a page.
    Shot pickerShot(SettingsTab tab)
    {
        QWidget &window = settingsWindow(tab);
        auto *picker = window.findChild<SegmentedPicker *>();
        if (!picker || !picker->value())
            return {};
        QAbstractButton *chosen = nullptr;
        QAbstractButton *other = nullptr;
        for (QAbstractButton *segment : picker->buttons())
            (segment->isChecked() ? chosen : other) = segment;
        if (!chosen || !other)
            return {};
        // Inside the frame, which both share; grabbed on its own, wherever the page stands.
        const auto inner = [](QWidget *segment) { return segment->geometry().adjusted(3, 3, -3, -3); };
        return {picker->grab().toImage(), inner(chosen), 3.0, inner(other)};
    }

    enum class Pose { AtRest, UnderPointer, Focused, Pressed };

    // The destructive button of the confirmation of a new pairing code, in a pose.
    Shot newCodeShot(Pose pose)
    {
        QWidget &window = settingsWindow(SettingsTab::Companion);
        auto *make = topLevel<QMessageBox>([](QMessageBox *box) {
            return box->objectName() == QStringLiteral("newCodeDialog");
        });
        if (!make) {
            QAbstractButton *ask = findButton(&window, QStringLiteral("New code…"));
            if (!ask)
                return {};
            ask->click();
            make = topLevel<QMessageBox>([](QMessageBox *box) {
                return box->objectName() == QStringLiteral("newCodeDialog");
            });
        }
        auto *button = make ? make->findChild<QPushButton *>(QStringLiteral("makeNewCode")) : nullptr;
        if (!button)
            return {};
        switch (pose) {
        case Pose::AtRest:
            break;
        case Pose::UnderPointer:
            // The pointer enters the box's window over the button, as the window system
            // tells it: Qt hands the entry on to the button.
            if (!button->underMouse()) {
                const QPoint over = button->mapTo(make, button->rect().center());
                QEnterEvent enter(over, over, make->mapToGlobal(over));
                QCoreApplication::sendEvent(make->windowHandle(), &enter);
            }
            if (!button->underMouse())
                return {};
            break;
        case Pose::Focused:
            // Shift+Tab from the default button, so the style draws its keyboard focus.
            if (!QTest::qWaitForWindowActive(make))
                return {};
            for (int step = 0; step < 4 && !button->hasFocus() && QApplication::focusWidget(); ++step)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            if (!button->hasFocus())
                return {};
            break;
        case Pose::Pressed:
            if (!button->isDown()) {
                QTest::mousePress(button, Qt::LeftButton);
                held = button;
            }
            if (!button->isDown())
                return {};
            break;
        }
        // Its face inside the frame (an outline and a lighter line), every row of it.
        Shot shot{make->grab().toImage(), inWindow(button).adjusted(2, 2, -2, -2), 4.5, {}};
        shot.rowByRow = true;
        return shot;
    }

    // An entry of the open list that is not the current one, in the list's window.
    static Shot listShot(QComboBox *combo)
    {
        if (!combo->view()->isVisible())
            combo->showPopup();
        QAbstractItemView *list = combo->view();
        const int row = combo->currentIndex() == 1 ? 0 : 1;
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QWidget *window = list->window();
        return {window->grab().toImage(),
                QRect(list->viewport()->mapTo(window, item.topLeft()), item.size())};
    }

    Shot shot(Surface surface)
    {
        switch (surface) {
        case Surface::MenuComboList:
            return listShot(menuView().findChild<MenuCombo *>(QStringLiteral("actionMenu")));
        case Surface::SettingsComboList: {
            QComboBox *combo = nullptr;
            for (QComboBox *candidate : settingsWindow().findChildren<QComboBox *>())
                if (candidate->isVisibleTo(&settingsWindow()) && candidate->count() > 1) {
                    combo = candidate;
                    break;
                }
            if (!combo)
                return {};
            return listShot(combo);
        }
        case Surface::TrayMenu: {
            if (!tray)
                tray = std::make_unique<TrayIcon>(*model);
            QMenu *trayMenu = topLevel<QMenu>([](QMenu *candidate) {
                const QList<QAction *> actions = candidate->actions();
                return std::any_of(actions.cbegin(), actions.cend(), [](const QAction *action) {
                    return action->text() == QStringLiteral("Quit Brindlark");
                });
            });
            if (!trayMenu)
                return {};
            if (!trayMenu->isVisible())
                trayMenu->popup(QPoint(40, 40));
            const QList<QAction *> actions = trayMenu->actions();
            // "Settings…", an entry not under the pointer.
            return {trayMenu->grab().toImage(), trayMenu->actionGeometry(actions.at(1))};
        }
        case Surface::ToolTip: {
            if (!tipAnchor) {
                tipAnchor = std::make_unique<QWidget>();
                tipAnchor->resize(200, 100);
                tipAnchor->show();
                // A tip closes when a window activates: the anchor's own activation first.
                if (!QTest::qWaitForWindowActive(tipAnchor.get()))
                    return {};
            }
            const auto shown = [] {
                return topLevel<QWidget>([](QWidget *candidate) {
                    return candidate->inherits("QTipLabel") && candidate->isVisible();
                });
            };
            if (!shown())
                QToolTip::showText(tipAnchor->mapToGlobal(QPoint(20, 20)), QStringLiteral("Brindlark"),
                                   tipAnchor.get());
            QWidget *tip = shown();
            if (!tip)
                return {};
            return {tip->grab().toImage(), tip->rect()};
        }
        case Surface::MessageBox: {
            if (!box) {
                box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Brindlark"),
                                                    QStringLiteral("Switch it on now?"),
                                                    QMessageBox::Yes | QMessageBox::No);
                box->show();
            }
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            return {box->grab().toImage(), inWindow(label)};
        }
        case Surface::TypedQuestionPanel:
        case Surface::TypedQuestionNotes: {
            if (!tell) {
                tell = std::make_unique<TellPanel>(rig.f.timers);
                tell->show();
            }
            KeyPanel *panel = tell->panel();
            if (!panel)
                return {};
            auto *view = panel->findChild<TellView *>();
            QLineEdit *field = view->field();
            field->clearFocus();
            return {panel->grab().toImage(),
                    inWindow(surface == Surface::TypedQuestionNotes ? static_cast<QWidget *>(view->notesLabel())
                                                                     : field)};
        }
        case Surface::AskPlaceholder:
        case Surface::AskTyped: {
            auto *ask = menuView().findChild<QLineEdit *>(QStringLiteral("askBox"));
            ask->setText(surface == Surface::AskTyped ? QStringLiteral("What does this mean?") : QString());
            ask->clearFocus();
            return {menuView().grab().toImage(), inWindow(ask)};
        }
        case Surface::Instructions: {
            auto *editor = findNamed<QPlainTextEdit>(&settingsWindow(), QStringLiteral("Your own instructions"));
            if (editor->toPlainText().isEmpty())
                editor->setPlainText(QStringLiteral("Keep it short."));
            editor->clearFocus();
            return {settingsWindow().grab().toImage(), inWindow(editor)};
        }
        case Surface::SetupHelpLink: {
            QAbstractButton *link = findButton(&settingsWindow(), QStringLiteral("Setup help"));
            if (!link || !link->isVisibleTo(&settingsWindow()))
                return {};
            return {settingsWindow().grab().toImage(), inWindow(link)};
        }
        case Surface::FollowUpPlaceholder: {
            if (!footer) {
                footer = std::make_unique<BalloonFooter>();
                footer->resize(360, footer->sizeHint().height());
                footer->show();
                // As the balloon does when the appearance switches.
                QObject::connect(&Appearance::shared(), &Appearance::darkChanged, footer.get(),
                                 [this] { BalloonStyle::retint(footer.get()); });
            }
            footer->field()->clearFocus();
            return {footer->grab().toImage(), inWindow(footer->field())};
        }
        case Surface::NewCodeButton:
            return newCodeShot(Pose::AtRest);
        case Surface::NewCodeButtonUnderPointer:
            return newCodeShot(Pose::UnderPointer);
        case Surface::NewCodeButtonFocused:
            return newCodeShot(Pose::Focused);
        case Surface::NewCodeButtonPressed:
            return newCodeShot(Pose::Pressed);
        case Surface::DepthPicker:
            return pickerShot(SettingsTab::Answers);
        case Surface::TextSizePicker:
            return pickerShot(SettingsTab::Display);
        case Surface::AppRulePicker:
            return pickerShot(SettingsTab::Capture);
        case Surface::ModeSymbol: {
            auto *combo = menuView().findChild<MenuCombo *>(QStringLiteral("actionMenu"));
            // The symbol sits at the start of the box's text field, centred in its height.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.frame = true;
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            QRect icon(QPoint(0, 0), combo->iconSize());
            icon.moveCenter(field.center());
            icon.moveLeft(field.left());
            // With a little of the box around it, short of the text that follows.
            return {menuView().grab().toImage(),
                    icon.adjusted(-3, -3, 2, 3).translated(combo->mapTo(combo->window(), QPoint(0, 0)))};
        }
        }
        return {};
    }
};

} // namespace

class TestAppearanceSurfaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Appearance::shared().force(false); }
    void cleanup() { Appearance::shared().force(std::nullopt); }

    void surfacesFollowTheAppearance_data()
    {
        QTest::addColumn<int>("surface");
        QTest::addColumn<bool>("darkStart");
        const std::pair<Surface, const char *> surfaces[] = {
            {Surface::MenuComboList, "menu window list"},
            {Surface::SettingsComboList, "Settings list"},
            {Surface::TrayMenu, "tray menu"},
            {Surface::ToolTip, "tooltip"},
            {Surface::MessageBox, "message box"},
            {Surface::TypedQuestionPanel, "typed-question panel"},
            {Surface::TypedQuestionNotes, "typed-question notes"},
            {Surface::AskPlaceholder, "ask box placeholder"},
            {Surface::AskTyped, "ask box text"},
            {Surface::Instructions, "instructions editor"},
            {Surface::SetupHelpLink, "setup help link"},
            {Surface::FollowUpPlaceholder, "follow-up placeholder"},
            {Surface::ModeSymbol, "mode symbol"},
            {Surface::NewCodeButton, "make a new code button"},
            {Surface::NewCodeButtonUnderPointer, "make a new code button under the pointer"},
            {Surface::NewCodeButtonFocused, "make a new code button focused"},
            {Surface::NewCodeButtonPressed, "make a new code button pressed"},
            {Surface::DepthPicker, "depth picker"},
            {Surface::TextSizePicker, "text size picker"},
            {Surface::AppRulePicker, "apps rule picker"},
        };
        for (const auto &[surface, name] : surfaces) {
            QTest::addRow("%s, live switch", name) << int(surface) << false;
            QTest::addRow("%s, dark start", name) << int(surface) << true;
        }
    }

    void surfacesFollowTheAppearance()
    {
        QFETCH(int, surface);
        QFETCH(bool, darkStart);
        const auto which = Surface(surface);
        Appearance &appearance = Appearance::shared();
        Surfaces surfaces;
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-"));
        const auto check = [&](bool dark) {
            const Shot shot = surfaces.shot(which);
            QDir().mkpath(QStringLiteral("screenshots"));
            shot.image.save(QStringLiteral("screenshots/%1-%2.png").arg(name, dark ? "dark" : "light"));
            return judge(shot, dark);
        };
        QString fault;
        if (darkStart) {
            appearance.force(true);
        } else {
            QTRY_VERIFY2((fault = check(false)).isEmpty(), qPrintable(fault));
            appearance.force(true);
        }
        QTRY_VERIFY2((fault = check(true)).isEmpty(), qPrintable(fault));
        appearance.force(false);
        QTRY_VERIFY2((fault = check(false)).isEmpty(), qPrintable(fault));
    }
};

QTEST_MAIN(TestAppearanceSurfaces)
#include "tst_appearancesurfaces.moc"
