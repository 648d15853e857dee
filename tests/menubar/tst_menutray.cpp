// The menu window behind a tray that reserves no space (trayer with no window
// manager to honour a strut: the work area is the whole screen). The window opens
// clear of the icon, so a second click on the icon reaches it and closes the window.
#include "MenuTestState.h"
#include "X11TestClient.h"

#include "menubar/ui/MenuWindow.h"
#include "menubar/ui/TrayIcon.h"

#include <QApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

class TestMenuTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondClickOnTheIconCloses();
};

void TestMenuTray::secondClickOnTheIconCloses()
{
    X11TestClient x;
    QVERIFY(x.ok());
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f, false);
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
    TrayIcon tray(model);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Docked: trayer, aligned right at the top, has moved the icon to the screen's top right.
    QTRY_VERIFY_WITH_TIMEOUT(!tray.geometry().isEmpty() && tray.geometry().top() < 24
                                 && screen->geometry().right() - tray.geometry().right() < 48,
                             20000);
    // The fault shows only where nothing keeps the window off the tray.
    QCOMPARE(screen->availableGeometry(), screen->geometry());
    MenuWindow window(model, [] {}, [](const QUrl &) { return true; });
    connect(&tray, &TrayIcon::clicked, &window, &MenuWindow::toggle);

    const QRect icon = tray.geometry();
    x.click(icon.center().x(), icon.center().y());
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 10000);
    QVERIFY2(!window.geometry().intersects(icon),
             qPrintable(QStringLiteral("window at %1,%2, icon %3,%4 %5x%6")
                            .arg(window.x())
                            .arg(window.y())
                            .arg(icon.x())
                            .arg(icon.y())
                            .arg(icon.width())
                            .arg(icon.height())));
    QVERIFY(screen->geometry().contains(window.geometry()));

    x.click(icon.center().x(), icon.center().y());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    // For good: the click that closed it does not open it again.
    QTest::qWait(800);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestMenuTray)
#include "tst_menutray.moc"
