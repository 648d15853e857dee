#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// Names an application by its desktop-file id ("org.keepassxc.KeePassXC"), the name
// every application list of the program uses (excluded and included applications,
// password managers, browsers). The one place that turns a window's names into it.
class AppIdentity
{
public:
    // What a window says about the application that owns it.
    struct WindowNames
    {
        QString gtkApplicationId; // _GTK_APPLICATION_ID
        QString kdeDesktopFile;   // _KDE_NET_WM_DESKTOP_FILE
        QString wmInstance;       // WM_CLASS, first part
        QString wmClass;          // WM_CLASS, second part
    };

    struct Identity
    {
        QString appId;
        QString name;
        bool isTerminal = false;

        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // `applicationDirs`: the folders that hold .desktop files, most important first.
    explicit AppIdentity(QStringList applicationDirs = standardApplicationDirs());

    // The desktop-file id, in this order: the GTK application id; the KDE desktop
    // file; the desktop file whose StartupWMClass is the window's class (or instance);
    // the desktop file named like the class or instance; the class itself.
    Identity identify(const WindowNames &names);

    static QStringList standardApplicationDirs();

private:
    struct Entry
    {
        QString id;
        QString name;
        QString startupWMClass;
        bool terminal = false;
    };

    void refreshIfChanged();
    Identity fromEntry(const QString &id, const WindowNames &names) const;
    static bool knownTerminalClass(const WindowNames &names);

    QStringList m_dirs;
    QList<QDateTime> m_stamps;
    bool m_loaded = false;
    QHash<QString, Entry> m_byId;
    QHash<QString, QString> m_idByWMClass;
    QHash<QString, QString> m_idByFoldedId;
};
