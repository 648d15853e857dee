/*
 * Tests how BalloonController opens, fades, peeks, pins, reopens and scrolls balloons, without a
 * real window. A Rig joins a controller to a FakeSurface per balloon, which records what is done
 * to it, and to a FakeEnvironment, whose fields stand for settings, pointer and screens. A test
 * changes those fields, calls the controller or a callback on the panel's state, and moves time by
 * hand with timers.advance. The controller notices the pointer on 100 ms ticks, so the order is:
 * set the pointer, advance, then check.
 */
#include "balloon/BalloonController.h"
#include "balloon/BalloonTuning.h"

#include "FakeClock.h"
#include "FakeTimerSource.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// A window that records what the balloon's logic did to it.
class FakeSurface final : public BalloonSurface
{
public:
    QRectF frame() const override { return m_frame; }
    // Takes the frame at once and ignores the flag, so no step between two frames can be seen
    // here.
    void setFrame(const QRectF &frame, bool) override { m_frame = frame; }
    void setAlpha(double alpha, int) override { this->alpha = alpha; }
    void showWithoutFocus() override
    {
        shown = true;
        ++raised;
    }
    void hide() override { shown = false; }
    void setClickThrough(bool through) override { clickThrough = through; }
    // Focus is just a flag: a test sets it and giveUpFocus clears it. showWithoutFocus leaves it
    // alone, so a newly opened balloon has none.
    bool hasKeyboardFocus() const override { return focused; }
    void giveUpFocus() override { focused = false; }
    void applyMode(BalloonMode mode) override { appliedMode = mode; }
    std::optional<QRectF> availableArea() const override { return area; }
    void layoutNow() override {}
    std::optional<ScrollPosition> answerScroll() const override { return scrollArea; }
    // Stores the position as given, without limits; a position that stops at the end of the answer
    // was therefore limited by the caller.
    void scrollAnswerTo(double position, int) override
    {
        if (scrollArea)
            scrollArea->position = position;
    }

    QRectF m_frame;
    // Minus one is no valid opacity, so a balloon whose alpha was never set cannot pass for a
    // visible or a faded one.
    double alpha = -1;
    bool shown = false;
    int raised = 0;
    bool clickThrough = false;
    bool focused = false;
    std::optional<BalloonMode> appliedMode;
    std::optional<QRectF> area = QRectF(0, 0, 1920, 1080);
    // At the top of an answer 1000 high, of which 330 show, so 670 is the furthest position.
    std::optional<ScrollPosition> scrollArea = ScrollPosition{0, 1000, 330};
};

class FakeEnvironment final : public BalloonEnvironment
{
public:
    bool showAnswers() const override { return show; }
    AppSettings::ClickElsewhere clickElsewhere() const override { return click; }
    // Passes the stored value through the real BalloonTuning::value, so that its defaults and
    // bounds take part in these tests; a key missing from the map counts as not set.
    double tuning(BalloonTuning::Key key) const override
    {
        const auto it = stored.find(key);
        return BalloonTuning::value(key, it == stored.end() ? std::nullopt : std::optional<QVariant>(it->second));
    }
    bool cardExists(const QUuid &id) const override { return !deleted.contains(id); }
    QPointF pointerPosition() const override { return pointer; }
    bool anyButtonPressed() const override { return pressed; }
    QList<BalloonGeometry::Screen> screens() const override { return screenList; }
    bool reduceMotion() const override { return false; }
    bool translucencyShows() const override { return translucent; }

    bool show = true;
    AppSettings::ClickElsewhere click = AppSettings::ClickElsewhere::Fade;
    std::map<BalloonTuning::Key, QVariant> stored;
    QList<QUuid> deleted;
    // Away from the place where Rig::open puts a balloon, so that nothing peeks until a test moves
    // the pointer.
    QPointF pointer{5, 5};
    bool pressed = false;
    bool translucent = true;
    QList<BalloonGeometry::Screen> screenList{{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}};
};

// Relies on the controller's factory making nothing but FakeSurface; the panel must not be null,
// as it is dereferenced without a check.
FakeSurface &surfaceOf(BalloonPanel *panel)
{
    return static_cast<FakeSurface &>(panel->surface());
}

} // namespace

// These types are columns in the data tables, which need a meta type. The macro has to stand at
// global scope, so it comes after the anonymous namespace has closed.
Q_DECLARE_METATYPE(std::optional<QVariant>)
Q_DECLARE_METATYPE(QList<BalloonGeometry::Screen>)

class TestBalloonBehaviour : public QObject
{
    Q_OBJECT

    struct Rig
    {
        // The controller is given clock, timers and env, so they are declared before it: built
        // earlier and destroyed later.
        FakeClock clock;
        FakeTimerSource timers{clock};
        FakeEnvironment env;
        BalloonController balloons{env, [](BalloonState &) { return std::make_unique<FakeSurface>(); }, timers, clock};
        const QUuid card = QUuid::createUuid();

        // Opens a balloon below a selection at (200, 100) and gives it a content height.
        BalloonPanel *open(double height = 300)
        {
            balloons.show(card, std::nullopt, QRectF(200, 100, 80, 20));
            BalloonPanel *panel = balloons.current();
            panel->state().onMeasure(height - 100, 100);
            return panel;
        }
        void pointAt(BalloonPanel *panel) { env.pointer = surfaceOf(panel).frame().center(); }
    };

private Q_SLOTS:
    void opensBesideTheSelectionWithoutFocus()
    {
        Rig rig;
        BalloonPanel *panel = rig.open();
        // The selection ends at y 120; the balloon starts 8 below it, level with its left edge.
        QCOMPARE(surfaceOf(panel).frame(), QRectF(200, 128, 384, 300));
        QVERIFY(surfaceOf(panel).shown);
        QCOMPARE(surfaceOf(panel).alpha, 1.0);
        QVERIFY(!surfaceOf(panel).focused);

        // With answers turned off, show() does nothing: the open balloon neither closes nor gives
        // way to the new card.
        rig.env.show = false;
        rig.balloons.show(QUuid::createUuid(), std::nullopt, std::nullopt);
        QCOMPARE(rig.balloons.current(), panel);
    }

    void measurementsFollowTheMode()
    {
        Rig rig;
        BalloonPanel *panel = rig.open(300);
        rig.env.click = AppSettings::ClickElsewhere::Bar;
        rig.balloons.clickedElsewhere();
        rig.timers.advance(200);
        QCOMPARE(surfaceOf(panel).frame(), QRectF(200, 128, 384, 36));
        // As a bar the balloon keeps its 36 pixels but still notes the new full height, 100 + 150
        // = 250, for when it is opened up again.
        panel->state().onMeasure(100, 150);
        QCOMPARE(surfaceOf(panel).frame().height(), 36.0);
        QCOMPARE(panel->fullHeight, std::optional<double>(250));

        rig.balloons.toggleExpand(panel);
        const QRectF window = surfaceOf(panel).frame();
        // A window has a size of its own, so a content height of 20 must not shrink it.
        panel->state().onMeasure(10, 10);
        QCOMPARE(surfaceOf(panel).frame(), window);
    }

    void fadeLifetime_data()
    {
        QTest::addColumn<std::optional<QVariant>>("stored");
        QTest::addColumn<qint64>("closesAfterMs");
        QTest::newRow("not set") << std::optional<QVariant>() << qint64(180000);
        // The setting is in seconds, with 1 as the lower bound: 0.2 is raised to it, and so is the
        // text in the next row, which reads as 0.
        QTest::newRow("below the bound") << std::optional<QVariant>(0.2) << qint64(1000);
        QTest::newRow("not a number") << std::optional<QVariant>(QStringLiteral("soon")) << qint64(1000);
        QTest::newRow("set") << std::optional<QVariant>(5) << qint64(5000);
    }
    void fadeLifetime()
    {
        QFETCH(std::optional<QVariant>, stored);
        QFETCH(qint64, closesAfterMs);
        Rig rig;
        if (stored)
            rig.env.stored[BalloonTuning::FadeLifetime] = *stored;
        BalloonPanel *panel = rig.open();
        rig.balloons.clickedElsewhere();
        QVERIFY(panel->isFaded);
        QVERIFY(surfaceOf(panel).clickThrough);
        QCOMPARE(surfaceOf(panel).alpha, 0.25);
        // Still open 100 ms before the end and closed at the end, so the lifetime is right to
        // within one tick. The pointer stays off the balloon meanwhile, so no peek interferes.
        rig.timers.advance(closesAfterMs - 100);
        QVERIFY(rig.balloons.current());
        rig.timers.advance(100);
        QVERIFY(!rig.balloons.current());
        QVERIFY(!rig.balloons.isWatching());
        QCOMPARE(rig.balloons.last()->cardID, rig.card);
    }

    void tuningIsClamped_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<QVariant>>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("fade opacity floor") << int(BalloonTuning::FadeOpacity) << std::optional<QVariant>(0.05) << 0.15;
        QTest::newRow("fade opacity ceiling") << int(BalloonTuning::FadeOpacity) << std::optional<QVariant>(0.9) << 0.8;
        QTest::newRow("bar opacity ceiling") << int(BalloonTuning::BarOpacity) << std::optional<QVariant>(2) << 1.0;
        QTest::newRow("bar opacity default") << int(BalloonTuning::BarOpacity) << std::optional<QVariant>() << 0.6;
        QTest::newRow("hover delay floor") << int(BalloonTuning::HoverDelay) << std::optional<QVariant>(-5) << 0.0;
        QTest::newRow("leave delay default") << int(BalloonTuning::LeaveDelay) << std::optional<QVariant>() << 0.6;
        QTest::newRow("text reads as 0") << int(BalloonTuning::LeaveDelay) << std::optional<QVariant>(QStringLiteral("x")) << 0.0;
    }
    void tuningIsClamped()
    {
        QFETCH(int, key);
        QFETCH(std::optional<QVariant>, stored);
        QFETCH(double, expected);
        QCOMPARE(BalloonTuning::value(BalloonTuning::Key(key), stored), expected);

        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        // A value that is not set is not written either, so read() has to arrive at the default
        // from a missing key.
        if (stored)
            settings.setValue(BalloonTuning::keyName(BalloonTuning::Key(key)), *stored);
        QCOMPARE(BalloonTuning::read(BalloonTuning::Key(key), settings), expected);
    }

    void hoverPeeksAndLeavingFadesAgain()
    {
        Rig rig;
        BalloonPanel *panel = rig.open();
        rig.balloons.clickedElsewhere();
        rig.pointAt(panel);
        rig.timers.advance(100); // the pointer is seen on it
        // 300 ms have passed, but the first 100 went by before the pointer was seen, which leaves
        // 0.2 s of rest against a delay of 0.3.
        rig.timers.advance(200);
        QVERIFY(panel->isFaded);
        rig.timers.advance(100); // 0.3 s of rest
        QVERIFY(!panel->isFaded);
        QVERIFY(panel->peeking);
        QVERIFY(!surfaceOf(panel).clickThrough);
        QCOMPARE(surfaceOf(panel).alpha, 1.0);
        QVERIFY(rig.balloons.isWatching());

        rig.env.pointer = QPointF(5, 5);
        rig.timers.advance(100); // the pointer is seen gone
        // The same count for leaving: 0.5 s since the pointer was seen gone, against a delay of
        // 0.6.
        rig.timers.advance(500);
        QVERIFY(panel->peeking);
        rig.timers.advance(100);
        QVERIFY(panel->isFaded);
        QVERIFY(!panel->peeking);
    }

    void hoverDelayBelowZeroPeeksOnTheSecondTick()
    {
        Rig rig;
        // The bound turns -5 into 0. The first tick still only notes that the pointer is there;
        // the peek needs another one to find it resting.
        rig.env.stored[BalloonTuning::HoverDelay] = -5;
        BalloonPanel *panel = rig.open();
        rig.balloons.clickedElsewhere();
        rig.pointAt(panel);
        rig.timers.advance(100);
        QVERIFY(panel->isFaded);
        rig.timers.advance(100);
        QVERIFY(panel->peeking);
    }

    void aPressedButtonBlocksThePeek()
    {
        Rig rig;
        BalloonPanel *panel = rig.open();
        rig.balloons.clickedElsewhere();
        rig.pointAt(panel);
        rig.env.pressed = true;
        // Ten times the hover delay passes without a peek while the button is held, as in a drag
        // across the balloon.
        rig.timers.advance(3000);
        QVERIFY(panel->isFaded);
        rig.env.pressed = false;
        // Enough for a full count from the release: one tick to see the pointer, then 300 ms of
        // rest.
        rig.timers.advance(400);
        QVERIFY(panel->peeking);
    }

    void focusOrAClickKeepsAPeek()
    {
        Rig rig;
        BalloonPanel *panel = rig.open();
        rig.balloons.clickedElsewhere();
        rig.pointAt(panel);
        rig.timers.advance(400);
        QVERIFY(panel->peeking);
        surfaceOf(panel).focused = true;
        rig.env.pointer = QPointF(5, 5);
        rig.timers.advance(5000);
        QVERIFY(panel->peeking);

        // An interaction makes the peek permanent: the balloon stays after it loses the focus with
        // the pointer away, and the watch has ended.
        panel->userInteracted();
        surfaceOf(panel).focused = false;
        rig.timers.advance(5000);
        QVERIFY(!panel->isFaded);
        QVERIFY(!rig.balloons.isWatching());
    }

    void barKeepsItsTopAndComesBackToItsHeight()
    {
        Rig rig;
        rig.env.click = AppSettings::ClickElsewhere::Bar;
        BalloonPanel *panel = rig.open(300);
        rig.balloons.clickedElsewhere();
        QVERIFY(panel->state().bar());
        // The bar state and the opacity are set by the click itself; the smaller frame is there
        // after 150 ms, with left edge, top and width unchanged.
        QCOMPARE(surfaceOf(panel).alpha, 0.6);
        rig.timers.advance(150);
        QCOMPARE(surfaceOf(panel).frame(), QRectF(200, 128, 384, 36));

        rig.pointAt(panel);
        rig.timers.advance(400);
        QVERIFY(panel->peeking);
        QVERIFY(!panel->state().bar());
        QCOMPARE(surfaceOf(panel).frame(), QRectF(200, 128, 384, 300));
    }

    void withoutACompositorAFadedBalloonIsTheBar_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<double>("alpha");
        const int fade = AppSettings::ClickElsewhere::Fade;
        const int bar = AppSettings::ClickElsewhere::Bar;
        // Fading in place needs translucency. Where it does not show, the Fade setting gives the
        // bar at 0.6 instead of a whole balloon at 0.25; the Bar setting gives the bar either way.
        QTest::newRow("fade, compositor: faded in place") << fade << true << false << false << 0.25;
        QTest::newRow("fade, no compositor: the bar") << fade << false << false << true << 0.6;
        QTest::newRow("fade by the key, no compositor: the bar") << fade << false << true << true << 0.6;
        QTest::newRow("bar, compositor: the bar") << bar << true << false << true << 0.6;
        QTest::newRow("bar, no compositor: the bar") << bar << false << false << true << 0.6;
    }
    void withoutACompositorAFadedBalloonIsTheBar()
    {
        QFETCH(int, setting);
        QFETCH(bool, translucent);
        QFETCH(bool, byKey);
        QFETCH(bool, bar);
        QFETCH(double, alpha);
        Rig rig;
        rig.env.click = AppSettings::ClickElsewhere::Value(setting);
        rig.env.translucent = translucent;
        BalloonPanel *panel = rig.open(300);
        const QRectF full(200, 128, 384, 300);
        if (byKey)
            rig.balloons.toggle();
        else
            rig.balloons.clickedElsewhere();
        rig.timers.advance(150);
        QVERIFY(panel->isFaded);
        QVERIFY(surfaceOf(panel).clickThrough);
        QCOMPARE(panel->state().bar(), bar);
        QCOMPARE(surfaceOf(panel).alpha, alpha);
        QCOMPARE(surfaceOf(panel).frame(), bar ? QRectF(200, 128, 384, 36) : full);

        // Resting on it peeks at full height; leaving it fades it the same way again.
        rig.pointAt(panel);
        rig.timers.advance(400);
        QVERIFY(panel->peeking);
        QVERIFY(!panel->state().bar());
        QCOMPARE(surfaceOf(panel).frame(), full);
        rig.env.pointer = QPointF(5, 5);
        // Covers the tick that sees the pointer gone, the 0.6 s leave delay and the shrinking to
        // the bar.
        rig.timers.advance(800);
        QVERIFY(panel->isFaded);
        QCOMPARE(panel->state().bar(), bar);
        QCOMPARE(surfaceOf(panel).frame().height(), bar ? 36.0 : 300.0);

        // Closed while faded, it is remembered and reopens whole.
        rig.balloons.closeCurrent();
        // The full frame is remembered even where the balloon was 36 high when it closed.
        QCOMPARE(rig.balloons.last()->frame, full);
        rig.balloons.toggle();
        BalloonPanel *again = rig.balloons.current();
        QVERIFY(again);
        QVERIFY(!again->isFaded);
        QVERIFY(!again->state().bar());
        QCOMPARE(surfaceOf(again).frame(), full);
        QCOMPARE(surfaceOf(again).alpha, 1.0);

        // The key brings a faded one back whole.
        rig.balloons.clickedElsewhere();
        rig.timers.advance(150);
        rig.balloons.toggle();
        QVERIFY(!again->isFaded);
        QVERIFY(!again->state().bar());
        QCOMPARE(surfaceOf(again).frame(), full);
    }

    void aClosedBarIsRememberedAtFullHeight()
    {
        Rig rig;
        rig.env.click = AppSettings::ClickElsewhere::Bar;
        BalloonPanel *panel = rig.open(300);
        rig.balloons.clickedElsewhere();
        rig.timers.advance(150);
        QCOMPARE(surfaceOf(panel).frame().height(), 36.0);
        rig.balloons.closeCurrent();
        QCOMPARE(rig.balloons.last()->frame, QRectF(200, 128, 384, 300));

        rig.balloons.toggle();
        BalloonPanel *again = rig.balloons.current();
        QVERIFY(again);
        QVERIFY(!again->state().bar());
        QCOMPARE(surfaceOf(again).frame(), QRectF(200, 128, 384, 300));
    }

    // What the key does depends on the setting and on what is open: with Fade it fades an open
    // balloon and then restores it; with Close it closes the balloon and then reopens the
    // remembered one.
    void toggleAndReopen()
    {
        Rig rig;
        rig.balloons.toggle(); // nothing remembered
        QVERIFY(!rig.balloons.current());

        BalloonPanel *panel = rig.open();
        rig.balloons.toggle();
        QVERIFY(panel->isFaded);
        rig.balloons.toggle();
        QVERIFY(!panel->isFaded);
        QVERIFY(!rig.balloons.isWatching());

        rig.env.click = AppSettings::ClickElsewhere::Close;
        rig.balloons.toggle();
        QVERIFY(!rig.balloons.current());
        rig.balloons.toggle();
        QVERIFY(rig.balloons.current());

        // Its screen is gone: it opens at the pointer.
        rig.balloons.closeCurrent();
        // The remembered place at (200, 128) now lies on no screen, so it is not used; the balloon
        // opens 14 below the pointer instead, at y 100 + 14.
        rig.env.screenList = {{QRectF(3000, 0, 800, 600), QRectF(3000, 0, 800, 600)}};
        rig.env.pointer = QPointF(3100, 100);
        rig.balloons.toggle();
        QCOMPARE(surfaceOf(rig.balloons.current()).frame().topLeft(), QPointF(3100, 114));

        // Opened as a window meanwhile: the key does nothing.
        rig.balloons.closeCurrent();
        // The card is now kept as a window, so reopening it as a balloon would show it twice.
        rig.balloons.openAsWindow(rig.card);
        rig.balloons.toggle();
        QVERIFY(!rig.balloons.current());
    }

    void modeButtons_data()
    {
        // Each letter is one step: p pins, e expands, c closes and x is Esc.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("isCurrent");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<bool>("shown");
        // A pinned or expanded balloon gives up the current slot and is not remembered when it
        // closes; only one closed as a plain balloon can be reopened with the key.
        QTest::newRow("pin") << "p" << int(BalloonMode::Pinned) << false << false << true;
        QTest::newRow("pin twice") << "pp" << int(BalloonMode::Balloon) << true << false << true;
        QTest::newRow("expand") << "e" << int(BalloonMode::Window) << false << false << true;
        // Leaving the window mode leads to Pinned, not back to the plain balloon it came from.
        QTest::newRow("expand twice") << "ee" << int(BalloonMode::Pinned) << false << false << true;
        QTest::newRow("pin then expand") << "pe" << int(BalloonMode::Window) << false << false << true;
        QTest::newRow("close") << "c" << int(BalloonMode::Balloon) << false << true << false;
        QTest::newRow("pin then close") << "pc" << int(BalloonMode::Pinned) << false << false << false;
        QTest::newRow("expand then close") << "ec" << int(BalloonMode::Window) << false << false << false;
        QTest::newRow("esc") << "x" << int(BalloonMode::Balloon) << false << true << false;
        QTest::newRow("pin then esc stays") << "px" << int(BalloonMode::Pinned) << false << false << true;
    }
    void modeButtons()
    {
        QFETCH(QString, steps);
        QFETCH(int, mode);
        QFETCH(bool, isCurrent);
        QFETCH(bool, remembered);
        QFETCH(bool, shown);
        Rig rig;
        BalloonPanel *panel = rig.open();
        FakeSurface &surface = surfaceOf(panel);
        surface.focused = true;
        for (const QChar step : steps) {
            if (step == u'p')
                panel->state().onPin();
            else if (step == u'e')
                panel->state().onExpand();
            else if (step == u'c')
                panel->state().onClose();
            else
                panel->escapePressed();
        }
        // A closed panel can still be read here, because no timer has been advanced since the
        // close, and letting the panel go waits for one.
        QCOMPARE(int(panel->state().mode()), mode);
        QCOMPARE(rig.balloons.current() == panel, isCurrent);
        QCOMPARE(rig.balloons.last().has_value(), remembered);
        QCOMPARE(surface.shown, shown);
        // Esc on a pinned balloon only gives the keyboard back, which is why the focus was set
        // before the steps.
        if (steps == u"px")
            QVERIFY(!surface.focused);
        if (steps == u"e")
            QCOMPARE(surface.frame().size(), QSizeF(560, 660));
        if (steps.contains(u'p') || steps.contains(u'e'))
            QCOMPARE(surface.appliedMode, std::optional<BalloonMode>(panel->state().mode()));
    }

    void pinningBackClosesTheOtherCurrent()
    {
        Rig rig;
        BalloonPanel *pinned = rig.open();
        pinned->state().onPin();
        const QUuid other = QUuid::createUuid();
        rig.balloons.show(other, std::nullopt, std::nullopt);
        BalloonPanel *second = rig.balloons.current();
        QVERIFY(second != pinned);
        pinned->state().onPin();
        // Two balloons cannot both be current: unpinning takes the slot and closes the other one,
        // which becomes the remembered one.
        QCOMPARE(rig.balloons.current(), pinned);
        QCOMPARE(rig.balloons.last()->cardID, other);
        QCOMPARE(rig.balloons.keptCount(), 0);
    }

    void openAsWindow()
    {
        Rig rig;
        rig.open();
        rig.balloons.openAsWindow(rig.card);
        QVERIFY(!rig.balloons.current());
        // The open balloon is closed like any other and so remembered, while the window is found
        // among the kept ones.
        QCOMPARE(rig.balloons.last()->cardID, rig.card);
        BalloonPanel *window = rig.balloons.kept(rig.card);
        QVERIFY(window);
        QCOMPARE(window->state().mode(), BalloonMode::Window);
        // Centred on the screen: (1920 - 560) / 2 = 680 and (1080 - 660) / 2 = 210.
        QCOMPARE(surfaceOf(window).frame(), QRectF(680, 210, 560, 660));
        rig.balloons.openAsWindow(rig.card);
        QCOMPARE(rig.balloons.kept(rig.card), window);
        // The second call makes no second window but raises the first: one show on opening, one on
        // the repeat.
        QCOMPARE(surfaceOf(window).raised, 2);
    }

    void aCardOpenedAsAWindowLandsOnTheScreenUnderThePointer_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QList<BalloonGeometry::Screen>>("screens");
        QTest::addColumn<QRectF>("expected");
        const BalloonGeometry::Screen primary{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)};
        // To the right of the primary, with a 30-pixel panel along its top.
        const BalloonGeometry::Screen second{QRectF(1920, 0, 1280, 1024), QRectF(1920, 30, 1280, 994)};
        const QList<BalloonGeometry::Screen> both{primary, second};
        QTest::newRow("pointer on the primary") << QPointF(300, 300) << both << QRectF(680, 210, 560, 660);
        // Centred in the area that the panel leaves free: 1920 + (1280 - 560) / 2 = 2280 and 30 +
        // (994 - 660) / 2 = 197.
        QTest::newRow("pointer on the second screen") << QPointF(2500, 600) << both << QRectF(2280, 197, 560, 660);
        // This point is right of the primary, which ends at x 1920, and below the second screen,
        // which ends at y 1024.
        QTest::newRow("pointer on no screen: the primary") << QPointF(2500, 1050) << both
                                                           << QRectF(680, 210, 560, 660);
        // The expected place is the centre of an area of 1440 by 900 at the origin: (1440 - 560) /
        // 2 = 440 and (900 - 660) / 2 = 120.
        QTest::newRow("no screens: the fallback area") << QPointF(300, 300) << QList<BalloonGeometry::Screen>{}
                                                       << QRectF(440, 120, 560, 660);
    }
    void aCardOpenedAsAWindowLandsOnTheScreenUnderThePointer()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QList<BalloonGeometry::Screen>, screens);
        QFETCH(QRectF, expected);
        Rig rig;
        rig.env.pointer = pointer;
        rig.env.screenList = screens;
        rig.balloons.openAsWindow(rig.card);
        QCOMPARE(surfaceOf(rig.balloons.kept(rig.card)).frame(), expected);
    }

    void forgetAndCloseAll()
    {
        Rig rig;
        rig.open();
        // Forgetting a card closes its balloon and leaves nothing to reopen, unlike an ordinary
        // close.
        rig.balloons.forget({rig.card});
        QVERIFY(!rig.balloons.current());
        QVERIFY(!rig.balloons.last());
        rig.balloons.toggle();
        QVERIFY(!rig.balloons.current());

        BalloonPanel *pinned = rig.open();
        pinned->state().onPin();
        rig.balloons.show(QUuid::createUuid(), std::nullopt, std::nullopt);
        rig.env.show = false;
        rig.balloons.closeAll();
        QVERIFY(!rig.balloons.current());
        QCOMPARE(rig.balloons.keptCount(), 0);
        // closeAll keeps the memory, so that a balloon can come back once answers are shown again.
        QVERIFY(rig.balloons.last());
        rig.balloons.toggle(); // waits until balloons are on again
        QVERIFY(!rig.balloons.current());
        rig.env.show = true;
        rig.balloons.toggle();
        QVERIFY(rig.balloons.current());
        rig.timers.advance(10); // closed panels are let go after the call that closed them
    }

    void deletedRememberedCardDoesNotReopen()
    {
        Rig rig;
        rig.open();
        rig.balloons.closeCurrent();
        // The card is still remembered from the close; toggle() has to find out that it no longer
        // exists before it opens anything.
        rig.env.deleted = {rig.card};
        rig.balloons.toggle();
        QVERIFY(!rig.balloons.current());
    }

    void scrollSteps()
    {
        Rig rig;
        BalloonPanel *panel = rig.open();
        rig.balloons.clickedElsewhere();
        rig.balloons.scroll(Nudge::Down);
        QVERIFY(!panel->isFaded); // brought back first
        // One step is 0.6 of the visible part: 330 x 0.6 = 198.
        QCOMPARE(surfaceOf(panel).scrollArea->position, 198.0);
        for (int i = 0; i < 5; ++i)
            rig.balloons.scroll(Nudge::Down);
        // Six steps would come to 1188, but the last position is 1000 - 330 = 670.
        QCOMPARE(surfaceOf(panel).scrollArea->position, 670.0);
        rig.balloons.scroll(Nudge::Next);
        QCOMPARE(surfaceOf(panel).scrollArea->position, 670.0);
        rig.balloons.scroll(Nudge::Top);
        QCOMPARE(surfaceOf(panel).scrollArea->position, 0.0);
    }

    void scrollKeysPickAKeptBalloon()
    {
        Rig rig;
        BalloonPanel *first = rig.open();
        first->state().onPin();
        rig.balloons.scroll(Nudge::Down); // the only kept one
        QCOMPARE(surfaceOf(first).scrollArea->position, 198.0);

        rig.balloons.show(QUuid::createUuid(), std::nullopt, std::nullopt);
        BalloonPanel *second = rig.balloons.current();
        second->state().onPin();
        rig.balloons.scroll(Nudge::Down); // two, neither focused
        // With two kept balloons and no focus there is no telling which one is meant, so neither
        // moves.
        QCOMPARE(surfaceOf(first).scrollArea->position, 198.0);
        QCOMPARE(surfaceOf(second).scrollArea->position, 0.0);
        surfaceOf(second).focused = true;
        rig.balloons.scroll(Nudge::Down);
        QCOMPARE(surfaceOf(second).scrollArea->position, 198.0);
    }

    void callbacksOutliveTheController()
    {
        FakeClock clock;
        FakeTimerSource timers(clock);
        FakeEnvironment env;
        // Declared outside the block and copied out of the panel's state, so the callback lives on
        // after the controller and its balloon are gone.
        std::function<void()> close;
        {
            BalloonController balloons(env, [](BalloonState &) { return std::make_unique<FakeSurface>(); }, timers, clock);
            balloons.show(QUuid::createUuid(), std::nullopt, std::nullopt);
            close = balloons.current()->state().onClose;
        }
        close(); // nothing left to act on
        // Runs whatever timers the controller may have left behind, which must not reach it
        // either.
        timers.advance(1000);
    }
};

// No GUI application is started: the surfaces are fakes, so the tests run without a display.
QTEST_GUILESS_MAIN(TestBalloonBehaviour)
#include "tst_balloonbehaviour.moc"
