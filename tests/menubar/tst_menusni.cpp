// Where a StatusNotifierItem host shows the icon (Qt's D-Bus tray icon has no
// rectangle and drops the host's x, y), a click opens the menu window by the pointer.
#include "MenuTestState.h"
#include "X11TestClient.h"

#include "menubar/ui/MenuWindow.h"
#include "menubar/ui/TrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScreen>
#include <QtTest>

class TestMenuSni : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void activateOpensByThePointer();

private:
    QProcess m_watcher;
};

void TestMenuSni::initTestCase()
{
    m_watcher.start(QStringLiteral(SNI_WATCHER), {});
    QVERIFY(m_watcher.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("org.kde.StatusNotifierWatcher")),
                             10000);
}

void TestMenuSni::cleanupTestCase()
{
    m_watcher.closeWriteChannel();
    if (!m_watcher.waitForFinished(5000))
        m_watcher.kill();
}

void TestMenuSni::activateOpensByThePointer()
{
    X11TestClient x;
    QVERIFY(x.ok());
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    TrayIcon tray(model);
    MenuWindow window(model, [] {}, [](const QUrl &) { return true; });
    connect(&tray, &TrayIcon::clicked, &window, &MenuWindow::toggle);
    // The icon registered with the watcher: Qt uses the D-Bus tray.
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += m_watcher.readAllStandardOutput()).contains("item "), said.constData(), 10000);
    QVERIFY(tray.geometry().isEmpty());
    // A host at the top of the screen: the pointer is on its icon when it asks.
    const QPoint pointer(600, 8);
    x.moveTo(pointer.x(), pointer.y());
    QTRY_COMPARE(QCursor::pos(), pointer);
    m_watcher.write("activate 600 8\n");
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 10000);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window.geometry().center().x(), pointer.x() - 1);
    // Below the panel, or below the pointer where no panel keeps the space: never
    // over the place the user clicked.
    QCOMPARE(window.geometry().top(), std::max(available.top(), pointer.y() + 1) + 4);
}

QTEST_MAIN(TestMenuSni)
#include "tst_menusni.moc"
