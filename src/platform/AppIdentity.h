#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Names an application by its desktop-file id ("org.keepassxc.KeePassXC"), the name
// every application list of the program uses (excluded and included applications,
// password managers, browsers). The one place that turns a window's names into it,
// and the index of installed applications' names and icons. Main thread only.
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
        // The desktop entry's Icon: a theme icon name or an absolute path; empty when none.
        QString iconName;

        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // An installed application as its desktop entry describes it.
    struct Installed
    {
        // In the user's language; empty when the entry names none.
        QString name;
        // A theme icon name or an absolute path; empty when none.
        QString iconName;

        friend bool operator==(const Installed &, const Installed &) = default;
    };

    // `applicationDirs`: the folders that hold .desktop files, most important first.
    explicit AppIdentity(QStringList applicationDirs = standardApplicationDirs());

    // The desktop-file id, in this order: the GTK application id; the KDE desktop
    // file; the desktop file whose StartupWMClass is the window's class (or instance);
    // the desktop file named like the class or instance; the class itself.
    Identity identify(const WindowNames &names);

    // The installed application with this desktop-file id; none when no entry of the
    // folders has it (or the user's entry hides it). Looked up in the index, so the
    // id never becomes a path.
    std::optional<Installed> installed(const QString &desktopFileId);

    // Goes up each time the index is read again because its folders changed.
    int revision() const { return m_revision; }

    static QStringList standardApplicationDirs();

private:
    struct Entry
    {
        QString id;
        QString name;
        QString startupWMClass;
        QString icon;
        bool terminal = false;
        // "Hidden=true": the user deleted it; it only hides the same id further down.
        bool hidden = false;
    };
    struct Stamp
    {
        QString path;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };

    void refreshIfChanged();
    void load();
    Identity fromEntry(const QString &id, const WindowNames &names) const;
    static bool knownTerminalClass(const WindowNames &names);
    static QDateTime modified(const QString &path);

    QStringList m_dirs;
    // The folders and every subfolder read, with their time stamps when they were read.
    QList<Stamp> m_stamps;
    bool m_loaded = false;
    int m_revision = 0;
    QHash<QString, Entry> m_byId;
    QHash<QString, QString> m_idByWMClass;
    QHash<QString, QString> m_idByFoldedId;
};
