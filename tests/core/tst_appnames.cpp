/*
 * Checks how an application id becomes a readable name: from an installed desktop entry first,
 * then from a built-in table, and finally the id itself. The entries are written to a temporary
 * data folder before the first lookup.
 */
#include "core/AppNames.h"

#include <QDir>
#include <QLocale>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAppNames : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

    void install(const QString &relativePath, const QByteArray &contents)
    {
        const QString path = m_data.path() + QStringLiteral("/applications/") + relativePath;
        // Creates subfolders too, as the entry in vendor/ needs one.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Only our own applications folder; nothing the machine has installed.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // This folder is never created. Left unset, the variable would default to the system's
        // shared folders.
        qputenv("XDG_DATA_DIRS", (m_data.path() + QStringLiteral("/none")).toUtf8());
        // Makes Name[de] the expected match whatever locale the machine uses.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        install(QStringLiteral("org.keepassxc.KeePassXC.desktop"),
                "[Desktop Entry]\nType=Application\nName=KeePassXC (installed)\n");
        install(QStringLiteral("org.example.Editor.desktop"),
                "[Desktop Entry]\nName=Editor\nName[de]=Bearbeiter\nExec=editor %U\n");
        install(QStringLiteral("vendor/tool.desktop"), "[Desktop Entry]\nName=Vendor Tool\n");
        install(QStringLiteral("org.example.Blank.desktop"), "[Desktop Entry]\nName=  \n");
    }

    void passwordManagers()
    {
        const QStringList ids = passwordManagerIds();
        QCOMPARE(ids.size(), 6);
        QCOMPARE(ids.first(), QStringLiteral("org.keepassxc.KeePassXC"));
        QCOMPARE(passwordManagerNames().size(), 6);
        // A set drops duplicates, so equal sizes mean that no id is listed twice.
        QCOMPARE(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("installed entry wins over the table") << "org.keepassxc.KeePassXC" << "KeePassXC (installed)";
        QTest::newRow("table when not installed") << "org.gnome.seahorse.Application" << "Passwords and Keys";
        QTest::newRow("localized name") << "org.example.Editor" << "Bearbeiter";
        // In a desktop id the folder separator becomes a hyphen: vendor/tool.desktop is
        // vendor-tool.
        QTest::newRow("entry in a vendor folder") << "vendor-tool" << "Vendor Tool";
        // The name consists only of spaces, so it counts as missing.
        QTest::newRow("blank name falls back to the id") << "org.example.Blank" << "org.example.Blank";
        QTest::newRow("unknown id is shown as itself") << "org.example.Unknown" << "org.example.Unknown";
        // Simply joined to the folder, this path would reach the Editor entry and give
        // "Bearbeiter". Getting the id back shows that it was not followed.
        QTest::newRow("an id that climbs out of the folder") << "../applications/org.example.Editor"
                                                             << "../applications/org.example.Editor";
    }
    void displayName()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(appDisplayName(id), name);
    }
};

QTEST_GUILESS_MAIN(TestAppNames)
#include "tst_appnames.moc"
