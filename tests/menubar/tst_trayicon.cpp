// The tray icon follows the capture switch and the icon setting; its small window
// switches capturing.
#include "AppFixture.h"

#include "menubar/ui/TrayIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QWidget>
#include <QtTest>

class TestTrayIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void symbolFollowsCapturing();
    void panelSwitchesCapturing();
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
    // Shown only while the setting is on and the desktop has a tray.
    QCOMPARE(tray.isShown(), TrayIcon::available());
    model.setShowMenuBarIcon(false);
    QVERIFY(!tray.isShown());
}

void TestTrayIcon::panelSwitchesCapturing()
{
    AppFixture f;
    AppModel &model = f.build();
    TrayIcon tray(model);
    tray.togglePanel();
    QWidget *panel = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->findChild<QCheckBox *>(QStringLiteral("capturing")))
            panel = widget;
    QVERIFY(panel);
    auto *box = panel->findChild<QCheckBox *>(QStringLiteral("capturing"));
    QVERIFY(!box->isChecked());
    box->click();
    QVERIFY(model.capturing());
    // The switch elsewhere shows in the open window.
    model.setCapturing(false);
    QVERIFY(!box->isChecked());
    QPointer<QWidget> open(panel);
    tray.togglePanel();
    QTRY_VERIFY(!open);
}

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
