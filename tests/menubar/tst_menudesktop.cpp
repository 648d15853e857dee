// The menu window and the mode panel on a real X server with openbox and trayer:
// the icon appears when a tray starts after it, a click on it opens the window
// under it, the window takes the keyboard at once, closes the ways a pop-up
// does; the mode panel never takes the focus or a click and goes by itself.
#include "MenuTestState.h"
#include "X11TestClient.h"

#include "menubar/ui/HUDView.h"
#include "menubar/ui/MenuCombo.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/MenuWindow.h"
#include "menubar/ui/ModeHUD.h"
#include "menubar/ui/OnOffSwitch.h"
#include "menubar/ui/TrayIcon.h"
#include "platform/ScreenArea.h"
#include "platform/TimerSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

void screenshot(const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QVERIFY(screen->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestMenuDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void iconAppearsWhenATrayStarts();
    void clickOpensUnderTheIcon();
    void typingAndReturnAsk();
    void tabWalksAndSpaceToggles();
    void closesOnEscapeClickElsewhereAndIcon();
    void escapeClosesAnOpenListFirst();
    void modePanelTakesNoFocusOrClick();

private:
    void openByClick();
    QPoint iconCentre() const { return m_tray->geometry().center(); }

    X11TestClient m_x;
    AppFixture m_f;
    AppModel *m_model = nullptr;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<MenuWindow> m_window;
    QProcess m_trayer;
};

void TestMenuDesktop::initTestCase()
{
    QVERIFY(m_x.ok());
    m_model = &MenuTestState::everyday(m_f, false);
}

void TestMenuDesktop::cleanupTestCase()
{
    m_window.reset();
    m_tray.reset();
    if (m_trayer.state() != QProcess::NotRunning) {
        m_trayer.terminate();
        m_trayer.waitForFinished(5000);
    }
}

void TestMenuDesktop::iconAppearsWhenATrayStarts()
{
    // The icon is made while no tray exists (a panel that starts after the program).
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    m_tray = std::make_unique<TrayIcon>(*m_model);
    QVERIFY(m_tray->isShown());
    m_trayer.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "request",
                                              "--height", "24", "--SetDockType", "true", "--SetPartialStrut", "true",
                                              "--transparent", "false"});
    QVERIFY(m_trayer.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!m_tray->geometry().isEmpty(), 20000);
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(m_tray->geometry()));
    m_window = std::make_unique<MenuWindow>(*m_model, [] {}, [](const QUrl &) { return true; });
    connect(m_tray.get(), &TrayIcon::clicked, m_window.get(), &MenuWindow::toggle);
}

void TestMenuDesktop::openByClick()
{
    QVERIFY(m_tray && m_window);
    QTRY_VERIFY(!m_window->isVisible());
    // Past the guard that keeps the closing click from reopening it.
    QTest::qWait(400);
    const QPoint icon = iconCentre();
    m_x.click(icon.x(), icon.y());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(m_window->view()->askBox()), 10000);
}

void TestMenuDesktop::clickOpensUnderTheIcon()
{
    openByClick();
    const QRect icon = m_tray->geometry();
    // The panel's available area may take a moment to reach Qt after trayer set its strut.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->geometry().top() >= icon.bottom(), 10000);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(m_window->width(), 350);
    QVERIFY2(available.contains(m_window->geometry()) || m_window->geometry().top() > icon.bottom(),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(m_window->x())
                            .arg(m_window->y())
                            .arg(m_window->width())
                            .arg(m_window->height())));
    QVERIFY(m_window->geometry().right() <= QGuiApplication::primaryScreen()->geometry().right());
    QTest::qWait(200);
    screenshot(QStringLiteral("desktop-menu-under-trayer"));
}

void TestMenuDesktop::typingAndReturnAsk()
{
    if (!m_window->isVisible())
        openByClick();
    // The window manager never focused the pop-up; the keyboard reaches it through the grab.
    m_x.type({}, XK_h);
    m_x.type({}, XK_i);
    QTRY_COMPARE(m_window->view()->askBox()->text(), QStringLiteral("hi"));
    m_x.type({}, XK_Return);
    QTRY_COMPARE(m_model->store().cards().size(), 1);
    QCOMPARE(m_model->store().cards().first().snippet, QStringLiteral("hi"));
    QTRY_VERIFY(!m_window->isVisible());
}

void TestMenuDesktop::tabWalksAndSpaceToggles()
{
    openByClick();
    const QList<QWidget *> order = m_window->view()->focusOrder();
    const qsizetype ask = order.indexOf(m_window->view()->askBox());
    QVERIFY(ask > 0);
    m_x.type({}, XK_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), order.at(ask + 1));
    m_x.type({XK_Shift_L}, XK_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_window->view()->askBox()));
    // Back to the switch, the first control, and Space toggles capturing.
    for (qsizetype i = ask; i > 0; --i) {
        m_x.type({XK_Shift_L}, XK_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), order.at(i - 1));
    }
    QVERIFY(qobject_cast<OnOffSwitch *>(QApplication::focusWidget()));
    const bool before = m_model->capturing();
    m_x.type({}, XK_space);
    QTRY_COMPARE(m_model->capturing(), !before);
    QVERIFY(m_window->isVisible());
}

void TestMenuDesktop::closesOnEscapeClickElsewhereAndIcon()
{
    if (!m_window->isVisible())
        openByClick();
    m_x.type({}, XK_Escape);
    QTRY_VERIFY(!m_window->isVisible());

    openByClick();
    m_x.click(200, 500);
    QTRY_VERIFY(!m_window->isVisible());

    openByClick();
    const QPoint icon = iconCentre();
    m_x.click(icon.x(), icon.y());
    QTRY_VERIFY(!m_window->isVisible());
    // For good: the same click does not open it again.
    QTest::qWait(800);
    QVERIFY(!m_window->isVisible());
}

void TestMenuDesktop::escapeClosesAnOpenListFirst()
{
    openByClick();
    auto *mode = m_window->view()->findChild<MenuCombo *>(QStringLiteral("modeMenu"));
    QVERIFY(mode);
    const QPoint box = mode->mapToGlobal(mode->rect().center());
    m_x.click(box.x(), box.y());
    QTRY_VERIFY_WITH_TIMEOUT(mode->view()->isVisible(), 10000);

    // The first Escape closes only the list: the window stays, with the keyboard.
    m_x.type({}, XK_Escape);
    QTRY_VERIFY(!mode->view()->isVisible());
    QTest::qWait(500);
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->view()->isAncestorOf(QApplication::focusWidget()));

    // The second closes the window.
    m_x.type({}, XK_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestMenuDesktop::modePanelTakesNoFocusOrClick()
{
    // A window under where the panel shows, active.
    QWidget below;
    below.setWindowTitle(QStringLiteral("below"));
    auto *button = new QPushButton(QStringLiteral("below"), &below);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    below.setGeometry(available.left() + 50, available.bottom() - 400, available.width() - 100, 380);
    button->setGeometry(0, 0, below.width(), below.height());
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    below.show();
    below.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&below, 10000));
    QTRY_VERIFY(m_x.activeWindow() != XCB_NONE);
    const xcb_window_t active = m_x.activeWindow();

    ModeHUD hud(TimerSource::system(), [available] { return std::optional<QPoint>(available.center()); });
    hud.show(QStringLiteral("Study"), QStringLiteral("graduationcap"),
             QStringLiteral("Balloon on this Mac · sends right away · one running chat · Tutor style"));
    QPointer<HUDView> panel = hud.panel();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QTest::qWait(300);
    screenshot(QStringLiteral("desktop-mode-panel"));
    QCOMPARE(m_x.activeWindow(), active);
    QCOMPARE(panel->geometry().bottom() + 1, available.bottom() + 1 - 120);
    // A click at its centre reaches the window below.
    const QPoint centre = panel->geometry().center();
    QVERIFY(below.geometry().contains(centre));
    m_x.click(centre.x(), centre.y());
    QTRY_COMPARE(clicks, 1);
    QCOMPARE(m_x.activeWindow(), active);
    // Gone by itself within 1.6 + 0.25 s (and some slack for a loaded machine).
    QTRY_VERIFY_WITH_TIMEOUT(!panel || !panel->isVisible(), 5000);
}

QTEST_MAIN(TestMenuDesktop)
#include "tst_menudesktop.moc"
