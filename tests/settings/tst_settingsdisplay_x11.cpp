// The Display page in the real Settings window on a scratch desktop: the
// screen-sharing picture moves and stops when the page goes, every setting of the
// page survives a new controller, and how the page looks in light, dark and right
// to left.
#include "KeyboardChoice.h"
#include "ScreenshotDir.h"
#include "SettingsRig.h"

#include "platform/Appearance.h"
#include "settings/DisplayTab.h"
#include "settings/PlaceCard.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShareArt.h"
#include "settings/Switch.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QtTest>

namespace {

// Scrolls the control into view and clicks its middle.
void click(SettingsWindowController &controller, QWidget *widget)
{
    QVERIFY(widget);
    controller.view()->scrollArea()->ensureWidgetVisible(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

DisplayTab *displayPage(SettingsWindowController &controller)
{
    return qobject_cast<DisplayTab *>(controller.view()->page());
}

QImage shown(SettingsWindowController &controller, QWidget *widget)
{
    QWidget *window = controller.window();
    return window->grab(QRect(widget->mapTo(window, QPoint()), widget->size())).toImage();
}

} // namespace

class TestSettingsDisplayX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::shared().forceReducedMotion(false); }

    void sharePictureMovesAndStopsWithThePage()
    {
        Appearance::shared().force(false);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::Display);
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        DisplayTab *page = displayPage(controller);
        QVERIFY(page);
        QPointer<ShareArt> art = page->shareArt();
        controller.view()->scrollArea()->ensureWidgetVisible(art);
        QVERIFY(art->isRunning());
        const QImage first = shown(controller, art);
        QTRY_VERIFY_WITH_TIMEOUT(shown(controller, art) != first, 15000);

        // Closing the window stops it; showing it again starts over.
        controller.window()->close();
        QTRY_VERIFY(!controller.window()->isVisible());
        QVERIFY(!art->isRunning());
        controller.show(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        QVERIFY(art->isRunning());
        QCOMPARE(art->frame().phase, ShareArt::Phase::Answered);

        // Another page: the picture is hidden at once and then goes.
        controller.show(SettingsTab::General);
        QVERIFY(!art || !art->isRunning());
        QTRY_VERIFY(art.isNull());
        Appearance::shared().force(std::nullopt);
    }

    void everyDisplaySettingSurvivesANewController()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsEnvironment environment = rig.environment();
        // The switch is off and disabled on X11: this window says the desktop can hide.
        environment.captureHidingSupported = true;
        auto controller = std::make_unique<SettingsWindowController>(model, environment);
        controller->show(SettingsTab::Display);
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        SettingsWindowController &c = *controller;
        QWidget *window = c.window();

        QVERIFY(chooseByKeys(findNamed<QComboBox>(window, QStringLiteral("When I select something")),
                             QStringLiteral("simplify")));
        QCOMPARE(model.mode().rawValue(), QStringLiteral("simplify"));
        const bool motion = !model.motion();
        click(c, findNamed<Switch>(window, QStringLiteral("Animated explanations")));
        QCOMPARE(model.motion(), motion);
        auto *sizes = findNamed<SegmentedPicker>(window, QStringLiteral("Text size"));
        QVERIFY(sizes);
        click(c, sizes->buttons().at(2));
        QCOMPARE(model.balloonTextScale(), 1.15);
        QVERIFY(chooseByKeys(findNamed<QComboBox>(window, QStringLiteral("When I click elsewhere")),
                             QStringLiteral("bar")));
        QCOMPARE(model.clickElsewhere().rawValue(), QStringLiteral("bar"));
        QVERIFY(chooseByKeys(findNamed<QComboBox>(window, QStringLiteral("Scroll the answer from the keyboard")),
                             QStringLiteral("controlCommand")));
        QCOMPARE(model.scrollKeys().rawValue(), QStringLiteral("controlCommand"));
        click(c, findNamed<Switch>(window, QStringLiteral("Leave answers out of screen sharing")));
        QVERIFY(model.hideFromCapture());
        click(c, findNamed<PlaceCard>(window, QStringLiteral("On my iPhone or iPad")));
        QVERIFY(!model.showOnMac());
        QTRY_VERIFY(!findNamed<QComboBox>(window, QStringLiteral("When I click elsewhere"))->isVisible());

        controller.reset();
        rig.f.model.reset();
        UserDefaults again(rig.f.settingsPath(), rig.f.arguments);
        AppModel reread(rig.f.services({.defaults = &again}));
        QCOMPARE(reread.mode().rawValue(), QStringLiteral("simplify"));
        QCOMPARE(reread.motion(), motion);
        QCOMPARE(reread.balloonTextScale(), 1.15);
        QCOMPARE(reread.clickElsewhere().rawValue(), QStringLiteral("bar"));
        QCOMPARE(reread.scrollKeys().rawValue(), QStringLiteral("controlCommand"));
        QVERIFY(reread.hideFromCapture());
        QVERIFY(!reread.showOnMac());

        // And the page of the new controller shows them.
        SettingsWindowController shownAgain(reread, environment);
        shownAgain.show(SettingsTab::Display);
        QVERIFY(QTest::qWaitForWindowExposed(shownAgain.window()));
        DisplayTab *page = displayPage(shownAgain);
        QVERIFY(page->placeCards().at(1)->isSelected());
        QVERIFY(page->shareSwitch()->isChecked());
        QCOMPARE(sizes = findNamed<SegmentedPicker>(shownAgain.window(), QStringLiteral("Text size")),
                 page->findChild<SegmentedPicker *>());
        QCOMPARE(sizes->value(), std::optional<QVariant>(1.15));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("languages");
        QTest::newRow("light") << "settings-display-light" << false << QStringList{"en-US"};
        QTest::newRow("dark") << "settings-display-dark" << true << QStringList{"en-US"};
        QTest::newRow("right to left") << "settings-display-rtl" << false << QStringList{"ar"};
    }

    void screenshots()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(QStringList, languages);
        Appearance::shared().force(dark);
        // A still picture, the same in every run.
        Appearance::shared().forceReducedMotion(true);
        SettingsRig rig;
        rig.f.uiLanguages = languages;
        AppModel &model = rig.f.build();
        rig.f.link.hello(QUuid::createUuid(), QStringLiteral("Studio iPad"));
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::Display);
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        QTest::qWait(100);
        QVERIFY(!saveScreenshot(controller.window(), name).isEmpty());
        QVERIFY(!saveScreenshot(controller.view()->scrollArea()->widget(), name + QStringLiteral("-page")).isEmpty());

        // Nothing is cut: every card's and note's text fits the width it was given.
        DisplayTab *page = displayPage(controller);
        const QList<QLabel *> labels = page->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            QVERIFY2(label->height() >= label->heightForWidth(label->width()) || !label->wordWrap(),
                     qPrintable(label->text()));
            QVERIFY2(label->wordWrap() || label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        Appearance::shared().forceReducedMotion(false);
        Appearance::shared().force(std::nullopt);
    }
};

QTEST_MAIN(TestSettingsDisplayX11)
#include "tst_settingsdisplay_x11.moc"
