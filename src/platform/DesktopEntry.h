#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>

#include <optional>

// The [Desktop Entry] group of a freedesktop.org desktop entry file, found by its
// desktop-file id (the file name without ".desktop", "org.keepassxc.KeePassXC").
// Applications are named by these ids everywhere in the program.
class DesktopEntry
{
public:
    // The entry file for an id in the "applications" folders of the XDG data folders
    // (user's first); empty when there is none. Ids come from other applications'
    // windows, so an id that could leave those folders ("..", "/") finds nothing.
    static QString locate(const QString &desktopFileId);

    static std::optional<DesktopEntry> load(const QString &path);
    // The [Desktop Entry] group of a file's contents; none when the group is missing or
    // the contents are not UTF-8.
    static std::optional<DesktopEntry> parse(const QByteArray &contents);

    // A key's value with the format's escapes (\s \n \t \r \\) resolved; empty when absent.
    QString value(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    // A localestring key in the best variant for the locale ("Name[de_DE]", "Name[de]", "Name").
    QString localizedValue(const QString &key, const QString &localeName = QLocale().name()) const;
    // The application's name as the user's language shows it.
    QString name() const { return localizedValue(QStringLiteral("Name")); }

private:
    QHash<QString, QString> m_values;
};
