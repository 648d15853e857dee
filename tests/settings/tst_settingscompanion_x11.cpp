// The Companion page in the real Settings window on a scratch desktop with a keyring:
// the QR code read back from the screen module by module, how the page looks, and a
// new code and the companion-only switch surviving a new controller.
#include "RealStoreRig.h"
#include "ScreenshotDir.h"

#include "platform/Appearance.h"
#include "platform/QrCode.h"
#include "settings/CompanionTab.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/Switch.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

#include <qrencode.h>

#include <memory>

namespace {

// Builds an AppModel on a prepared rig, starts it, opens the settings window at the Companion page
// and checks what reaches the screen and the keyring. The first two tests place a code under this
// account before the model is built, along with a port; the third lets the model make its own code
// in a real keyring. The QR test compares grabbed pixels with modules worked out again by
// libqrencode. The last test destroys controller and model and builds new ones on the same
// settings path and keyring, so only stored values can pass.
const QString account = QString::fromLatin1(AppModel::pairingCodeAccount);

// Gives null when the view's current page is not a CompanionTab, so call it after
// show(SettingsTab::Companion).
CompanionTab *companionPage(SettingsWindowController &controller)
{
    return qobject_cast<CompanionTab *>(controller.view()->page());
}

// The modules libqrencode makes for the text, quiet zone included: true is dark.
QList<QList<bool>> referenceModules(const QString &text)
{
    // Kept in a variable because the encoder reads through a pointer into it. Version 0 lets
    // libqrencode pick the smallest size that fits. The page has to use the same error correction
    // level, or the modules would differ for the same text.
    const QByteArray bytes = text.toUtf8();
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    QList<QList<bool>> modules;
    // The encoder returns null when it fails; the caller sees that as an empty list.
    if (!code)
        return modules;
    // The quiet zone is added on both sides: 33 modules with a zone of 4 would make 41.
    const int side = code->width + 2 * QrCode::quietZone;
    for (int y = 0; y < side; ++y) {
        QList<bool> line;
        for (int x = 0; x < side; ++x) {
            const int cx = x - QrCode::quietZone;
            const int cy = y - QrCode::quietZone;
            const bool inside = cx >= 0 && cy >= 0 && cx < code->width && cy < code->width;
            // The lowest bit of each byte is the colour, the others describe the module's role.
            // Testing inside first keeps positions in the quiet zone, where cx or cy may be
            // negative, from indexing data.
            line << (inside && (code->data[cy * code->width + cx] & 1));
        }
        modules << line;
    }
    QRcode_free(code);
    return modules;
}

// A QVERIFY that fails here marks the test as failed but returns only from this helper, so the
// calling test carries on.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// Holds no fields; what could carry over between slots is the shared appearance and the keyring
// entry. The first two slots force an appearance and release it as their last step, and the third
// empties the entry before and after its work.
class TestSettingsCompanionX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the screen shows is the invite's QR code: every module's centre has the
    // colour libqrencode gives that module.
    void qrOnScreenMatchesTheInvite()
    {
        // Forces the light look, so the colours read back do not depend on the desktop's theme.
        Appearance::shared().force(false);
        SettingsRig rig;
        rig.f.secrets.items.insert(account, QStringLiteral("ABCDEFGHJKMNPQRSTVWX"));
        rig.f.link.listeningPort = 47611;
        AppModel &model = rig.f.build();
        model.start();
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::Companion);
        QWidget *window = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CompanionTab *page = companionPage(controller);
        QVERIFY(page);
        QWidget *qr = page->qrView();
        QTRY_VERIFY(qr->isVisible());
        // Both sides must encode exactly the same characters, since another way of escaping the
        // URL would give other modules.
        const QString invite = model.pairingInvite().url().toString(QUrl::FullyEncoded);
        QCOMPARE(page->qrText(), invite);
        QVERIFY(invite.contains(QLatin1String("p=47611")));

        const QList<QList<bool>> modules = referenceModules(invite);
        // An empty list would make count 0, and the loops below would find no mismatch without
        // having compared anything.
        QVERIFY(!modules.isEmpty());
        const int count = int(modules.size());
        // The code is drawn 10 in from the card's edges, 150 across.
        const QPoint origin = qr->mapToGlobal(QPoint(10, 10));
        QScreen *screen = window->screen();
        int mismatches = 0;
        QImage shot;
        // An exposed window may not show its final pixels yet, so the whole grab is repeated until
        // nothing differs, for up to 10 seconds. Each try starts counting from 0.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shot = screen->grabWindow(0, origin.x(), origin.y(), 150, 150).toImage();
                mismatches = 0;
                for (int y = 0; y < count; ++y)
                    for (int x = 0; x < count; ++x) {
                        // The middle of the module, away from blurred edges: with 41 modules the
                        // first centre is at 1.83 of 150. The next line scales it to the grabbed
                        // image, which may hold more pixels; at 300 wide that gives pixel 3.
                        const QPointF centre((x + 0.5) * 150.0 / count, (y + 0.5) * 150.0 / count);
                        const QPoint pixel(int(centre.x() * shot.width() / 150), int(centre.y() * shot.height() / 150));
                        const bool dark = qGray(shot.pixel(pixel)) < 128;
                        if (dark != modules[y][x])
                            ++mismatches;
                    }
                return mismatches == 0;
            }(),
            10000);
        QCOMPARE(mismatches, 0);
        Appearance::shared().force(std::nullopt);
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("linkedWithStore");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("name");
        QTest::newRow("light") << false << false << false << "settings-companion-light";
        QTest::newRow("dark") << true << false << false << "settings-companion-dark";
        QTest::newRow("two peers, store code") << false << true << false << "settings-companion-linked-store";
        QTest::newRow("right to left") << false << true << true << "settings-companion-rtl";
    }

    // Saves pictures of the window and of the full page for each look, and checks that the page
    // fits the window's width.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, linkedWithStore);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, name);
        Appearance::shared().force(dark);
        SettingsRig rig;
        // Languages, peers and the store address all go into the rig before build(), so the model
        // starts with them.
        if (rightToLeft)
            rig.f.uiLanguages = {QStringLiteral("ar")};
        rig.f.secrets.items.insert(account, QStringLiteral("ABCDEFGHJKMNPQRSTVWX"));
        rig.f.link.listeningPort = 47611;
        if (linkedWithStore) {
            rig.f.link.peerList = {{QUuid::createUuid(), QStringLiteral("Ada's iPhone")},
                                   {QUuid::createUuid(), QStringLiteral("Kitchen iPad")}};
            rig.f.remoteConfig.storeURL = QUrl(QStringLiteral("https://apps.apple.com/app/brindlark/id6400000000"));
        }
        AppModel &model = rig.f.build();
        model.start();
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::Companion);
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        CompanionTab *page = companionPage(controller);
        QVERIFY(page);
        if (linkedWithStore) {
            // The toggle swaps the QR code from the pairing invite to the store link, so it is
            // used just in the rows that set a store address.
            click(page->storeToggle());
            QVERIFY(page->qrText().startsWith(QLatin1String("https://apps.apple.com/")));
        }
        QTest::qWait(100);
        QVERIFY(!saveScreenshot(controller.window(), name).isEmpty());
        // The widget inside the scroll area is the page at full height, including what is scrolled
        // out of view.
        QVERIFY(!saveScreenshot(controller.view()->scrollArea()->widget(), name + QStringLiteral("-page")).isEmpty());
        // Nothing of the page is wider than the window: no text cut off at the side.
        QVERIFY(page->width() <= controller.view()->scrollArea()->viewport()->width());
        Appearance::shared().force(std::nullopt);
    }

    // A new code made in the window is the one the keyring holds, and the next
    // controller links with it; the companion-only switch is kept too.
    void newCodeAndSwitchSurviveANewController()
    {
        RealStoreRig rig;
        // Clears what an earlier run may have left under the account, so that the model makes a
        // new code as on a first launch.
        QVERIFY(rig.keyring.write(account, QString()));
        AppModel &model = rig.build();
        model.start();
        // A first launch makes and stores a code, once the keyring has answered.
        QTRY_VERIFY(!model.pairingCode().isEmpty());
        const QString first = model.pairingCode();
        QVERIFY(PairingInvite::isValid(first));
        QCOMPARE(rig.keyring.read(account).value, first);

        // Held by pointer so that it can be destroyed before the model it was built on.
        auto controller = std::make_unique<SettingsWindowController>(model, rig.environment());
        controller->show(SettingsTab::Companion);
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        CompanionTab *page = companionPage(*controller);
        QVERIFY(page);
        click(page->newCodeButton());
        // The click returns while the question is still open, so the page must show it without
        // waiting for the answer. confirmation() is null again once it has closed.
        QTRY_VERIFY(page->confirmation() && page->confirmation()->isVisible());
        QMessageBox *box = page->confirmation();
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        // The question with the window manager's title bar, for a person to look at.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTest::qWait(200);
        {
            // frameGeometry() includes the window manager's frame, which only a grab of the screen
            // can show; 20 pixels are added on each side.
            const QRect frame = box->frameGeometry().adjusted(-20, -20, 20, 20);
            QDir dir(QCoreApplication::applicationDirPath());
            dir.mkpath(QStringLiteral("screenshots"));
            QVERIFY(QGuiApplication::primaryScreen()
                        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .save(dir.filePath(QStringLiteral("screenshots/settings-companion-new-code.png"))));
        }
        click(box->findChild<QPushButton *>(QStringLiteral("makeNewCode")));
        QTRY_VERIFY(!page->confirmation());
        const QString second = model.pairingCode();
        QVERIFY(second != first);
        // Read without waiting, so the new code must already be stored when the question has
        // closed.
        QCOMPARE(rig.keyring.read(account).value, second);
        QCOMPARE(page->codeButton()->accessibleName(), PairingInvite::displayCode(second));

        click(page->companionOnlySwitch());
        // The switch and the setting are opposites: companion only on means showOnMac off.
        QVERIFY(!model.showOnMac());

        // The controller goes first, as it was built on the model. From here on the references
        // model and page must not be used.
        controller.reset();
        rig.f.model.reset();
        // Reads the same settings path afresh. It is declared before the model that uses it and so
        // outlives it.
        UserDefaults again(rig.f.settingsPath(), rig.f.arguments);
        AppModel reread(rig.services(again));
        reread.start();
        // The keyring answers some time after start(), so the code is polled, while the switch's
        // setting is read at once.
        QTRY_COMPARE(reread.pairingCode(), second);
        QVERIFY(!reread.showOnMac());
        SettingsWindowController shown(reread, rig.environment());
        shown.show(SettingsTab::Companion);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        QVERIFY(companionPage(shown)->companionOnlySwitch()->isChecked());
        QCOMPARE(companionPage(shown)->codeButton()->accessibleName(), PairingInvite::displayCode(second));
        // Leaves no code behind in the keyring for a later run.
        rig.keyring.write(account, QString());
    }
};

QTEST_MAIN(TestSettingsCompanionX11)
#include "tst_settingscompanion_x11.moc"
