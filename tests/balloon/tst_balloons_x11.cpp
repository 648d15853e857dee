// The balloons on a real X server with a window manager, beside another
// application that has the keyboard.
#include "WindowPlace.h"
#include "X11TestClient.h"

#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/BalloonGeometry.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/PillRow.h"
#include "platform/Clock.h"
#include "platform/CompositingWatch.h"
#include "platform/FloatingWindow.h"
#include "platform/TimerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QElapsedTimer>
#include <QWindow>

class TestBalloonsX11 : public QObject
{
    Q_OBJECT

private:
    static BalloonWindow *currentWindow(Balloons &balloons)
    {
        BalloonPanel *panel = balloons.controller()->current();
        return panel ? dynamic_cast<BalloonWindow *>(&panel->surface()) : nullptr;
    }

    // Whether the server comes to hold the window at the size Qt believes, and
    // keeps it. A window manager still working through earlier requests passes
    // through their sizes on the way (the bar's, then the whole one), so one look
    // can catch a size that is about to go: the sizes must agree for a while.
    // `seen` says what disagreed last.
    static bool settlesAtItsSize(const DisplayConnection &display, xcb_window_t id, const QWidget *window,
                                 QString &seen)
    {
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer agreeing;
        while (waited.elapsed() < 10000) {
            const QSize held = display.place(id).size();
            if (held != window->size()) {
                agreeing.invalidate();
                seen = QStringLiteral("the server holds %1 × %2, Qt believes %3 × %4")
                           .arg(held.width())
                           .arg(held.height())
                           .arg(window->width())
                           .arg(window->height());
            } else if (!agreeing.isValid()) {
                agreeing.start();
            } else if (agreeing.elapsed() >= 300) {
                return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
        // A window manager's compositor can take its selection a moment after the manager is up.
        if (qEnvironmentVariable("BRINDLARK_TEST_WM").endsWith(QLatin1String("-composited")))
            QTRY_VERIFY_WITH_TIMEOUT(FloatingWindow::translucencyShows(), 20000);
    }

    void opensBesideTheSelectionWithoutTakingFocus()
    {
        X11TestClient client;
        ForeignApplication other;
        const xcb_window_t otherWindow = other.waitUntilActive(client);
        QVERIFY2(otherWindow != XCB_NONE, "the other application never became active");
        const xcb_window_t focus = client.inputFocus();

        BalloonRig rig;
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Turn turn = BalloonRig::turn(TurnState::Streaming);
        const Card card = rig.addCard(QStringLiteral("A selection in the terminal"), {turn});

        const QRectF selection(600, 300, 220, 18);
        balloons.show(card.id, std::nullopt, selection);
        BalloonWindow *window = currentWindow(balloons);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->windowOpacity(), 1.0);
        // Below the selection, its left edge on the selection's.
        QCOMPARE(window->geometry().topLeft(), QPoint(600, 300 + 18 + int(BalloonGeometry::gap)));

        // The answer streams in and finishes; the balloon grows downward, keeping its top.
        for (int i = 0; i < 12; ++i)
            rig.store.appendAnswerText(card.id, turn.id, QStringLiteral("Streaming words into the balloon, piece %1. ").arg(i));
        rig.store.finishTurn(card.id, turn.id, TurnState::Done);
        QTRY_VERIFY(window->height() > int(BalloonGeometry::firstHeight));
        QCOMPARE(window->geometry().top(), 300 + 18 + int(BalloonGeometry::gap));
        QTRY_VERIFY(balloons.currentView()->footer()->pillRow()->isVisible());

        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        window->repaint();
        QCoreApplication::processEvents();
        const QRect around = window->frameGeometry().adjusted(-24, -24, 24, 24);
        const QPixmap shot = window->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
        QVERIFY(shot.save(folder + QStringLiteral("/balloon-x11.png")));

        QCOMPARE(client.activeWindow(), otherWindow);
        QCOMPARE(client.inputFocus(), focus);
        QVERIFY(QGuiApplication::focusWindow() == nullptr);

        // A click elsewhere fades it and lets clicks through.
        balloons.clickedElsewhere();
        QVERIFY(balloons.isCurrentFaded());
        QVERIFY(window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
        QCOMPARE(client.activeWindow(), otherWindow);
        balloons.closeAll();
        QVERIFY(!balloons.hasCurrent());
    }

    void withoutACompositorAFadedBalloonIsTheBar()
    {
        if (FloatingWindow::translucencyShows())
            QSKIP("a compositing manager runs: fading shows as such");
        BalloonRig rig;
        rig.host.clickElsewhere = [] { return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade); };
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("A word to explain"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("An answer of a few lines.\n\n"
                                                                                        "And a second paragraph."))});
        balloons.show(card.id, std::nullopt, QRectF(300, 200, 120, 16));
        BalloonWindow *window = currentWindow(balloons);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->height() > int(BalloonGeometry::barHeight) + 40);
        const QRect whole = window->geometry();

        // The opacity would not show: the balloon shrinks to its bar, its top in place.
        balloons.clickedElsewhere();
        QVERIFY(balloons.isCurrentFaded());
        QVERIFY(balloons.controller()->current()->state().bar());
        QTRY_COMPARE(window->height(), int(BalloonGeometry::barHeight));
        QCOMPARE(window->geometry().top(), whole.top());
        QVERIFY(window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        const QRect around = window->frameGeometry().adjusted(-24, -24, 24, 24);
        window->screen()
            ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
            .save(folder + QStringLiteral("/balloon-x11-faded-bar.png"));

        // Brought back, it is whole again.
        balloons.unfade(false);
        QVERIFY(!balloons.controller()->current()->state().bar());
        QTRY_COMPARE(window->geometry(), whole);
        QVERIFY(!window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    }

    // After a fade the balloon takes the pointer over the whole of its window
    // again, at every size it takes afterwards: read back from the X server, in
    // the order the program goes through (fade, back, grow, expand).
    void takesThePointerEverywhereAfterAFade_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("bar, back by the pointer") << false << false;
        QTest::newRow("bar, back by the key") << false << true;
        QTest::newRow("faded in place, back by the pointer") << true << false;
        QTest::newRow("faded in place, back by the key") << true << true;
    }

    void takesThePointerEverywhereAfterAFade()
    {
        QFETCH(bool, compositor);
        QFETCH(bool, byKey);
        X11TestClient client;
        QVERIFY(client.ok());
        const DisplayConnection display;
        QString seen; // what disagreed last, when sizes never settle
        if (compositor && !FloatingWindow::translucencyShows())
            // The program then believes a compositing manager runs.
            QVERIFY(client.ownSelection(FloatingWindow::compositingManagerSelection()));
        else if (!compositor && FloatingWindow::translucencyShows())
            QSKIP("a compositing manager runs: a fade never shows as the bar");
        QCOMPARE(FloatingWindow::translucencyShows(), compositor);

        BalloonRig rig;
        rig.host.clickElsewhere = [] { return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade); };
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Turn turn = BalloonRig::turn(TurnState::Streaming);
        const Card card = rig.addCard(QStringLiteral("A word to explain"), {turn});
        for (int i = 0; i < 4; ++i)
            rig.store.appendAnswerText(card.id, turn.id, QStringLiteral("The first lines of the answer, piece %1. ").arg(i));
        balloons.show(card.id, std::nullopt, QRectF(300, 120, 120, 16));
        BalloonWindow *window = currentWindow(balloons);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->height() > int(BalloonGeometry::barHeight) + 40);
        const xcb_window_t id = xcb_window_t(window->winId());
        // The window's input shape, and that of every frame the window manager put
        // around it, must cover the whole window: a click anywhere on it reaches it.
        const auto takesThePointer = [&](const char *step) {
            QCoreApplication::processEvents();
            client.sync();
            const QSize size = display.place(id).size();
            QStringList faults;
            QList<xcb_window_t> layers{id};
            layers += client.frames(id);
            for (const xcb_window_t layer : std::as_const(layers)) {
                QRegion shape;
                for (const QRect &rect : client.inputShape(layer))
                    shape += rect;
                const QRect whole(client.offsetIn(id, layer), size);
                const QRegion left = QRegion(whole).subtracted(shape);
                if (left.isEmpty())
                    continue;
                const QRect out = left.boundingRect();
                faults << QStringLiteral("%1: of the %2 × %3 window, the input shape of %4 leaves out %5 × %6 px at %7, %8")
                              .arg(QLatin1String(step))
                              .arg(size.width())
                              .arg(size.height())
                              .arg(layer == id ? QStringLiteral("the window")
                                               : QStringLiteral("its frame %1").arg(layers.indexOf(layer)))
                              .arg(out.width())
                              .arg(out.height())
                              .arg(out.x() - whole.x())
                              .arg(out.y() - whole.y());
            }
            return faults.join(QLatin1String("; "));
        };
        QTRY_COMPARE(takesThePointer("opened"), QString());

        // Faded: it lets every click through.
        client.moveTo(40, 40);
        balloons.clickedElsewhere();
        QVERIFY(balloons.isCurrentFaded());
        QCOMPARE(balloons.controller()->current()->state().bar(), !compositor);
        if (!compositor)
            QTRY_COMPARE(window->height(), int(BalloonGeometry::barHeight));
        client.sync();
        QVERIFY(client.inputShape(id).isEmpty());

        // Brought back, by the show-or-hide key or by resting the pointer on it.
        if (byKey) {
            balloons.toggle();
        } else {
            const QRect bar = window->geometry();
            client.moveTo(bar.center().x(), bar.top() + int(BalloonGeometry::barHeight) / 2);
        }
        QTRY_VERIFY(!balloons.isCurrentFaded());
        QTRY_VERIFY(window->height() > int(BalloonGeometry::barHeight) + 40);
        QVERIFY2(settlesAtItsSize(display, id, window, seen), qPrintable(seen));
        QTRY_COMPARE(takesThePointer("brought back"), QString());

        // The answer goes on and the balloon grows.
        const int before = window->height();
        for (int i = 0; i < 14; ++i)
            rig.store.appendAnswerText(card.id, turn.id, QStringLiteral("More of the answer streams in, piece %1. ").arg(i));
        rig.store.finishTurn(card.id, turn.id, TurnState::Done);
        QTRY_VERIFY(window->height() > before);
        QVERIFY2(settlesAtItsSize(display, id, window, seen), qPrintable(seen));
        QTRY_COMPARE(takesThePointer("grown"), QString());

        // Expanded into a window.
        balloons.controller()->toggleExpand(balloons.controller()->current());
        QTRY_COMPARE(window->size(), BalloonGeometry::expandedSize.toSize());
        QVERIFY2(settlesAtItsSize(display, id, window, seen), qPrintable(seen));
        QTRY_COMPARE(takesThePointer("expanded"), QString());

        // A click near its bottom corner lands in it, not in what lies beneath.
        const QRect frame = window->geometry();
        client.moveTo(frame.right() - 20, frame.bottom() - 20);
        QVERIFY(display.pointerIsOver(id));
        client.moveTo(40, 40);
        balloons.closeAll();
    }

    // A window manager can report a size the balloon no longer has (xfwm4 and
    // openbox answer a change of the window's flags with the size it had before).
    // Brought back from the bar after such a report, the balloon must still stand
    // at its whole size on the screen, not stay a bar that believes it is whole.
    void broughtBackWholeAfterAStaleSize()
    {
        if (FloatingWindow::translucencyShows())
            QSKIP("a compositing manager runs: a fade never shows as the bar");
        X11TestClient client;
        QVERIFY(client.ok());
        const DisplayConnection display;
        QString seen; // what disagreed last, when sizes never settle
        BalloonRig rig;
        rig.host.clickElsewhere = [] { return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade); };
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Turn turn = BalloonRig::turn(TurnState::Done);
        const Card card = rig.addCard(QStringLiteral("A word to explain"), {turn});
        for (int i = 0; i < 4; ++i)
            rig.store.appendAnswerText(card.id, turn.id, QStringLiteral("The first lines of the answer, piece %1. ").arg(i));
        balloons.show(card.id, std::nullopt, QRectF(300, 120, 120, 16));
        BalloonWindow *window = currentWindow(balloons);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->height() > int(BalloonGeometry::barHeight) + 40);
        const xcb_window_t id = xcb_window_t(window->winId());
        QVERIFY2(settlesAtItsSize(display, id, window, seen), qPrintable(seen));
        const int whole = window->height();

        client.moveTo(40, 40);
        balloons.clickedElsewhere();
        QVERIFY(balloons.controller()->current()->state().bar());
        QTRY_COMPARE(display.place(id).height(), int(BalloonGeometry::barHeight));
        QTRY_COMPARE(window->height(), int(BalloonGeometry::barHeight));

        // The manager's late word: the window is still whole.
        const QRect bar = display.place(id);
        client.reportPlace(id, QRect(bar.topLeft(), QSize(bar.width(), whole)));
        // Delivered: a report reaches the window within a turn or two of the event loop.
        QTest::qWait(200);

        balloons.toggle();
        QTRY_VERIFY(!balloons.isCurrentFaded());
        QVERIFY2(settlesAtItsSize(display, id, window, seen), qPrintable(seen));
        QCOMPARE(display.place(id).height(), whole);
        balloons.closeAll();
    }

    // A compositing manager that goes away or starts while a balloon shows: the
    // balloon follows it. Where nothing composites, its corners are cut (they would
    // show black) and a fade shows as the bar (a fade in place would look shown
    // while it lets every click through). The test plays the manager by owning
    // its selection (nothing is composited then, so the screen shows what X
    // holds), or, under kwin, has kwin suspend and resume its compositing.
    void followsACompositingManagerThatComesOrGoes_data()
    {
        QTest::addColumn<bool>("atFirst");
        QTest::addColumn<bool>("kwin");
        QTest::newRow("one runs, then goes") << true << false;
        QTest::newRow("none runs, then one starts") << false << false;
        QTest::newRow("kwin suspends its compositing") << true << true;
        QTest::newRow("kwin resumes its compositing") << false << true;
    }

    void followsACompositingManagerThatComesOrGoes()
    {
        QFETCH(bool, atFirst);
        QFETCH(bool, kwin);
        if (kwin && qEnvironmentVariable("BRINDLARK_TEST_WM") != QLatin1String("kwin-composited"))
            QSKIP("needs kwin with its compositing on");
        if (!kwin && FloatingWindow::translucencyShows())
            QSKIP("a compositing manager runs: the test plays one itself");
        X11TestClient client;
        QVERIFY(client.ok());
        const DisplayConnection display;
        QString seen; // what disagreed last, when sizes never settle
        const QByteArray selection = FloatingWindow::compositingManagerSelection();
        const auto compositeTo = [&](bool on) {
            if (kwin) {
                const QDBusMessage call = QDBusMessage::createMethodCall(
                    QLatin1String(CompositingWatch::kwinService), QLatin1String(CompositingWatch::kwinPath),
                    QLatin1String(CompositingWatch::kwinInterface), on ? QStringLiteral("resume") : QStringLiteral("suspend"));
                return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
            }
            if (on)
                return client.ownSelection(selection);
            client.releaseSelection(selection);
            return true;
        };
        // Whatever happens, kwin composites again for the tests that follow.
        const auto resume = qScopeGuard([&] {
            if (kwin)
                compositeTo(true);
        });
        // Every test leaves kwin compositing: the program hears so a moment later.
        if (kwin)
            QTRY_VERIFY(CompositingWatch::shared().runs());
        bool composited = atFirst;
        if (composited != CompositingWatch::shared().runs())
            QVERIFY(compositeTo(composited));
        QTRY_COMPARE(CompositingWatch::shared().runs(), composited);
        // What lies beneath the balloon is white.
        const xcb_window_t white = client.whiteWindow(QRect(200, 80, 600, 700));

        BalloonRig rig;
        rig.host.clickElsewhere = [] { return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade); };
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("A word to explain"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("An answer of a few lines.\n\n"
                                                                                        "And a second paragraph.\n\n"
                                                                                        "And a third one."))});
        balloons.show(card.id, std::nullopt, QRectF(300, 120, 120, 16));
        BalloonWindow *window = currentWindow(balloons);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->height() > int(BalloonGeometry::barHeight) + 40);
        client.lower(white);
        const xcb_window_t id = xcb_window_t(window->winId());
        const int full = window->height();
        const auto bar = [&] { return balloons.controller()->current()->state().bar(); };
        // The balloon's top-left corner as the server shows it: cut away, the white
        // beneath. What a running compositor shows there is its own (a shadow, say).
        const auto corner = [&] {
            QCoreApplication::processEvents();
            client.sync();
            const QPoint origin = display.place(id).topLeft();
            QRegion shown;
            for (const QRect &rect : client.boundingShape(id))
                shown += rect;
            const bool realCompositor = kwin && composited;
            const quint32 colour = realCompositor ? 0xFFFFFF : client.pixel(origin.x(), origin.y());
            if (!shown.contains(QPoint(0, 0)) && colour == 0xFFFFFF)
                return QString();
            return QStringLiteral("the top-left corner is %1 and reads %2,%3,%4 over white")
                .arg(shown.contains(QPoint(0, 0)) ? QStringLiteral("not cut") : QStringLiteral("cut"))
                .arg(colour >> 16)
                .arg((colour >> 8) & 0xFF)
                .arg(colour & 0xFF);
        };
        if (!composited)
            QTRY_COMPARE(corner(), QString());

        // Faded by the state at first: in place with a manager, the bar without.
        balloons.clickedElsewhere();
        QVERIFY(balloons.isCurrentFaded());
        QCOMPARE(bar(), !composited);
        QTRY_COMPARE(display.place(id).height(), composited ? full : int(BalloonGeometry::barHeight));

        // The manager goes or comes while the balloon is faded: it takes the other look.
        composited = !composited;
        QVERIFY(compositeTo(composited));
        QTRY_COMPARE(CompositingWatch::shared().runs(), composited);
        QTRY_COMPARE(bar(), !composited);
        QVERIFY(balloons.isCurrentFaded());
        QTRY_COMPARE(window->height(), composited ? full : int(BalloonGeometry::barHeight));
        QVERIFY2(settlesAtItsSize(display, id, window, seen), qPrintable(seen));
        QVERIFY(window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));

        // Brought back, it is whole, its corners cut.
        balloons.toggle();
        QVERIFY(!balloons.isCurrentFaded());
        QTRY_COMPARE(window->height(), full);
        QVERIFY2(settlesAtItsSize(display, id, window, seen), qPrintable(seen));
        QTRY_COMPARE(corner(), QString());

        // A click elsewhere fades it by the state now.
        balloons.clickedElsewhere();
        QVERIFY(balloons.isCurrentFaded());
        QCOMPARE(bar(), !composited);
        balloons.closeAll();
    }

    void standsAboveASelectionNearTheBottom()
    {
        BalloonRig rig;
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("low"), {BalloonRig::turn(TurnState::Done, QStringLiteral("Done."))});
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRectF selection(available.right() - 100, available.bottom() - 60, 80, 16);
        balloons.show(card.id, std::nullopt, selection);
        BalloonWindow *window = currentWindow(balloons);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Above the selection, pushed left to stay on the screen.
        QTRY_COMPARE(window->geometry().bottom() + 1, int(selection.top() - BalloonGeometry::gap));
        QCOMPARE(window->geometry().right() + 1, int(available.right() + 1 - BalloonGeometry::areaInset));
    }
};

QTEST_MAIN(TestBalloonsX11)
#include "tst_balloons_x11.moc"
