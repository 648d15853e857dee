// The history window on a real X server with a window manager: its size, place,
// activation, minimum size, minimising and the frame kept between launches.
#include "LibraryRig.h"

#include <QCursor>
#include <QScreen>
#include <QSettings>
#include <QtTest>

// Each test builds its own LibraryRig, so settings, model and controller start fresh. Changes made
// through the window manager arrive later, hence the QTRY_ checks.
class TestLibraryWindowX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, so other platforms report a skip
        // instead of failures.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
    }

    void firstShowIsCentredAndActive()
    {
        LibraryRig rig;
        rig.setCards({rig.card(QStringLiteral("a"))});
        QScreen *screen = QGuiApplication::primaryScreen();
        QCursor::setPos(screen->geometry().center());
        rig.controller->show();
        QWidget *window = rig.window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->size(), QSize(1000, 660));
        // geometry() leaves out the window manager's frame, so a title bar shifts the measured
        // centre; the vertical check allows 60 pixels, this one 30.
        QTRY_VERIFY(std::abs(window->geometry().center().x() - screen->availableGeometry().center().x()) <= 30);
        QVERIFY(std::abs(window->geometry().center().y() - screen->availableGeometry().center().y()) <= 60);

        // The minimum size holds.
        window->resize(300, 200);
        // The 300 by 200 request lies below the minimum in both directions, so both must be
        // raised.
        QTRY_VERIFY(window->width() >= 780 && window->height() >= 480);
    }

    void showRestoresMinimisedAndKeepsFrame()
    {
        LibraryRig rig;
        rig.setCards({rig.card(QStringLiteral("a"))});
        rig.controller->show();
        QWidget *window = rig.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->move(window->x() + 30, window->y() + 20);
        window->resize(900, 600);
        QTRY_COMPARE(window->size(), QSize(900, 600));
        // Taken only after the resize has settled; just its size is compared at the end, not its
        // position.
        const QRect frame = window->geometry();

        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        rig.controller->show();
        QTRY_VERIFY(!window->isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(window));

        rig.controller->close();
        QTRY_VERIFY(!window->isVisible());
        rig.controller->show();
        // Closing must keep the widget: the same pointer comes back, so `window` is still valid
        // here.
        QCOMPARE(rig.window(), window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->geometry().size(), frame.size());
    }

    void frameComesBackInANewLaunch()
    {
        LibraryRig rig;
        rig.setCards({rig.card(QStringLiteral("a"))});
        rig.controller->show();
        QWidget *window = rig.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(860, 560);
        QTRY_COMPARE(window->size(), QSize(860, 560));
        rig.controller->close();
        // Closing is what must have written the frame; the second controller below has nothing
        // else to read 860 by 560 from.
        QVERIFY(rig.fixture.defaults().dataValue(LibraryWindowController::frameKey).has_value());

        // The next launch: a new controller over the same settings.
        LibraryWindowController next;
        // `next` borrows the rig's model and clipboard. It is declared after the rig, so it is
        // destroyed first, while both still exist.
        next.attach(*rig.model, rig.clipboard.get());
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(next.window()));
        QTRY_COMPARE(next.window()->size(), QSize(860, 560));
    }

    void unreadableOrOffScreenFrameIsCentred_data()
    {
        QTest::addColumn<bool>("offScreen");
        QTest::newRow("unreadable") << false;
        QTest::newRow("off every screen") << true;
    }

    void unreadableOrOffScreenFrameIsCentred()
    {
        QFETCH(bool, offScreen);
        LibraryRig rig;
        if (offScreen) {
            QWidget probe;
            // The probe is never shown. It only yields a well-formed saveGeometry() value with an
            // unreachable position, while the other row stores bytes that cannot be restored at
            // all.
            probe.setGeometry(20000, 20000, 900, 600);
            rig.fixture.defaults().setValue(LibraryWindowController::frameKey, probe.saveGeometry());
        } else {
            rig.fixture.defaults().setValue(LibraryWindowController::frameKey, QByteArray("not a frame"));
        }
        QScreen *screen = QGuiApplication::primaryScreen();
        QCursor::setPos(screen->geometry().center());
        rig.controller->show();
        QWidget *window = rig.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Reaching the screen is awaited first; the size and centre checks after it are made once,
        // without retrying.
        QTRY_VERIFY(screen->availableGeometry().intersects(window->geometry()));
        QVERIFY(window->width() >= 780 && window->height() >= 480);
        QVERIFY(std::abs(window->geometry().center().x() - screen->availableGeometry().center().x()) <= 30);
    }

    void showOnMacOffClosesAndShowDoesNothing()
    {
        LibraryRig rig;
        rig.controller->show();
        QWidget *window = rig.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        rig.model->setShowOnMac(false);
        // Turning the setting off is only counted by the fixture, so the test closes the window
        // itself in the next step.
        QCOMPARE(rig.fixture.windows.historyCloses, 1);
        rig.controller->close();
        QTRY_VERIFY(!window->isVisible());
        rig.controller->show();
        // A window that must stay hidden gives no event to wait for, so the event loop runs for 50
        // ms before the check.
        QTest::qWait(50);
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(TestLibraryWindowX11)
#include "tst_librarywindow_x11.moc"
