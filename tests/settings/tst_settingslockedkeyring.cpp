// The Answers page while the desktop keyring is locked: it says so, hides Remove,
// and a Save that the keyring refuses keeps the draft and the sentence shows.
// Its own program: the keyring stays locked afterwards.
#include "KeyringLock.h"
#include "RealStoreRig.h"
#include "ScreenshotDir.h"

#include "settings/AnswersTab.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/ToneLabel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>


class TestSettingsLockedKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockedKeyringKeepsTheDraft()
    {
        RealStoreRig rig;
        QVERIFY(rig.keyring.write(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-ant-before")));

        QVERIFY(lockDefaultKeyring());

        AppModel &model = rig.build();
        model.setEngineKind(AppSettings::EngineKind::ApiKey);
        QVERIFY(model.apiKeyUnreadable());
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::Answers);
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        auto *page = qobject_cast<AnswersTab *>(controller.view()->page());
        QCOMPARE(page->keyField()->placeholderText(), QStringLiteral("The keyring is locked"));
        QVERIFY(!page->removeButton()->isVisible());

        page->keyField()->setFocus();
        QTest::keyClicks(page->keyField(), QStringLiteral("sk-ant-after"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(page->keyField()->text(), QStringLiteral("sk-ant-after"));
        QVERIFY(model.apiKeyProblem().has_value());
        bool sentence = false;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (ToneLabel *label : page->findChildren<ToneLabel *>())
                    if (label->isVisible() && label->text() == *model.apiKeyProblem())
                        sentence = true;
                return sentence;
            }(),
            5000);
        QVERIFY(!model.hasAPIKey());
        QCOMPARE(rig.keyring.read(QStringLiteral("anthropic-api-key")).status, SecretStore::Status::Unavailable);
        QTest::qWait(100);
        QVERIFY(!saveScreenshot(controller.window(), QStringLiteral("settings-answers-locked")).isEmpty());
    }
};

QTEST_MAIN(TestSettingsLockedKeyring)
#include "tst_settingslockedkeyring.moc"
