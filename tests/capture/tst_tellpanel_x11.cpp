// The typed-question panel on a real X server with a window manager: opened
// by its hot key while another application has the keyboard, it must get the
// keyboard itself, and give it back by closing.
#include "X11TestClient.h"
#include "capture/HotKeys.h"
#include "capture/ui/KeyPanel.h"
#include "capture/ui/TellPanel.h"
#include "capture/ui/TellView.h"
#include "platform/TimerSource.h"
#include "platform/X11HotKeyGrabber.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

constexpr quint32 controlOption = HotKeyModifier::Control | HotKeyModifier::Option;

void typeText(X11TestClient &keyboard, const QString &text)
{
    for (const QChar c : text)
        keyboard.type({}, c == u' ' ? xcb_keysym_t(XK_space) : xcb_keysym_t(c.unicode()));
}

} // namespace

class TestTellPanelX11 : public QObject
{
    Q_OBJECT

    // One other application for the whole run: a window closing between tests
    // would move the focus at a moment no test can foresee.
    X11TestClient m_keyboard;
    std::unique_ptr<ForeignApplication> m_other;
    xcb_window_t m_otherWindow = XCB_NONE;

    // Clicks into the other application so that it has the keyboard.
    void activateOther()
    {
        m_keyboard.click(120, 740); // the xterm sits at the bottom left of the screen
        QTRY_COMPARE(m_keyboard.activeWindow(), m_otherWindow);
    }

    void screenshot(TellPanel &tell, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QWidget *panel = tell.panel();
        panel->repaint(); // what the screen shows now, not what was painted last
        const QRect around = panel->frameGeometry().adjusted(-16, -16, 16, 16);
        const QPixmap shot = panel->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
        QVERIFY(shot.save(folder + u'/' + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
        m_other = std::make_unique<ForeignApplication>();
        m_otherWindow = m_other->waitUntilActive(m_keyboard);
        QVERIFY2(m_otherWindow != XCB_NONE, "the other application never became active");
    }

    void cleanupTestCase() { m_other.reset(); }

    void theHotKeyOpensAPanelThatTakesTheKeyboard()
    {
        X11TestClient &keyboard = m_keyboard;
        activateOther();
        if (QTest::currentTestFailed())
            return;

        X11HotKeyGrabber grabber;
        HotKeys keys(grabber, TimerSource::system());
        TellPanel tell(TimerSource::system());
        QStringList asked;
        tell.onAsk = [&](const QString &text) { asked << text; };
        keys.registerKey(5, Qt::Key_T, controlOption, false, [&] { tell.toggle(); });
        QVERIFY(keys.isRegistered(5));

        keyboard.moveTo(900, 500);
        keyboard.type({XK_Control_L, XK_Alt_L}, XK_t);
        QTRY_VERIFY(tell.isOpen());
        QTRY_VERIFY(tell.panel() && tell.panel()->isActiveWindow());
        QTRY_VERIFY(keyboard.isWithin(keyboard.inputFocus(), xcb_window_t(tell.panel()->winId())));
        QTRY_VERIFY(tell.view()->field()->hasFocus());
        // The window manager was asked with the time of the hot-key press (or
        // of a later event), which focus-stealing prevention accepts.
        const xcb_window_t panelWindow = xcb_window_t(tell.panel()->winId());
        xcb_window_t timeWindow = keyboard.property32(panelWindow, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
        const quint32 userTime =
            keyboard.property32(timeWindow ? timeWindow : panelWindow, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL);
        QVERIFY(keys.lastPressTimestamp() != 0);
        QVERIFY2(userTime >= keys.lastPressTimestamp(), qPrintable(QString::number(userTime)));
        // Centred on the screen, its lower edge 30% of the available height below the top.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(tell.panel()->geometry().center().x(), available.center().x());
        QCOMPARE(tell.panel()->geometry().bottom() + 1, available.top() + qRound(0.3 * available.height()));

        screenshot(tell, QStringLiteral("tell-panel-example.png"));
        typeText(keyboard, QStringLiteral("what is a monad"));
        QTRY_COMPARE(tell.view()->field()->text(), QStringLiteral("what is a monad"));
        screenshot(tell, QStringLiteral("tell-panel-typing.png"));
        keyboard.type({}, XK_Return);
        QTRY_COMPARE(asked, QStringList{QStringLiteral("what is a monad")});
        QVERIFY(!tell.isOpen());
        // The keyboard goes back to the application that had it.
        QTRY_COMPARE(keyboard.activeWindow(), m_otherWindow);
    }

    void theHotKeyClosesAnOpenPanel()
    {
        X11TestClient &keyboard = m_keyboard;
        X11HotKeyGrabber grabber;
        HotKeys keys(grabber, TimerSource::system());
        TellPanel tell(TimerSource::system());
        keys.registerKey(5, Qt::Key_T, controlOption, false, [&] { tell.toggle(); });
        tell.setStandingNotes({QStringLiteral("I'm studying organic chemistry"),
                               QStringLiteral("answer in short paragraphs"), QStringLiteral("use SI units")});

        keyboard.type({XK_Control_L, XK_Alt_L}, XK_t);
        QTRY_VERIFY(tell.isOpen());
        QTRY_VERIFY(tell.panel() && tell.panel()->isActiveWindow());
        screenshot(tell, QStringLiteral("tell-panel-notes.png"));
        keyboard.type({XK_Control_L, XK_Alt_L}, XK_t);
        QTRY_VERIFY(!tell.isOpen());
    }

    void clickingIntoAnotherApplicationClosesIt()
    {
        X11TestClient &keyboard = m_keyboard;
        activateOther();
        if (QTest::currentTestFailed())
            return;

        TellPanel tell(TimerSource::system());
        QStringList asked;
        tell.onAsk = [&](const QString &text) { asked << text; };
        keyboard.moveTo(900, 500);
        keyboard.type({XK_Control_L}, XK_l); // user activity in the other application, then the panel
        tell.show();
        QTRY_VERIFY(tell.panel() && tell.panel()->isActiveWindow());
        tell.view()->field()->setText(QStringLiteral("unsent"));

        activateOther();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!tell.isOpen());
        QVERIFY(asked.isEmpty());
    }
};

QTEST_MAIN(TestTellPanelX11)
#include "tst_tellpanel_x11.moc"
