#include "platform/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

using Names = AppIdentity::WindowNames;
using Identity = AppIdentity::Identity;

namespace {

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
        writeDesktopFile(m_system, "google-chrome.desktop", "[Desktop Entry]\nName=Google Chrome\nStartupWMClass=google-chrome\n"
                                                            "[Desktop Action new-window]\nName=New Window\n");
        writeDesktopFile(m_system, "firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\n");
        writeDesktopFile(m_system, "kde4/okular.desktop", "[Desktop Entry]\nName=Okular\nStartupWMClass=okular\n");
        writeDesktopFile(m_system, "org.keepassxc.KeePassXC.desktop", "[Desktop Entry]\nName=KeePassXC (system)\nStartupWMClass=keepassxc\n");
        writeDesktopFile(m_user, "org.keepassxc.KeePassXC.desktop", "[Desktop Entry]\nName=KeePassXC\nStartupWMClass=keepassxc\n");
    }

    void identify_data()
    {
        QTest::addColumn<Names>("names");
        QTest::addColumn<Identity>("expected");

        QTest::newRow("GTK application id") << Names{"org.gnome.TextEditor", {}, "gnome-text-editor", "Gnome-text-editor"}
                                            << Identity{"org.gnome.TextEditor", "Text Editor", false};
        QTest::newRow("GTK id without a desktop file") << Names{"org.example.Tool", {}, "tool", "Tool"}
                                                       << Identity{"org.example.Tool", "Tool", false};
        QTest::newRow("KDE desktop file") << Names{{}, "org.kde.konsole", "konsole", "konsole"}
                                          << Identity{"org.kde.konsole", "Konsole", true};
        QTest::newRow("KDE desktop file with suffix") << Names{{}, "org.kde.konsole.desktop", "konsole", "konsole"}
                                                      << Identity{"org.kde.konsole", "Konsole", true};
        QTest::newRow("class matched to StartupWMClass") << Names{{}, {}, "xterm", "XTerm"}
                                                         << Identity{"debian-xterm", "XTerm", true};
        QTest::newRow("instance matched to StartupWMClass") << Names{{}, {}, "google-chrome", "Google-chrome"}
                                                            << Identity{"google-chrome", "Google Chrome", false};
        QTest::newRow("desktop file named like the class") << Names{{}, {}, "Navigator", "Firefox-esr"}
                                                           << Identity{"firefox-esr", "Firefox ESR", false};
        QTest::newRow("a file in a subfolder") << Names{{}, {}, "okular", "okular"} << Identity{"kde4-okular", "Okular", false};
        QTest::newRow("the user's file wins") << Names{{}, {}, "keepassxc", "KeePassXC"}
                                              << Identity{"org.keepassxc.KeePassXC", "KeePassXC", false};
        QTest::newRow("nothing matches: the class") << Names{{}, {}, "someapp", "SomeApp"} << Identity{"SomeApp", "SomeApp", false};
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
        QCOMPARE(identity.identify(names).appId, QStringLiteral("Fresh"));
        writeDesktopFile(dir.path(), "org.example.Fresh.desktop", "[Desktop Entry]\nName=Fresh\nStartupWMClass=Fresh\n");
        // Make sure the folder's time stamp differs from the first look.
        struct utimbuf later{};
        later.actime = later.modtime = time(nullptr) + 10;
        QCOMPARE(utime(QFile::encodeName(dir.path()).constData(), &later), 0);
        QCOMPARE(identity.identify(names).appId, QStringLiteral("org.example.Fresh"));
    }
};

QTEST_GUILESS_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
