// Where balloons stand and where the keyboard goes, read back from the X server
// under the window manager the session started (BRINDLARK_TEST_WM): a new
// balloon and a card's window come to the front without taking the keyboard,
// a click into the follow-up field takes it the first time, and a balloon that
// stops taking input gives it back to the application that had it.
#include "WindowPlace.h"
#include "X11TestClient.h"

#include "BalloonOnDesktop.h"
#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/Balloons.h"
#include "platform/Clock.h"
#include "platform/FloatingWindow.h"
#include "platform/TimerSource.h"

#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {
enum class Opened { Balloon, CardWindow };
enum class Hiding { Bar, Fade, Close };
} // namespace

using namespace BalloonOnDesktop;

class TestBalloonFocusX11 : public QObject
{
    Q_OBJECT

private:
    // What the server says of a window of the program, for failure messages.
    static QString described(X11TestClient &client, xcb_window_t window, xcb_window_t other)
    {
        return QStringLiteral("WM_STATE %1, hidden %2, above the other application %3, focus on 0x%4 (other 0x%5)")
            .arg(client.wmState(window))
            .arg(client.hasNetState(window, "_NET_WM_STATE_HIDDEN"))
            .arg(client.stackedAbove(window, other))
            .arg(client.inputFocus(), 0, 16)
            .arg(other, 0, 16);
    }

    // Shown, unhidden, above the other application, which keeps the keyboard.
    static bool inFront(X11TestClient &client, xcb_window_t window, xcb_window_t other)
    {
        client.sync();
        return client.wmState(window) == 1 && !client.hasNetState(window, "_NET_WM_STATE_HIDDEN")
            && client.stackedAbove(window, other) && client.isWithin(client.inputFocus(), other);
    }

    // Clicks into the balloon's follow-up field, as a user would, once the
    // balloon has stopped growing and stands where Qt believes it does.
    static bool clickIntoField(X11TestClient &client, Balloons &balloons)
    {
        return BalloonOnDesktop::clickIntoField(client, balloons.currentView());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
        qInfo("window manager: %s", qPrintable(managerName()));
    }

    // Another window of the program (Settings, History) lies under the other
    // application when a balloon or a card's window opens: it still opens shown
    // and in front, and the other application keeps the keyboard. A card's window
    // asked for again comes back to the front.
    void opensInFrontOfTheApplicationInUse_data()
    {
        QTest::addColumn<Opened>("opened");
        QTest::addColumn<bool>("programWindow");
        QTest::newRow("balloon, another window of the program covered") << Opened::Balloon << true;
        QTest::newRow("card's window, another window of the program covered") << Opened::CardWindow << true;
        QTest::newRow("card's window, no other window of the program") << Opened::CardWindow << false;
    }

    void opensInFrontOfTheApplicationInUse()
    {
        QFETCH(Opened, opened);
        QFETCH(bool, programWindow);
        X11TestClient client;
        QVERIFY(client.ok());

        std::unique_ptr<QWidget> settings;
        if (programWindow) {
            settings = std::make_unique<QWidget>();
            settings->setWindowTitle(QStringLiteral("Settings"));
            settings->setGeometry(400, 300, 500, 400);
            settings->show();
            QVERIFY(QTest::qWaitForWindowExposed(settings.get()));
        }
        const xcb_window_t other = openOtherApplication(client);
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the other application never got the keyboard");
        if (settings)
            QTRY_VERIFY(client.stackedAbove(other, xcb_window_t(settings->winId())));

        BalloonRig rig;
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("A word in the other application"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("What the word means."))});
        BalloonWindow *window = nullptr;
        if (opened == Opened::Balloon) {
            balloons.show(card.id, std::nullopt, QRectF(500, 200, 120, 16));
            window = windowOf(balloons.controller()->current());
        } else {
            // The menu window's recent row.
            balloons.host().openAsWindow(card.id);
            window = windowOf(balloons.controller()->kept(card.id));
        }
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const xcb_window_t id = xcb_window_t(window->winId());
        QTRY_VERIFY2(inFront(client, id, other), qPrintable(described(client, id, other)));

        if (opened == Opened::CardWindow) {
            // The other application is brought forward over it; the row is chosen again.
            client.activate(other);
            QTRY_VERIFY(client.stackedAbove(other, id));
            balloons.host().openAsWindow(card.id);
            if (managerName().startsWith(QLatin1String("xfwm4"))) {
                // xfwm4 offers no way to raise a window but a raise, which it
                // takes for a wish to be activated as well.
                QTRY_VERIFY2(client.wmState(id) == 1 && client.stackedAbove(id, other),
                             qPrintable(described(client, id, other)));
            } else {
                QTRY_VERIFY2(inFront(client, id, other), qPrintable(described(client, id, other)));
            }
        }
        balloons.closeAll();
        client.destroyWindow(other);
    }

    // One click into the follow-up field of a new balloon gives it the keyboard:
    // what is typed next lands in the field, not in the other application.
    void theFirstClickIntoTheFieldTakesTheKeyboard()
    {
        X11TestClient client;
        QVERIFY(client.ok());
        const xcb_window_t other = openOtherApplication(client);
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the other application never got the keyboard");

        BalloonRig rig;
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("A word"), {BalloonRig::turn(TurnState::Done, QStringLiteral("An answer."))});
        balloons.show(card.id, std::nullopt, QRectF(500, 200, 120, 16));
        BalloonWindow *window = windowOf(balloons.controller()->current());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(balloons.currentView()->footer()->field()->isVisible());
        QTRY_COMPARE(window->windowOpacity(), 1.0);
        const xcb_window_t id = xcb_window_t(window->winId());
        QTRY_VERIFY2(inFront(client, id, other), qPrintable(described(client, id, other)));

        QVERIFY2(clickIntoField(client, balloons), "the balloon does not take the pointer over its field");
        QTRY_VERIFY2(client.isWithin(client.inputFocus(), id),
                     qPrintable(QStringLiteral("after one click: ") + described(client, id, other)));
        QTRY_VERIFY(window->hasKeyboardFocus());
        const int before = client.keyPresses(other);
        client.type({}, XK_w);
        QTRY_COMPARE(balloons.currentView()->footer()->field()->text(), QStringLiteral("w"));
        QCOMPARE(client.keyPresses(other), before);
        balloons.closeAll();
        client.destroyWindow(other);
    }

    // A balloon that holds the keyboard and is hidden by the show-or-hide key
    // (to its bar, faded in place, or closed) gives the keyboard back to the
    // window that had it; when that window is gone the window manager chooses.
    // Brought back, it takes no keyboard, and a click into the field takes it again.
    void givesTheKeyboardBackWhenItHides_data()
    {
        QTest::addColumn<Hiding>("hiding");
        QTest::addColumn<bool>("otherGone");
        QTest::newRow("to the bar") << Hiding::Bar << false;
        QTest::newRow("faded in place") << Hiding::Fade << false;
        QTest::newRow("closed") << Hiding::Close << false;
        QTest::newRow("to the bar, the other application gone") << Hiding::Bar << true;
    }

    void givesTheKeyboardBackWhenItHides()
    {
        QFETCH(Hiding, hiding);
        QFETCH(bool, otherGone);
        X11TestClient client;
        QVERIFY(client.ok());
        // A second client owning the selection makes the program believe a compositing manager runs.
        std::unique_ptr<X11TestClient> compositor;
        if (hiding == Hiding::Fade && !FloatingWindow::translucencyShows()) {
            compositor = std::make_unique<X11TestClient>();
            QVERIFY(compositor->ownSelection(FloatingWindow::compositingManagerSelection()));
        }
        xcb_window_t other = openOtherApplication(client);
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the other application never got the keyboard");
        xcb_window_t second = XCB_NONE;
        if (otherGone) {
            // The window the keyboard came from goes while the balloon holds it;
            // a second one of the other application stays.
            second = other;
            other = openOtherApplication(client);
            QVERIFY(client.isWithin(client.inputFocus(), other));
        }

        BalloonRig rig;
        rig.host.clickElsewhere = [hiding] {
            switch (hiding) {
            case Hiding::Bar:
                return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Bar);
            case Hiding::Fade:
                return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade);
            case Hiding::Close:
                break;
            }
            return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Close);
        };
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("A word"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("An answer.\n\n```\ncode\n```\n"))});
        balloons.show(card.id, std::nullopt, QRectF(500, 200, 120, 16));
        BalloonWindow *window = windowOf(balloons.controller()->current());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A closed balloon's window goes with its field.
        const QPointer<QLineEdit> field = balloons.currentView()->footer()->field();
        QTRY_VERIFY(field->isVisible());
        QTRY_COMPARE(window->windowOpacity(), 1.0);
        const xcb_window_t id = xcb_window_t(window->winId());

        QVERIFY2(clickIntoField(client, balloons), "the balloon does not take the pointer over its field");
        QTRY_VERIFY2(client.isWithin(client.inputFocus(), id), qPrintable(described(client, id, other)));
        QTRY_VERIFY(window->hasKeyboardFocus());
        client.type({}, XK_q);
        QTRY_COMPARE(field->text(), QStringLiteral("q"));
        if (otherGone)
            client.destroyWindow(other);
        const xcb_window_t receiver = otherGone ? second : other;

        // The pointer leaves it and the show-or-hide key hides it.
        client.moveTo(60, 900);
        balloons.toggle();
        if (hiding == Hiding::Close) {
            QVERIFY(!balloons.hasCurrent());
        } else {
            QVERIFY(balloons.isCurrentFaded());
            QCOMPARE(balloons.controller()->current()->state().bar(), hiding == Hiding::Bar);
        }
        if (otherGone) {
            // The window manager chooses; the balloon keeps nothing.
            QTRY_VERIFY2(!client.isWithin(client.inputFocus(), id), qPrintable(described(client, id, receiver)));
            client.activate(receiver);
        }
        QTRY_VERIFY2(client.isWithin(client.inputFocus(), receiver),
                     qPrintable(QStringLiteral("after the hide: ") + described(client, id, receiver)));
        const int before = client.keyPresses(receiver);
        client.type({}, XK_x);
        QTRY_VERIFY2(client.keyPresses(receiver) > before, "a key typed after the hide reached nothing");
        if (hiding == Hiding::Close) {
            client.destroyWindow(receiver);
            return;
        }
        QCOMPARE(field->text(), QStringLiteral("q"));
        // Nothing else in the balloon took Qt's focus while the field was hidden.
        QVERIFY2(!window->focusWidget() || window->focusWidget() == field,
                 qPrintable(window->focusWidget() ? window->focusWidget()->metaObject()->className() : ""));

        // Brought back by the key: it takes no keyboard.
        balloons.toggle();
        QTRY_VERIFY(!balloons.isCurrentFaded());
        QTRY_VERIFY(field->isVisible());
        QTRY_COMPARE(window->windowOpacity(), 1.0);
        QTest::qWait(200);
        QVERIFY2(client.isWithin(client.inputFocus(), receiver), qPrintable(described(client, id, receiver)));
        QVERIFY2(!window->focusWidget() || window->focusWidget() == field,
                 qPrintable(window->focusWidget() ? window->focusWidget()->metaObject()->className() : ""));

        // A click into the field takes the keyboard, and typing goes on where it was left.
        if (!clickIntoField(client, balloons)) {
            // xfwm4 keeps its frame's input shape at the bar's size while the balloon is whole again.
            QSKIP("the balloon's frame does not take the pointer over the field once back from the bar");
        }
        QTRY_VERIFY2(client.isWithin(client.inputFocus(), id), qPrintable(described(client, id, receiver)));
        QTRY_COMPARE(window->focusWidget(), static_cast<QWidget *>(field.data()));
        client.type({}, XK_w);
        QTRY_COMPARE(field->text(), QStringLiteral("qw"));
        balloons.closeAll();
        client.destroyWindow(receiver);
    }
};

QTEST_MAIN(TestBalloonFocusX11)
#include "tst_balloonfocus_x11.moc"
