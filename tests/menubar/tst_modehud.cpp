// The mode panel on fake timers: fades, its 1.6 s stay, replacement, hiding, its
// size and place, and when a screen reader is told of it.
#include "FakeClock.h"
#include "FakeTimerSource.h"

#include "menubar/ModePanelPlacement.h"
#include "menubar/ui/HUDView.h"
#include "menubar/ui/ModeHUD.h"
#include "menubar/ui/SpokenNotice.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QtTest>

namespace {

void dropDeleted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int panelCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<HUDView *>(widget))
            ++count;
    return count;
}

const QString nine = QStringLiteral("iPhone or iPad only · sends after you confirm · one running chat · Brief style · "
                                    "Summarize · Deep depth · no animations · memory off · menu bar icon hidden");

} // namespace

class TestModeHUD : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fadesInStaysAndGoes();
    void secondShowReplacesTheFirst();
    void hideDuringFadeOutAndWithNothing();
    void manyShowsLeaveOnePanel();
    void nineWordsWidenIt();
    void rightToLeftPutsTheTileRight();
    void placedUnderThePointer();
    void noticeWaitsForTheKeys_data();
    void noticeWaitsForTheKeys();
};

void TestModeHUD::fadesInStaysAndGoes()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers, [] { return std::optional<QPoint>(QPoint(10, 10)); });
    hud.show(QStringLiteral("Study"), QStringLiteral("graduationcap"), QStringLiteral("Tutor style"));
    QPointer<HUDView> panel = hud.panel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(panel->windowHandle()->flags() & Qt::WindowTransparentForInput);
    QVERIFY(hud.fade());
    QCOMPARE(hud.fade()->duration(), ModeHUD::fadeInMs);
    QCOMPARE(hud.fade()->endValue().toDouble(), 1.0);
    QTRY_COMPARE(panel->windowOpacity(), 1.0);
    timers.advance(ModeHUD::stayMs - 1);
    QVERIFY(panel && panel->isVisible());
    timers.advance(1);
    QVERIFY(hud.fade());
    QCOMPARE(hud.fade()->duration(), ModeHUD::fadeOutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!panel, 5000);
    QVERIFY(!hud.panel());
}

void TestModeHUD::secondShowReplacesTheFirst()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers);
    hud.show(QStringLiteral("One"), QStringLiteral("sparkle"), QStringLiteral("first"));
    QPointer<HUDView> first = hud.panel();
    timers.advance(1000);
    hud.show(QStringLiteral("Two"), QStringLiteral("sparkle"), QStringLiteral("second"));
    QPointer<HUDView> second = hud.panel();
    QVERIFY(first != second);
    QVERIFY(!first || !first->isVisible());
    dropDeleted();
    QVERIFY(!first);
    // The second gets its own 1.6 s from its show.
    timers.advance(1000);
    QVERIFY(second && second->isVisible());
    QVERIFY(!hud.fade() || hud.fade()->duration() == ModeHUD::fadeInMs);
    timers.advance(600);
    QCOMPARE(hud.fade()->duration(), ModeHUD::fadeOutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!second, 5000);
}

void TestModeHUD::hideDuringFadeOutAndWithNothing()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers);
    hud.hide();
    QVERIFY(!hud.panel());
    hud.show(QStringLiteral("Brindlark is on"), QStringLiteral("checkmark.circle"), QStringLiteral("Select text in any app."));
    QPointer<HUDView> panel = hud.panel();
    timers.advance(ModeHUD::stayMs);
    QVERIFY(hud.fade());
    hud.hide();
    QVERIFY(!panel || !panel->isVisible());
    dropDeleted();
    QVERIFY(!panel);
    QVERIFY(!hud.panel());
    QTest::qWait(300);
    QCOMPARE(timers.activeCount(), 0);
}

void TestModeHUD::manyShowsLeaveOnePanel()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers);
    for (int i = 0; i < 200; ++i) {
        hud.show(QStringLiteral("Mode %1").arg(i), QStringLiteral("sparkle"), QStringLiteral("detail"));
        QCoreApplication::processEvents();
    }
    dropDeleted();
    QCOMPARE(panelCount(), 1);
    // Its stay, and the wait before its notice.
    QCOMPARE(timers.activeCount(), 2);
    hud.hide();
    dropDeleted();
    QCOMPARE(panelCount(), 0);
}

void TestModeHUD::nineWordsWidenIt()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers);
    hud.show(QStringLiteral("Mine"), QStringLiteral("slider.horizontal.3"), nine);
    HUDView *panel = hud.panel();
    QCOMPARE(panel->detail(), nine);
    auto labels = panel->findChildren<QLabel *>();
    QLabel *detail = nullptr;
    for (QLabel *label : labels)
        if (label->text() == nine)
            detail = label;
    QVERIFY(detail);
    QVERIFY(!detail->wordWrap());
    // One whole line: the label is as wide as the text, the panel wider still.
    QVERIFY(detail->width() >= QFontMetrics(detail->font()).horizontalAdvance(nine));
    QVERIFY(panel->width() >= 12 + 40 + 12 + QFontMetrics(detail->font()).horizontalAdvance(nine) + 18);
    // An unknown symbol: an empty tile, the name still shown.
    hud.show(QStringLiteral("Odd"), QStringLiteral("no.such.symbol"), QStringLiteral("x"));
    QCOMPARE(hud.panel()->name(), QStringLiteral("Odd"));
    hud.hide();
}

void TestModeHUD::rightToLeftPutsTheTileRight()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers);
    hud.layoutDirection = Qt::RightToLeft;
    hud.show(QStringLiteral("دراسة"), QStringLiteral("graduationcap"), QStringLiteral("detail"));
    HUDView *panel = hud.panel();
    QVERIFY(panel->tile()->geometry().left() > panel->width() / 2);
    QCOMPARE(panel->width() - panel->tile()->geometry().right() - 1, 12);
    hud.layoutDirection = Qt::LeftToRight;
    hud.show(QStringLiteral("Study"), QStringLiteral("graduationcap"), QStringLiteral("detail"));
    QCOMPARE(hud.panel()->tile()->geometry().left(), 12);
    hud.hide();
}

void TestModeHUD::placedUnderThePointer()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers, [] { return std::optional<QPoint>(QPoint(2500, 300)); });
    const QList<ScreenArea> screens{{QRect(0, 0, 1920, 1080), QRect(0, 24, 1920, 1056)},
                                    {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)}};
    hud.screens = [screens] { return screens; };
    hud.show(QStringLiteral("Study"), QStringLiteral("graduationcap"), QStringLiteral("detail"));
    HUDView *panel = hud.panel();
    QCOMPARE(panel->pos(), ModePanelPlacement::place(panel->size(), QPoint(2500, 300), screens));
    QCOMPARE(panel->geometry().bottom() + 1, 984 - 120);
    hud.hide();
}

void TestModeHUD::noticeWaitsForTheKeys_data()
{
    // How long the keys stay down after the show; when the window behind the hot key
    // is heard to go inactive and to come back (-1: not heard); and the earliest the
    // notice may be raised, which it is within one look at the keys.
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<int>("goneAtMs");
    QTest::addColumn<int>("backAtMs");
    QTest::addColumn<int>("raisedAtMs");
    const int settle = ModeHUD::noticeSettleMs;
    QTest::newRow("no window heard, keys already up") << 0 << -1 << -1 << ModeHUD::unheardWindowWaitMs;
    QTest::newRow("no window heard, keys up after 300 ms") << 300 << -1 << -1 << 300 + ModeHUD::unheardWindowWaitMs;
    QTest::newRow("window gone and back while the keys are down") << 300 << 20 << 200 << 300 + settle;
    QTest::newRow("window back long after the keys, on a busy desktop") << 0 << 500 << 700 << 700 + settle;
    QTest::newRow("window gone and never back") << 0 << 100 << -1 << ModeHUD::windowReturnWaitMs;
    // The panel is still heard before it goes.
    QTest::newRow("keys held past the stay") << 5000 << 20 << 200 << ModeHUD::stayMs;
}

// The notice that a screen reader speaks is raised once every key is up and the
// window behind the hot key has been heard coming back: while the hot key is down
// that window is not active, and the screen reader reads it again when it is.
void TestModeHUD::noticeWaitsForTheKeys()
{
    QFETCH(int, heldMs);
    QFETCH(int, goneAtMs);
    QFETCH(int, backAtMs);
    QFETCH(int, raisedAtMs);
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers);
    const qint64 start = clock.monotonicMs();
    int looks = 0;
    int follows = 0;
    hud.keysHeld = [&] {
        ++looks;
        return clock.monotonicMs() - start < heldMs;
    };
    hud.followWindows = [&] { ++follows; };
    hud.show(QStringLiteral("Study"), QStringLiteral("graduationcap"), QStringLiteral("Tutor style"));
    QCOMPARE(follows, 1);
    QPointer<SpokenNotice> notice = hud.notice();
    QVERIFY(notice);
    QVERIFY(notice->title().isEmpty());
    QVERIFY(!notice->isVisible());
    while (notice && notice->title().isEmpty() && clock.monotonicMs() - start < 10000) {
        timers.advance(1);
        const qint64 now = clock.monotonicMs() - start;
        if (now == goneAtMs)
            hud.windowDeactivated();
        if (now == backAtMs)
            hud.windowActivated();
    }
    QVERIFY(notice);
    const qint64 raisedAt = clock.monotonicMs() - start;
    QVERIFY2(raisedAt >= raisedAtMs && raisedAt < raisedAtMs + ModeHUD::keysPollMs,
             qPrintable(QStringLiteral("raised at %1 ms").arg(raisedAt)));
    QCOMPARE(notice->title(), QStringLiteral("Study"));
    QCOMPARE(notice->text(), QStringLiteral("Tutor style"));
    QVERIFY(notice->isVisible());
    // Raised once: no more looks at the keys, and nothing said again.
    const int looked = looks;
    hud.windowActivated();
    timers.advance(ModeHUD::stayMs);
    QCOMPARE(looks, looked);
    hud.hide();
}

QTEST_MAIN(TestModeHUD)
#include "tst_modehud.moc"
