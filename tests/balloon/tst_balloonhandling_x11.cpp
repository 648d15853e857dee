// Balloons moved, resized and expanded by hand on a real X server with openbox,
// beside another application that keeps the keyboard.
#include "X11TestClient.h"
#include "XTestDriver.h"

#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonHeader.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/HeaderButton.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/PillRow.h"
#include "balloon/ui/RichTextView.h"
#include "platform/Clock.h"
#include "platform/TimerSource.h"

#include <QAbstractButton>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <cstring>

Q_DECLARE_METATYPE(BalloonMode)

namespace {

// Counts the presses the display delivers to one window.
class PressCounter final : public QObject
{
public:
    explicit PressCounter(QWindow *window) { window->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// The window manager's view of the desktop: places and stacking, read on a connection of its own.
class Desktop : public DisplayConnection
{
public:
    QRect place(const QWidget *window) { return DisplayConnection::place(xcb_window_t(window->winId())); }

    // _NET_CLIENT_LIST_STACKING: the managed windows, lowest first.
    QList<quint32> stacking() { return list(root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW); }

    // Whether the window manager keeps the window above others (_NET_WM_STATE_ABOVE).
    bool keptAbove(const QWidget *window)
    {
        const QList<quint32> states = list(xcb_window_t(window->winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
        return states.contains(atom("_NET_WM_STATE_ABOVE"));
    }

    // Whether another client holds the pointer: the window manager, until it has seen
    // the button go up at the end of a move or a resize.
    bool pointerHeld()
    {
        auto *reply = xcb_grab_pointer_reply(
            connection(),
            xcb_grab_pointer(connection(), 0, root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                             XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_pointer(connection(), XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
        }
        std::free(reply);
        return held;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            connection(), xcb_intern_atom(connection(), 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    QList<quint32> list(xcb_window_t window, const char *name, xcb_atom_t type)
    {
        auto *reply = xcb_get_property_reply(
            connection(), xcb_get_property(connection(), 0, window, atom(name), type, 0, 4096), nullptr);
        QList<quint32> values;
        if (reply && reply->format == 32) {
            const auto *items = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values = QList<quint32>(items, items + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
};

// A balloon store with one finished card, and the balloons that show it.
struct FinishedCard
{
    FinishedCard()
    {
        balloons.attach(rig.store, rig.memory, rig.host);
        card = rig.addCard(QStringLiteral("A word to explain"),
                           {BalloonRig::turn(TurnState::Done,
                                             QStringLiteral("An answer long enough to select a few words of it.\n\n"
                                                            "And a second paragraph under it."))});
    }

    BalloonRig rig;
    Balloons balloons{TimerSource::system(), Clock::system()};
    Card card;
};

} // namespace

class TestBalloonHandlingX11 : public QObject
{
    Q_OBJECT

private:
    static BalloonWindow *windowOf(BalloonPanel *panel)
    {
        return panel ? dynamic_cast<BalloonWindow *>(&panel->surface()) : nullptr;
    }

    // A finished balloon, shown and settled beside a selection.
    static BalloonWindow *showBalloon(Balloons &balloons, const Card &card)
    {
        balloons.show(card.id, std::nullopt, QRectF(300, 200, 120, 16));
        BalloonWindow *window = windowOf(balloons.controller()->current());
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        const auto settled = [&] {
            return window->windowOpacity() == 1.0 && balloons.currentView()->footer()->pillRow()->isVisible();
        };
        return QTest::qWaitFor(settled) ? window : nullptr;
    }

    // The other application's window once the window manager has made it active and
    // given it the keyboard; XCB_NONE when that never happens.
    static xcb_window_t waitForKeyboard(X11TestClient &client, ForeignApplication &other)
    {
        const xcb_window_t window = other.waitUntilActive(client);
        if (window == XCB_NONE || !QTest::qWaitFor([&] { return client.isWithin(client.inputFocus(), window); }))
            return XCB_NONE;
        return window;
    }

    // Presses the left button at `from`, once the window has the pointer, and moves to
    // `to` in steps, as a hand would; the button stays down. True once the window saw the press.
    static bool pressAndMove(XTestDriver &driver, QWidget *window, QPoint from, QPoint to)
    {
        driver.move(from);
        if (!QTest::qWaitFor([&] { return window->underMouse(); })) {
            qWarning("the pointer never reached the balloon");
            return false;
        }
        PressCounter counter(window->windowHandle());
        driver.press();
        if (!QTest::qWaitFor([&] { return counter.presses > 0; })) {
            qWarning("the balloon never saw the press");
            return false;
        }
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            driver.move(from + (to - from) * i / steps);
            // Lets the balloon see the motion before the next one.
            QTest::qWait(20);
        }
        return true;
    }

    // Lets the button go and waits until the window manager has let the pointer go too.
    static bool letGo(XTestDriver &driver, Desktop &desktop)
    {
        driver.release();
        return QTest::qWaitFor([&] { return !desktop.pointerHeld(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
    }

    void cleanup()
    {
        // A test that failed mid-drag leaves the button down: the next one starts with it up.
        if (X11TestClient().state() & XCB_BUTTON_MASK_1)
            XTestDriver().release();
    }

    void aBalloonMovesByItsBackground_data()
    {
        QTest::addColumn<BalloonMode>("mode");
        QTest::newRow("balloon") << BalloonMode::Balloon;
        QTest::newRow("pinned") << BalloonMode::Pinned;
        QTest::newRow("window") << BalloonMode::Window;
    }

    void aBalloonMovesByItsBackground()
    {
        QFETCH(BalloonMode, mode);
        X11TestClient client;
        ForeignApplication other;
        QVERIFY2(waitForKeyboard(client, other) != XCB_NONE, "the other application never got the keyboard");
        const xcb_window_t focus = client.inputFocus();

        FinishedCard shown;
        auto &[rig, balloons, card] = shown;
        BalloonWindow *window = showBalloon(balloons, card);
        QVERIFY(window);
        BalloonHeader *header = balloons.currentView()->header();
        if (mode == BalloonMode::Pinned)
            header->pinButton()->click();
        else if (mode == BalloonMode::Window)
            header->expandButton()->click();
        QCOMPARE(balloons.controller()->kept(card.id) != nullptr, mode != BalloonMode::Balloon);

        Desktop desktop;
        QTRY_VERIFY(desktop.place(window).isValid());
        // Let an expanding window settle before reading where it stands.
        QTRY_COMPARE(desktop.place(window), window->geometry());
        const QRect before = desktop.place(window);
        // The header between the source and the buttons: no control there.
        const QPoint grab(header->width() / 2, header->height() / 2);
        QVERIFY(!qobject_cast<QAbstractButton *>(header->childAt(grab)));
        const QPoint from = header->mapToGlobal(grab);

        XTestDriver driver;
        QVERIFY(pressAndMove(driver, window, from, from + QPoint(120, 0)));
        QTRY_COMPARE(desktop.place(window), before.translated(120, 0));
        QVERIFY(letGo(driver, desktop));
        QTRY_COMPARE(window->geometry(), before.translated(120, 0));
        QCOMPARE(desktop.place(window), before.translated(120, 0));
        // A balloon at window level is a window like others: a click gives it the keyboard.
        if (mode != BalloonMode::Window) {
            QCOMPARE(client.inputFocus(), focus);
            QVERIFY(QGuiApplication::focusWindow() == nullptr);
        }
    }

    void aPressThatStaysClicksAndTextStillSelects()
    {
        FinishedCard shown;
        auto &[rig, balloons, card] = shown;
        BalloonWindow *window = showBalloon(balloons, card);
        QVERIFY(window);
        Desktop desktop;
        XTestDriver driver;

        // After the balloon was carried by its header once.
        BalloonHeader *header = balloons.currentView()->header();
        const QRect before = window->geometry();
        const QPoint from = header->mapToGlobal(QPoint(header->width() / 2, header->height() / 2));
        QVERIFY(pressAndMove(driver, window, from, from + QPoint(0, 60)));
        QTRY_COMPARE(desktop.place(window), before.translated(0, 60));
        QVERIFY(letGo(driver, desktop));
        QTRY_COMPARE(window->geometry(), before.translated(0, 60));

        // A pill acts on a click.
        PillButton *simpler = balloons.currentView()->footer()->pillRow()->button(BalloonViewModel::Pill::Simpler);
        QVERIFY(simpler);
        driver.click(simpler->mapToGlobal(simpler->rect().center()));
        QTRY_COMPARE(rig.reruns.size(), 1);
        QCOMPARE(rig.reruns.first().card, card.id);
        QCOMPARE(desktop.place(window), before.translated(0, 60));

        // A drag across the answer selects its words and leaves the balloon where it is.
        RichTextView *answer = nullptr;
        for (RichTextView *text : balloons.currentView()->findChildren<RichTextView *>()) {
            if (text->isVisible() && text->plainText().startsWith(QStringLiteral("An answer long enough")))
                answer = text;
        }
        QVERIFY(answer);
        const QRect placed = window->geometry();
        const QPoint start = answer->mapToGlobal(QPoint(2, answer->height() / 4));
        QVERIFY(pressAndMove(driver, window, start, start + QPoint(answer->width() / 2, 0)));
        QVERIFY(letGo(driver, desktop));
        QTRY_VERIFY(answer->hasSelection());
        QVERIFY(answer->selectedText().startsWith(QStringLiteral("An answer")));
        QCOMPARE(desktop.place(window), placed);
    }

    void aWindowResizesByItsCorner_data()
    {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QSize>("size"); // empty: the first size grown by `by`
        QTest::newRow("grows") << QPoint(90, 70) << QSize();
        QTest::newRow("stops at the minimum") << QPoint(-600, -700) << QSize(380, 300);
    }

    void aWindowResizesByItsCorner()
    {
        QFETCH(QPoint, by);
        QFETCH(QSize, size);
        FinishedCard shown;
        auto &[rig, balloons, card] = shown;
        BalloonWindow *window = showBalloon(balloons, card);
        QVERIFY(window);
        balloons.currentView()->header()->expandButton()->click();
        Desktop desktop;
        QTRY_COMPARE(desktop.place(window).size(), QSize(560, 660));
        QTRY_COMPARE(window->geometry(), desktop.place(window));
        const QRect before = window->geometry();

        // Two pixels inside the bottom right corner.
        const QPoint corner = before.bottomRight() - QPoint(1, 1);
        XTestDriver driver;
        QVERIFY(pressAndMove(driver, window, corner, corner + by));
        const QSize expected = size.isEmpty() ? before.size() + QSize(by.x(), by.y()) : size;
        QTRY_COMPARE(desktop.place(window).size(), expected);
        QVERIFY(letGo(driver, desktop));
        QTRY_COMPARE(window->size(), expected);
        QCOMPARE(window->geometry().topLeft(), before.topLeft());
    }

    void aPinnedBalloonIsCarriedByItsEdgeNotSized()
    {
        FinishedCard shown;
        auto &[rig, balloons, card] = shown;
        BalloonWindow *window = showBalloon(balloons, card);
        QVERIFY(window);
        balloons.currentView()->header()->pinButton()->click();
        QCOMPARE(balloons.controller()->kept(card.id)->state().mode(), BalloonMode::Pinned);
        Desktop desktop;
        const QRect before = window->geometry();

        // The middle of the bottom edge, two pixels in: it carries the balloon, never sizes it.
        const QPoint edge(before.center().x(), before.bottom() - 1);
        XTestDriver driver;
        QVERIFY(pressAndMove(driver, window, edge, edge + QPoint(0, 80)));
        QTRY_COMPARE(desktop.place(window), before.translated(0, 80));
        QVERIFY(letGo(driver, desktop));
        QTRY_COMPARE(window->geometry(), before.translated(0, 80));
    }

    void expandedAndOpenedWindowsStandAboveTheApplicationInUse_data()
    {
        QTest::addColumn<bool>("expand"); // else opened as a window
        QTest::newRow("expanded") << true;
        QTest::newRow("opened as a window") << false;
    }

    void expandedAndOpenedWindowsStandAboveTheApplicationInUse()
    {
        QFETCH(bool, expand);
        X11TestClient client;
        ForeignApplication other;
        const xcb_window_t otherWindow = waitForKeyboard(client, other);
        QVERIFY2(otherWindow != XCB_NONE, "the other application never got the keyboard");
        const xcb_window_t focus = client.inputFocus();

        FinishedCard shown;
        auto &[rig, balloons, card] = shown;
        XTestDriver driver;
        if (expand) {
            BalloonWindow *shown = showBalloon(balloons, card);
            QVERIFY(shown);
            HeaderButton *button = balloons.currentView()->header()->expandButton();
            driver.click(button->mapToGlobal(button->rect().center()));
        } else {
            balloons.openAsWindow(card.id);
        }
        QTRY_VERIFY(balloons.controller()->kept(card.id));
        BalloonPanel *panel = balloons.controller()->kept(card.id);
        QCOMPARE(panel->state().mode(), BalloonMode::Window);
        BalloonWindow *window = windowOf(panel);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // At window level, a window like others, however it came to be one.
        QVERIFY(!window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!window->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

        Desktop desktop;
        // Once the window manager has taken the new level, nothing but a raise keeps it above.
        QTRY_VERIFY(desktop.stacking().contains(quint32(window->winId())) && !desktop.keptAbove(window));
        const auto above = [&] {
            const QList<quint32> order = desktop.stacking();
            return order.contains(otherWindow) && order.indexOf(quint32(window->winId())) > order.indexOf(otherWindow);
        };
        QTRY_VERIFY(above());
        QCOMPARE(client.inputFocus(), focus);
        QCOMPARE(client.activeWindow(), otherWindow);
    }
};

QTEST_MAIN(TestBalloonHandlingX11)
#include "tst_balloonhandling_x11.moc"
