#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Applications by desktop-file id: the password managers that are never read, and the
// names shown for applications in the Settings window.

struct PasswordManager
{
    QString desktopFileId;
    QString name;
    friend bool operator==(const PasswordManager &, const PasswordManager &) = default;
};

// Six password managers packaged for Debian, in a fixed order: the default list of
// applications that are never read.
const QList<PasswordManager> &passwordManagerNames();
QStringList passwordManagerIds();

// The name of an application: its desktop entry's name in the user's language when the
// entry is installed, else the password-manager table's name, else the id itself.
QString appDisplayName(const QString &desktopFileId);
