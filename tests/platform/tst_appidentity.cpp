/*
 * Writes small desktop entry files into temporary folders and checks what AppIdentity makes of
 * them. identify() goes from the names a window gives to an id, a display name, a terminal flag
 * and an icon, while installed() looks an entry up by id alone. Both answer from an index of the
 * folders that is read again when a folder changes, so tests that alter files between two looks
 * often move the folder's time stamp by hand. The order of the folders matters: an entry in an
 * earlier one hides the same id in a later one.
 */
#include "platform/AppIdentity.h"
#include "platform/X11RunningApps.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

using Names = AppIdentity::WindowNames;
using Identity = AppIdentity::Identity;
using Installed = AppIdentity::Installed;

namespace {

// Makes missing folders on the way and replaces a file that is already there. The content is on
// disk when this returns, because the QFile closes as it goes out of scope. A failed QVERIFY
// leaves only this helper, not the test that called it.
void writeDesktopFile(const QString &dir, const QString &relativePath, const QString &body)
{
    const QString path = dir + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body.toUtf8());
}

} // namespace

class TestAppIdentity : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Passed to AppIdentity with the user's folder first, which is what gives its entries
    // precedence over the system's.
    QString m_user;
    QString m_system;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_user = m_root.filePath(QStringLiteral("user"));
        m_system = m_root.filePath(QStringLiteral("system"));
        writeDesktopFile(m_system, "org.gnome.TextEditor.desktop", "[Desktop Entry]\nName=Text Editor\nName[de]=Texteditor\n");
        writeDesktopFile(m_system, "org.kde.konsole.desktop", "[Desktop Entry]\nName=Konsole\nCategories=Qt;KDE;System;TerminalEmulator;\n");
        writeDesktopFile(m_system, "debian-xterm.desktop",
                         "[Desktop Entry]\nName=XTerm\nStartupWMClass=XTerm\nCategories=System;TerminalEmulator;\n");
        // The second group has a Name of its own. The expected "Google Chrome" shows that only the
        // main group's keys count.
        writeDesktopFile(m_system, "google-chrome.desktop", "[Desktop Entry]\nName=Google Chrome\nStartupWMClass=google-chrome\n"
                                                            "[Desktop Action new-window]\nName=New Window\n");
        writeDesktopFile(m_system, "firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\n");
        writeDesktopFile(m_system, "kde4/okular.desktop", "[Desktop Entry]\nName=Okular\nStartupWMClass=okular\n");
        // The same id is written to both folders with different names, so the result tells which
        // of the two files was used.
        writeDesktopFile(m_system, "org.keepassxc.KeePassXC.desktop", "[Desktop Entry]\nName=KeePassXC (system)\nStartupWMClass=keepassxc\n");
        writeDesktopFile(m_user, "org.keepassxc.KeePassXC.desktop", "[Desktop Entry]\nName=KeePassXC\nStartupWMClass=keepassxc\n");
    }

    void identify_data()
    {
        // A row gives the GTK application id, the KDE desktop file, the window's instance and its
        // class, in that order. The expected side holds the id, the display name and whether it is
        // a terminal; the icon stays empty, as these entries have none.
        QTest::addColumn<Names>("names");
        QTest::addColumn<Identity>("expected");

        QTest::newRow("GTK application id") << Names{"org.gnome.TextEditor", {}, "gnome-text-editor", "Gnome-text-editor"}
                                            << Identity{"org.gnome.TextEditor", "Text Editor", false};
        // The id is kept although no file backs it. Its last part and the class are both "Tool",
        // so this row does not settle which one supplies the name.
        QTest::newRow("GTK id without a desktop file") << Names{"org.example.Tool", {}, "tool", "Tool"}
                                                       << Identity{"org.example.Tool", "Tool", false};
        QTest::newRow("KDE desktop file") << Names{{}, "org.kde.konsole", "konsole", "konsole"}
                                          << Identity{"org.kde.konsole", "Konsole", true};
        // The suffix is dropped before the lookup, so both spellings lead to the same id.
        QTest::newRow("KDE desktop file with suffix") << Names{{}, "org.kde.konsole.desktop", "konsole", "konsole"}
                                                      << Identity{"org.kde.konsole", "Konsole", true};
        QTest::newRow("class matched to StartupWMClass") << Names{{}, {}, "xterm", "XTerm"}
                                                         << Identity{"debian-xterm", "XTerm", true};
        // The instance equals StartupWMClass letter for letter, while the class differs in its
        // capital G.
        QTest::newRow("instance matched to StartupWMClass") << Names{{}, {}, "google-chrome", "Google-chrome"}
                                                            << Identity{"google-chrome", "Google Chrome", false};
        // This entry has no StartupWMClass, so the match is on the file name, and it has to ignore
        // the capital F of the class.
        QTest::newRow("desktop file named like the class") << Names{{}, {}, "Navigator", "Firefox-esr"}
                                                           << Identity{"firefox-esr", "Firefox ESR", false};
        // The subfolder becomes part of the id, with a dash for the slash: kde4/okular.desktop
        // gives kde4-okular.
        QTest::newRow("a file in a subfolder") << Names{{}, {}, "okular", "okular"} << Identity{"kde4-okular", "Okular", false};
        QTest::newRow("the user's file wins") << Names{{}, {}, "keepassxc", "KeePassXC"}
                                              << Identity{"org.keepassxc.KeePassXC", "KeePassXC", false};
        QTest::newRow("nothing matches: the class") << Names{{}, {}, "someapp", "SomeApp"} << Identity{"SomeApp", "SomeApp", false};
        // No Categories line can mark this one as a terminal, so the flag must come from the
        // window's names.
        QTest::newRow("a terminal without a desktop file") << Names{{}, {}, "Alacritty", "Alacritty"}
                                                           << Identity{"Alacritty", "Alacritty", true};
        QTest::newRow("no class: the instance") << Names{{}, {}, "lonely", {}} << Identity{"lonely", "lonely", false};
    }

    void identify()
    {
        QFETCH(Names, names);
        QFETCH(Identity, expected);
        AppIdentity identity({m_user, m_system});
        QCOMPARE(identity.identify(names), expected);
    }

    void newDesktopFilesAreSeen()
    {
        QTemporaryDir dir;
        AppIdentity identity({dir.path()});
        const Names names{{}, {}, "fresh", "Fresh"};
        // This look finds no entry and falls back to the class. It also makes the index read the
        // empty folder, without which the later look would be a first reading and prove nothing
        // about noticing changes.
        QCOMPARE(identity.identify(names).appId, QStringLiteral("Fresh"));
        writeDesktopFile(dir.path(), "org.example.Fresh.desktop", "[Desktop Entry]\nName=Fresh\nStartupWMClass=Fresh\n");
        // Make sure the folder's time stamp differs from the first look.
        struct utimbuf later{};
        later.actime = later.modtime = time(nullptr) + 10;
        QCOMPARE(utime(QFile::encodeName(dir.path()).constData(), &later), 0);
        QCOMPARE(identity.identify(names).appId, QStringLiteral("org.example.Fresh"));
    }

    // What the index makes of entry files as they are found on real systems.
    void installed_data()
    {
        // Where listed is false, installed() must return nothing at all, and the expected value is
        // only a filler that is not compared.
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<Installed>("expected");
        QTest::newRow("name and theme icon") << QByteArray("[Desktop Entry]\nName=Editor\nName[de]=Bearbeiter\nIcon=accessories-text-editor\n")
                                             << true << Installed{"Editor", "accessories-text-editor"};
        // The spaces around the path are in the file on purpose: the icon is expected without
        // them.
        QTest::newRow("absolute icon path") << QByteArray("[Desktop Entry]\nName=Tool\nIcon= /opt/tool/tool.png \n")
                                            << true << Installed{"Tool", "/opt/tool/tool.png"};
        QTest::newRow("no icon") << QByteArray("[Desktop Entry]\nName=Plain\n") << true << Installed{"Plain", {}};
        QTest::newRow("no name") << QByteArray("[Desktop Entry]\nIcon=x\n") << true << Installed{{}, "x"};
        // NoDisplay only keeps an entry out of menus, so its windows can still be named. Hidden in
        // the next row counts as deleted and removes the entry altogether.
        QTest::newRow("not shown in menus, still named") << QByteArray("[Desktop Entry]\nName=Helper\nNoDisplay=true\n")
                                                         << true << Installed{"Helper", {}};
        QTest::newRow("hidden: deleted by the user") << QByteArray("[Desktop Entry]\nName=Gone\nHidden=true\n") << false
                                                     << Installed{};
        QTest::newRow("no group") << QByteArray("Name=Loose\n") << false << Installed{};
        // The byte e9 followed by a line break is not valid UTF-8, and it rejects the whole file,
        // not just the name.
        QTest::newRow("not UTF-8") << QByteArray("[Desktop Entry]\nName=Caf\xe9\n") << false << Installed{};
        // The two proper lines add 26 bytes to the 1 MiB of padding. The padding is a single
        // comment line, so size is the only reason left to reject the file.
        QTest::newRow("over 1 MB") << QByteArray("[Desktop Entry]\nName=Huge\n") + QByteArray(1024 * 1024, '#') << false
                                   << Installed{};
        QTest::newRow("empty file") << QByteArray() << false << Installed{};
    }

    void installed()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, listed);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("org.example.App.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closed before the index is built, since buffered content would otherwise still be
        // missing from the file.
        file.close();
        AppIdentity identity({dir.path()});
        const std::optional<Installed> found = identity.installed(QStringLiteral("org.example.App"));
        QCOMPARE(found.has_value(), listed);
        if (found)
            QTEST(*found, "expected");
    }

    void iconComesWithTheIdentity()
    {
        QTemporaryDir dir;
        writeDesktopFile(dir.path(), "org.example.Painter.desktop",
                         "[Desktop Entry]\nName=Painter\nIcon=org.example.Painter\nStartupWMClass=painter\n");
        AppIdentity identity({dir.path()});
        QCOMPARE(identity.identify(Names{{}, {}, "painter", "Painter"}),
                 (Identity{"org.example.Painter", "Painter", false, "org.example.Painter"}));
        // A hidden entry names nothing, also when the window gives its id.
        writeDesktopFile(dir.path(), "org.example.Painter.desktop", "[Desktop Entry]\nName=Painter\nHidden=true\n");
        // Rewriting a file in place leaves its folder's time stamp alone, so the stamp is moved by
        // hand to make the index read the entry again.
        struct utimbuf later{};
        later.actime = later.modtime = time(nullptr) + 10;
        QCOMPARE(utime(QFile::encodeName(dir.path()).constData(), &later), 0);
        // The id now comes from the window itself and stays, but the icon known from the first
        // look must be gone.
        QCOMPARE(identity.identify(Names{"org.example.Painter", {}, "painter", "Painter"}),
                 (Identity{"org.example.Painter", "Painter", false, {}}));
    }

    // Ids are keys of the index: none of them reaches a file outside its folders.
    void idsAreNoPaths_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent folder") << QStringLiteral("../outside");
        QTest::newRow("absolute") << QStringLiteral("/tmp/outside");
        QTest::newRow("subfolder written with a slash") << QStringLiteral("vendor/tool");
    }

    void idsAreNoPaths()
    {
        QFETCH(QString, id);
        QTemporaryDir root;
        const QString apps = root.filePath(QStringLiteral("apps"));
        // Placed one level above the indexed folder, where "../outside" would end up if an id were
        // joined to the folder as a path.
        writeDesktopFile(root.path(), "outside.desktop", "[Desktop Entry]\nName=Outside\n");
        writeDesktopFile(apps, "vendor/tool.desktop", "[Desktop Entry]\nName=Tool\n");
        AppIdentity identity({apps});
        QVERIFY(!identity.installed(id).has_value());
        // The absolute id in the rows names a file this test does not create. This one points at
        // the entry written above, so the lookup fails although the file exists.
        QVERIFY(!identity.installed(QFileInfo(root.filePath(QStringLiteral("outside"))).absoluteFilePath()).has_value());
        // The entry rejected as "vendor/tool" is found under its dashed id, so the refusal is due
        // to the spelling and not to a missing file.
        QCOMPARE(identity.installed(QStringLiteral("vendor-tool"))->name, QStringLiteral("Tool"));
    }

    // Reading again only when a folder (or a subfolder) changed: looks in between cost no reading.
    void theIndexIsReadAgainWhenAFolderChanges()
    {
        QTemporaryDir root;
        const QString user = root.filePath(QStringLiteral("user"));
        const QString system = root.filePath(QStringLiteral("system"));
        writeDesktopFile(system, "kde/okular.desktop", "[Desktop Entry]\nName=Okular\n");
        AppIdentity identity({user, system});
        QCOMPARE(identity.installed(QStringLiteral("kde-okular"))->name, QStringLiteral("Okular"));
        // Taken after the first lookup, so the initial reading is already counted and later
        // differences are rereads only.
        const int first = identity.revision();
        // An unknown id must not cause another reading as long as the folders are unchanged.
        QVERIFY(!identity.installed(QStringLiteral("org.example.New")));
        QCOMPARE(identity.revision(), first);

        const auto later = [](const QString &folder, int seconds) {
            struct utimbuf stamp{};
            stamp.actime = stamp.modtime = time(nullptr) + seconds;
            return utime(QFile::encodeName(folder).constData(), &stamp) == 0;
        };
        // A file replaced in a subfolder.
        writeDesktopFile(system, "kde/okular.desktop", "[Desktop Entry]\nName=Okular 2\n");
        // Only the subfolder is stamped, not the system folder above it, so the index has to watch
        // subfolders as well.
        QVERIFY(later(system + QStringLiteral("/kde"), 10));
        QCOMPARE(identity.installed(QStringLiteral("kde-okular"))->name, QStringLiteral("Okular 2"));
        // The user's folder made after the first look, with an entry that overrides.
        writeDesktopFile(user, "kde-okular.desktop", "[Desktop Entry]\nName=My Okular\n");
        // No stamp is needed here, because a folder that was missing and now exists is a change in
        // itself. Its top-level kde-okular.desktop has the same id as kde/okular.desktop in the
        // system folder and wins by order.
        QCOMPARE(identity.installed(QStringLiteral("kde-okular"))->name, QStringLiteral("My Okular"));
        // One reading for the stamped subfolder and one for the new user folder make 2; the other
        // lookups added none.
        QCOMPARE(identity.revision(), first + 2);
    }

    void noDisplayListsNoRunningApps()
    {
        AppIdentity identity{QStringList()};
        // With a null pointer in place of a display, list() must come back empty instead of
        // failing, so this runs without an X server.
        X11RunningApps none(nullptr, identity, 1);
        QVERIFY(none.list().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
