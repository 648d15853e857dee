// The real brindlark under openbox and trayer, seen from outside: a click on its
// tray icon opens its 350-pixel window under the icon, and Control+Alt+M shows
// the mode panel centred 120 pixels above the bottom of the screen, which goes
// by itself.
#include "DesktopProbe.h"
#include "X11TestClient.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class TestMenuProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void iconOpensTheWindow();
    void nextModeShowsThePanel();

private:
    QList<DesktopProbe::Window> windows() { return m_desktop.windowsOf(m_program.processId()); }

    QTemporaryDir m_home;
    QProcess m_program;
    DesktopProbe m_desktop;
    X11TestClient m_x;
};

void TestMenuProgram::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_desktop.ok());
    QVERIFY(m_x.ok());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(QStringLiteral(BRINDLARK_PROGRAM), {QStringLiteral("-capturing"), QStringLiteral("true")});
    QVERIFY(m_program.waitForStarted(10000));
    // Its tray icon: a small window of the program embedded in trayer.
    QTRY_VERIFY_WITH_TIMEOUT(!windows().isEmpty(), 20000);
}

void TestMenuProgram::cleanupTestCase()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(10000))
            m_program.kill();
    }
}

void TestMenuProgram::iconOpensTheWindow()
{
    QRect icon;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const DesktopProbe::Window &window : windows())
                if (!window.topLevel && window.rect.width() <= 64 && window.rect.height() <= 64)
                    icon = window.rect;
            return !icon.isEmpty();
        }(),
        20000);
    QTest::qWait(300);
    m_x.click(icon.center().x(), icon.center().y());
    QRect menu;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const DesktopProbe::Window &window : windows())
                if (window.topLevel && window.rect.width() == 350)
                    menu = window.rect;
            return !menu.isEmpty();
        }(),
        20000);
    QVERIFY2(menu.top() > icon.bottom(), qPrintable(QStringLiteral("menu top %1, icon bottom %2")
                                                        .arg(menu.top())
                                                        .arg(icon.bottom())));
    QVERIFY(qAbs(menu.center().x() - icon.center().x()) <= 176 || menu.right() >= icon.right());
    QTest::qWait(300);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/program-menu.png")));
    // Escape closes it.
    m_x.type({}, XK_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const DesktopProbe::Window &window : windows())
                if (window.topLevel && window.rect.width() == 350)
                    return false;
            return true;
        }(),
        10000);
}

void TestMenuProgram::nextModeShowsThePanel()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int bottom = available.y() + available.height() - 120;
    auto panel = [&]() -> QRect {
        for (const DesktopProbe::Window &window : windows())
            if (window.topLevel && window.rect.width() != 350 && window.rect.bottom() + 1 == bottom)
                return window.rect;
        return {};
    };
    // From the everyday mode the next one shows answers only on a phone (no panel);
    // the one after shows them here again, and names itself.
    m_x.type({XK_Control_L, XK_Alt_L}, XK_m);
    QTest::qWait(500);
    m_x.type({XK_Control_L, XK_Alt_L}, XK_m);
    QTRY_VERIFY_WITH_TIMEOUT(!panel().isEmpty(), 10000);
    const QRect shown = panel();
    QVERIFY(qAbs(shown.center().x() - available.center().x()) <= 1);
    // It goes by itself after 1.6 s and its fade.
    QTRY_VERIFY_WITH_TIMEOUT(panel().isEmpty(), 8000);
}

QTEST_MAIN(TestMenuProgram)
#include "tst_menuprogram.moc"
