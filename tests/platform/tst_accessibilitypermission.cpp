/*
 * Runs AccessibilityPermission::requestOnce against a fake permission, a settings file of its own
 * and a prompt that answers at once. The stored "asked" flag links the calls: without it the user
 * is asked, with it the switch is tried directly, and a switch that fails leads to the settings.
 * The tests count these three outcomes.
 */
#include "platform/AccessibilityPermission.h"

#include "FakeAccessibilityPermission.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestAccessibilityPermission : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void requestOnce_data()
    {
        QTest::addColumn<bool>("askedBefore");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("userAccepts");
        QTest::addColumn<bool>("switchWorks");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("switchOnCalls");
        QTest::addColumn<int>("settingsOpened");

        QTest::newRow("first time, accepted") << false << false << true << true << 1 << 1 << 0;
        QTest::newRow("first time, declined") << false << false << false << true << 1 << 0 << 0;
        // A permission that is already there needs neither prompt nor switch, yet the flag must
        // still be stored, as the last check in requestOnce() expects it for every row.
        QTest::newRow("first time, already granted: no question") << false << true << true << true << 0 << 0 << 0;
        QTest::newRow("later: switched on at once") << true << false << true << true << 0 << 1 << 0;
        QTest::newRow("later, switch fails: settings open") << true << false << true << false << 0 << 1 << 1;
    }
    void requestOnce()
    {
        QFETCH(bool, askedBefore);
        QFETCH(bool, granted);
        QFETCH(bool, userAccepts);
        QFETCH(bool, switchWorks);
        QFETCH(int, prompts);
        QFETCH(int, switchOnCalls);
        QFETCH(int, settingsOpened);

        // The row's name becomes the file name, so a flag stored by one row cannot make the next
        // one look as if the user had been asked before.
        QSettings settings(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".ini")),
                           QSettings::IniFormat);
        if (askedBefore)
            settings.setValue(QLatin1String(AccessibilityPermission::askedKey), true);
        FakeAccessibilityPermission permission;
        permission.granted = granted;
        permission.switchWorks = switchWorks;
        int asked = 0;
        // The answer is given before the prompt returns, so the counts can be compared straight
        // away without running an event loop.
        AccessibilityPermission::requestOnce(permission, settings, [&](std::function<void(bool)> answer) {
            ++asked;
            answer(userAccepts);
        });
        QCOMPARE(asked, prompts);
        QCOMPARE(permission.switchOnCalls, switchOnCalls);
        QCOMPARE(permission.settingsOpened, settingsOpened);
        // The key is spelled out here, so changing the text behind askedKey fails the test; users
        // with the old key would be asked again.
        QCOMPARE(settings.value(QStringLiteral("accessibilityAsked")).toBool(), true);
    }

    void promptsOnlyOnce()
    {
        QSettings settings(m_dir.filePath(QStringLiteral("once.ini")), QSettings::IniFormat);
        FakeAccessibilityPermission permission;
        int asked = 0;
        const auto prompt = [&](std::function<void(bool)> answer) {
            ++asked;
            answer(false);
        };
        AccessibilityPermission::requestOnce(permission, settings, prompt);
        AccessibilityPermission::requestOnce(permission, settings, prompt);
        AccessibilityPermission::requestOnce(permission, settings, prompt);
        QCOMPARE(asked, 1);
        // The first call asks, is declined and switches nothing. The second and third find the
        // flag and each try the switch, which makes 2: an earlier refusal does not stop later
        // calls.
        QCOMPARE(permission.switchOnCalls, 2);
    }
};

QTEST_GUILESS_MAIN(TestAccessibilityPermission)
#include "tst_accessibilitypermission.moc"
