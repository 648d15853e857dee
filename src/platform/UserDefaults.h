#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

// The program's settings: one file (~/.config/Brindlark/Brindlark.conf) with two
// layers the program never writes. A read looks first at the launch arguments
// ("-key value" pairs, for this run only), then at the file, then at the registered
// defaults (kept in memory). Writes go to the file alone, so "is this key stored"
// is a question about the file and a registered default never answers it.
//
// The file is plain INI text a person can edit, so every stored value may come
// back as text: the typed reads below accept "true", "1.5" or "a, b" where a
// switch, a number or a list belongs, and report anything else as absent.
// Main thread only.
class UserDefaults
{
public:
    // `filePath` empty: defaultFilePath(). `arguments` as the process got them
    // (the first one, the program, is skipped).
    explicit UserDefaults(const QString &filePath = {}, const QStringList &arguments = {});
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // $XDG_CONFIG_HOME/Brindlark/Brindlark.conf.
    static QString defaultFilePath();
    QString filePath() const;

    // The "-key value" pairs of a command line; a lone "-key" at the end and
    // "--options" are not pairs.
    static QHash<QString, QString> argumentDomain(const QStringList &arguments);

    // Values that stand beneath the file. Registering a key again replaces it.
    void registerDefaults(const QList<std::pair<QString, QVariant>> &defaults);

    // The value through the three layers; invalid when no layer has the key.
    QVariant value(const QString &key) const;
    // False when absent; true for a true switch, a non-zero number or a text
    // that says "true", "yes" or a non-zero number.
    bool boolValue(const QString &key) const;
    // A number, or a text that is one in full; none otherwise.
    std::optional<double> numberValue(const QString &key) const;
    // 0 when numberValue is none.
    double doubleValue(const QString &key) const;
    // A text (numbers and switches as their text); none for lists, data or absence.
    std::optional<QString> stringValue(const QString &key) const;
    // A list of texts (one text reads as a list of one); none otherwise.
    std::optional<QStringList> stringListValue(const QString &key) const;
    // Bytes, or a text as UTF-8; none otherwise.
    std::optional<QByteArray> dataValue(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // The file holds the key (whatever the other layers say).
    bool isPersisted(const QString &key) const;
    // What the file holds for the key, as written in this run or read back.
    QVariant persistedValue(const QString &key) const;
    // The launch arguments name the key.
    bool isInArguments(const QString &key) const;

    // Writes pending changes to the file now (they are also written on destruction).
    void sync();
    // NoError, or why the file could not be read or written.
    QSettings::Status status() const;

private:
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_arguments;
    QHash<QString, QVariant> m_registered;
};
