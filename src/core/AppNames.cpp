/*
 * Holds the fixed table of password managers and turns desktop-file ids into names people can
 * read. The table serves both as the source of the id list and as the fallback when an application
 * has no usable desktop entry.
 */
#include "core/AppNames.h"

#include "platform/DesktopEntry.h"

const QList<PasswordManager> &passwordManagerNames()
{
    // Ids and names as the packages' desktop entries give them.
    static const QList<PasswordManager> table = {
        {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")},
        {QStringLiteral("keepass2"), QStringLiteral("KeePass2")},
        {QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords and Keys")},
        {QStringLiteral("org.kde.kwalletmanager5"), QStringLiteral("KWalletManager")},
        {QStringLiteral("org.gnome.World.Secrets"), QStringLiteral("Secrets")},
        {QStringLiteral("pwsafe"), QStringLiteral("PasswordSafe")},
    };
    return table;
}

// Derived from the table, so ids and names can't drift apart and the order is the same.
QStringList passwordManagerIds()
{
    QStringList ids;
    for (const PasswordManager &manager : passwordManagerNames())
        ids << manager.desktopFileId;
    return ids;
}

QString appDisplayName(const QString &desktopFileId)
{
    if (const auto entry = DesktopEntry::load(DesktopEntry::locate(desktopFileId))) {
        // A blank name counts as missing, so the lookup goes on to the table and then to the id.
        const QString name = entry->name().trimmed();
        if (!name.isEmpty())
            return name;
    }
    for (const PasswordManager &manager : passwordManagerNames())
        if (manager.desktopFileId == desktopFileId)
            return manager.name;
    return desktopFileId;
}
