// The real program follows the desktop's colour scheme while it runs. It starts on
// a session bus of its own, where a stand-in settings portal answers dark and then
// announces light, dark and light; after each announcement the program says so in
// its log and its open window (Settings, opened at start without a tray) turns.
#include "../e2e/DesktopProbe.h"
#include "FakePortal.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <cmath>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

// The commonest colour of an image: a window's background.
QRgb background(const QImage &image)
{
    QHash<QRgb, int> counts;
    const QImage plain = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ++counts[plain.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    return commonest;
}

} // namespace

class TestAppearanceProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheDesktopsSwitches();

private:
    // The program's largest window on the desktop, as the screen shows it; null when none.
    QImage programWindow(qint64 pid);
    // The colour schemes the program has logged so far, in order.
    QStringList loggedSchemes(QProcess &program);

    DesktopProbe m_desktop;
    QByteArray m_log;
};

QImage TestAppearanceProcess::programWindow(qint64 pid)
{
    QRect largest;
    for (const DesktopProbe::Window &window : m_desktop.windowsOf(pid))
        if (window.topLevel && window.rect.width() * window.rect.height() > largest.width() * largest.height())
            largest = window.rect;
    if (largest.isEmpty())
        return {};
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, largest.x(), largest.y(), largest.width(), largest.height())
        .toImage();
}

QStringList TestAppearanceProcess::loggedSchemes(QProcess &program)
{
    m_log += program.readAllStandardError();
    QStringList schemes;
    static const QRegularExpression line(QStringLiteral("desktop colour scheme: (\\w+)"));
    auto matches = line.globalMatch(QString::fromUtf8(m_log));
    while (matches.hasNext())
        schemes << matches.next().captured(1);
    return schemes;
}

void TestAppearanceProcess::followsTheDesktopsSwitches()
{
    QVERIFY(m_desktop.ok());
    PortalOnBus portal(QStringLiteral("stand-in-portal"));
    QVERIFY2(portal.owned(), "the stand-in portal did not get the portal's name on the test's bus");
    portal.portal.scheme = 1;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The animation view's web engine refuses to run as root in a sandbox; tests only.
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(BRINDLARK_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&program] {
        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    });
    // Lines go to the journal instead where one runs; the window's colours still tell.
    const bool logOnStderr = !QFile::exists(QStringLiteral("/run/systemd/journal/socket"));

    const QString schemes[] = {QStringLiteral("dark"), QStringLiteral("light"), QStringLiteral("dark"),
                               QStringLiteral("light")};
    QStringList expected;
    for (const QString &scheme : schemes) {
        const bool dark = scheme == QLatin1String("dark");
        if (!expected.isEmpty())
            portal.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QVariant::fromValue(uint(dark ? 1 : 2)));
        expected << scheme;
        if (logOnStderr)
            QTRY_VERIFY2_WITH_TIMEOUT(loggedSchemes(program) == expected,
                                      qPrintable(QStringLiteral("expected %1 in the log:\n%2")
                                                     .arg(expected.join(QLatin1String(", ")),
                                                          QString::fromUtf8(m_log))),
                                      30000);
        QImage window;
        const auto turned = [&] {
            window = programWindow(program.processId());
            if (window.isNull())
                return false;
            const double lightness = luminance(background(window));
            return dark ? lightness < 0.2 : lightness > 0.4;
        };
        QTRY_VERIFY_WITH_TIMEOUT(turned(), 30000);
        QDir().mkpath(QStringLiteral("screenshots"));
        window.save(QStringLiteral("screenshots/appearance-process-%1-%2.png").arg(expected.size()).arg(scheme));
    }
    QVERIFY2(program.state() == QProcess::Running, "the program ended");
}

QTEST_MAIN(TestAppearanceProcess)
#include "tst_appearanceprocess.moc"
