/*
 * Shows real balloon windows and checks what reaches the native window: flags, geometry,
 * scrolling, input and closing. Each test builds a state and a window on it, shows the window
 * without focus and waits until it is exposed, because the native handle and a settled layout are
 * needed for the checks that follow. Input and close events come back through callbacks set on the
 * window or the state, which the tests count.
 */
#include "balloon/ui/BalloonWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

class TestBalloonWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsWithoutFocusAndFloats()
    {
        BalloonState state(QUuid::createUuid());
        BalloonWindow window(state);
        window.setFrame(QRectF(100, 120, 384, 200), false);
        window.showWithoutFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.frame(), QRectF(100, 120, 384, 200));
        // Read from the native window, since its flags are what the window system acts on; the
        // widget's own flags could differ from them.
        const Qt::WindowFlags flags = window.windowHandle()->flags();
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
    }

    void flagsChangeOnTheLiveWindow()
    {
        BalloonState state(QUuid::createUuid());
        BalloonWindow window(state);
        window.showWithoutFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both are kept for the comparison at the end. QWidget::setWindowFlags hides a visible
        // widget and can replace its native window, so mode and focus changes have to reach the
        // live handle another way.
        QWindow *handle = window.windowHandle();
        const WId id = window.winId();

        window.setClickThrough(true);
        QVERIFY(handle->flags().testFlag(Qt::WindowTransparentForInput));
        window.setClickThrough(false);
        QVERIFY(!handle->flags().testFlag(Qt::WindowTransparentForInput));

        // Taking the keyboard lifts the no-focus flag and giving it up puts the flag back, so the
        // balloon accepts focus only in between.
        window.takeKeyboard();
        QVERIFY(!handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        window.giveUpFocus();
        QVERIFY(handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

        window.applyMode(BalloonMode::Window);
        QVERIFY(!handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window.minimumSize(), QSize(380, 300));
        window.applyMode(BalloonMode::Pinned);
        QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));

        // Still the same window, still on screen.
        QCOMPARE(window.windowHandle(), handle);
        QCOMPARE(window.winId(), id);
        QVERIFY(window.isVisible());
    }

    void scrollsItsOwnAnswerArea()
    {
        BalloonState state(QUuid::createUuid());
        BalloonWindow window(state);
        auto *view = new QWidget;
        auto *layout = new QVBoxLayout(view);
        auto *answer = new QScrollArea;
        auto *document = new QLabel;
        // Taller than the area can ever be in an 800 high frame, so there is something to scroll
        // and 200 is within range.
        document->setFixedSize(300, 1000);
        answer->setWidget(document);
        // A wide code block: a taller scroller that only moves sideways.
        auto *code = new QScrollArea;
        code->setFixedHeight(400);
        layout->addWidget(code);
        layout->addWidget(answer);
        // The answer's scroller is named outright. The code block comes first in the layout, so a
        // search for the first or tallest scroller would pick the wrong one.
        window.setView(view, answer);
        window.setFrame(QRectF(0, 0, 384, 800), false);
        window.showWithoutFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto where = window.answerScroll();
        QVERIFY(where);
        QCOMPARE(where->documentHeight, 1000.0);
        QCOMPARE(where->visibleHeight, double(answer->viewport()->height()));
        window.scrollAnswerTo(200, 1);
        // Polls until the value is reached, so the scroll may take some time to arrive.
        QTRY_COMPARE(answer->verticalScrollBar()->value(), 200);
    }

    void pressesAndEscapeReachTheLogic()
    {
        BalloonState state(QUuid::createUuid());
        BalloonWindow window(state);
        int interactions = 0;
        int escapes = 0;
        window.onInteraction = [&] { ++interactions; };
        window.onEscape = [&] { ++escapes; };
        window.showWithoutFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(&window, Qt::LeftButton);
        QCOMPARE(interactions, 1);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers before it returns, so the counters can be compared at once, and the
        // event may live on the stack.
        QApplication::sendEvent(&window, &esc);
        QCOMPARE(escapes, 1);
        // Escape counts as an interaction too: one from the click and one from the key.
        QCOMPARE(interactions, 2);
    }

    // A close from the window manager is the balloon's own close: the logic lets the
    // window go; Qt neither hides it nor destroys its native window behind the logic's back.
    void closedByTheWindowManagerClosesTheBalloon()
    {
        BalloonState state(QUuid::createUuid());
        BalloonWindow window(state);
        int closes = 0;
        state.onClose = [&] { ++closes; };
        window.showWithoutFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QWindow::close returns false when the close event was not accepted, which is the result
        // wanted here.
        QVERIFY2(!window.windowHandle()->close(), "the close went on to Qt, which hid the window");
        QCOMPARE(closes, 1);
        QVERIFY(window.isVisible());
        // Visibility alone would not show that the platform window survived, so its handle is
        // checked as well.
        QVERIFY(window.windowHandle()->handle());
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestBalloonWindow)
#include "tst_balloonwindow.moc"
