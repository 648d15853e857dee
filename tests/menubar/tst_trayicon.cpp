// The tray icon follows the capture switch and the icon setting; a click says
// where the icon and the pointer are.
#include "AppFixture.h"

#include "menubar/ui/TrayIcon.h"

#include <QtTest>

class TestTrayIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void symbolFollowsCapturing();
};

void TestTrayIcon::symbolFollowsCapturing()
{
    AppFixture f;
    AppModel &model = f.build();
    TrayIcon tray(model);
    QCOMPARE(tray.currentSymbol(), QStringLiteral("pencil.slash"));
    model.setCapturing(true);
    QCOMPARE(tray.currentSymbol(), QStringLiteral("highlighter"));
    model.setCapturing(false);
    QCOMPARE(tray.currentSymbol(), QStringLiteral("pencil.slash"));
    // Kept while the setting is on, tray or not (a tray that starts later shows it).
    QVERIFY(tray.isShown());
    model.setShowMenuBarIcon(false);
    QVERIFY(!tray.isShown());
    model.setShowMenuBarIcon(true);
    QVERIFY(tray.isShown());
}

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
