/*
 * Exercises the login item inside a temporary configuration folder, away from the user's own
 * autostart entries. initTestCase() points XDG_CONFIG_HOME at that folder and init() removes the
 * entry before each case or data row. The cases then write an entry, through setEnabled() or
 * straight to disk, and read the result back with isEnabled() or DesktopEntry. The path comes from
 * the environment, so a case that changes the variable has to restore it.
 */
#include "platform/AutostartLoginItem.h"
#include "platform/DesktopEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAutostartLoginItem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    // Replaces the whole entry, but does not create the folder, which has to exist already. A
    // failing QVERIFY here returns from this helper only; the calling case runs on with the
    // failure recorded.
    static void writeEntry(const QByteArray &contents)
    {
        QFile file(AutostartLoginItem::entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first write, since the entry's path depends on this variable.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QCOMPARE(AutostartLoginItem::entryPath(),
                 m_config.path() + QStringLiteral("/autostart/app.brindlark.Brindlark.desktop"));
    }

    // The result is ignored because there is often no entry to remove.
    void init() { QFile::remove(AutostartLoginItem::entryPath()); }

    void enableAndDisable()
    {
        AutostartLoginItem item(QStringLiteral("/opt/brindlark/bin/brindlark"));
        QVERIFY(!item.isEnabled());
        QString error;
        QVERIFY(item.setEnabled(true, &error));
        QVERIFY(item.isEnabled());
        const auto entry = DesktopEntry::load(AutostartLoginItem::entryPath());
        QVERIFY(entry.has_value());
        // The quotes belong to the Exec value itself and survive parsing; they keep a path with
        // spaces as one argument.
        QCOMPARE(entry->value(QStringLiteral("Exec")), QStringLiteral("\"/opt/brindlark/bin/brindlark\" --autostart"));
        QCOMPARE(entry->value(QStringLiteral("Type")), QStringLiteral("Application"));
        // Twice is fine, both ways.
        QVERIFY(item.setEnabled(true));
        QVERIFY(item.setEnabled(false, &error));
        QVERIFY(!item.isEnabled());
        QVERIFY(!QFile::exists(AutostartLoginItem::entryPath()));
        QVERIFY(item.setEnabled(false));
    }

    void switchedOffByTheDesktop_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("enabled");
        // Ends with a newline so that a row can append one more key as a line of its own.
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Brindlark\nExec=\"/x/brindlark\" --autostart\n";
        QTest::newRow("plain") << head << true;
        QTest::newRow("hidden") << head + "Hidden=true\n" << false;
        QTest::newRow("GNOME switch off") << head + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("GNOME switch on") << head + "X-GNOME-Autostart-enabled=true\n" << true;
        QTest::newRow("not our entry") << QByteArray("[Desktop Entry]\nExec=something-else\n") << false;
        QTest::newRow("not an entry") << QByteArray("garbage") << false;
    }
    void switchedOffByTheDesktop()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, enabled);
        // Run for its side effect: it creates the autostart folder that writeEntry() needs.
        AutostartLoginItem(QStringLiteral("/x/brindlark")).setEnabled(true);
        writeEntry(contents);
        // A new object is asked, so the answer cannot come from a member set by the call above.
        QCOMPARE(AutostartLoginItem(QStringLiteral("/x/brindlark")).isEnabled(), enabled);
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("spaces") << QStringLiteral("/home/me/My Apps/brindlark");
        QTest::newRow("quotes and dollar") << QStringLiteral("/tmp/a\"b$c`d/brindlark");
        QTest::newRow("backslash") << QStringLiteral("/tmp/back\\slash/brindlark");
        // A single percent sign starts a field code in Exec, so a literal one is written as two.
        QTest::newRow("percent") << QStringLiteral("/tmp/100%/brindlark");
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        // The path is escaped twice, and parse() undoes only the outer layer, that of desktop
        // entry strings. One backslash in the path is four in the file, two in the parsed value
        // and one after the loop below.
        const auto entry = DesktopEntry::parse(AutostartLoginItem::entryContents(program));
        QVERIFY(entry.has_value());
        // Undo the Exec quoting as a launcher would and get the path back.
        const QString exec = entry->value(QStringLiteral("Exec"));
        QVERIFY(exec.endsWith(QStringLiteral(" --autostart")));
        QString quoted = exec.chopped(int(qstrlen(" --autostart")));
        QVERIFY(quoted.startsWith(u'"') && quoted.endsWith(u'"'));
        quoted = quoted.mid(1, quoted.size() - 2);
        QString unquoted;
        // A backslash makes the next character literal, and a doubled percent sign gives one:
        // 100%%/ becomes 100%/. Stepping over the first of the pair also keeps the second from
        // starting another escape. The bounds check leaves a last lone character as it is.
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            if (quoted[i] == u'\\' && i + 1 < quoted.size())
                ++i;
            else if (quoted[i] == u'%' && i + 1 < quoted.size() && quoted[i + 1] == u'%')
                ++i;
            unquoted += quoted[i];
        }
        QCOMPARE(unquoted, program);
    }

    void unwritableFolderReportsWhy()
    {
        // A file where the autostart folder should be.
        QTemporaryDir other;
        qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
        QFile blocker(other.path() + QStringLiteral("/autostart"));
        // Opening for writing creates the file, and a folder of the same name can then not be
        // made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AutostartLoginItem item(QStringLiteral("/x/brindlark"));
        QString error;
        QVERIFY(!item.setEnabled(true, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!item.isEnabled());
        // The other folder is deleted on return, so the variable must not go on naming it.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestAutostartLoginItem)
#include "tst_autostartloginitem.moc"
