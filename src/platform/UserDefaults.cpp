#include "platform/UserDefaults.h"

#include <QLocale>
#include <QStandardPaths>

namespace {

bool isNumberType(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A whole text that is a number in the C locale ("1.5", " 2 ", "-3e2").
std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

UserDefaults::UserDefaults(const QString &filePath, const QStringList &arguments)
    : m_settings(std::make_unique<QSettings>(filePath.isEmpty() ? defaultFilePath() : filePath, QSettings::IniFormat))
    , m_arguments(argumentDomain(arguments))
{
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Brindlark/Brindlark.conf");
}

QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}

QHash<QString, QString> UserDefaults::argumentDomain(const QStringList &arguments)
{
    QHash<QString, QString> domain;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.size() < 2 || !argument.startsWith(u'-') || argument.startsWith(QStringLiteral("--")))
            continue;
        domain.insert(argument.mid(1), arguments.at(i + 1));
        ++i;
    }
    return domain;
}

void UserDefaults::registerDefaults(const QList<std::pair<QString, QVariant>> &defaults)
{
    for (const auto &[key, value] : defaults)
        m_registered.insert(key, value);
}

QVariant UserDefaults::value(const QString &key) const
{
    if (const auto argument = m_arguments.constFind(key); argument != m_arguments.cend())
        return *argument;
    // The file's answer counts even when it is empty or unreadable: it hides the default.
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registered.value(key);
}

bool UserDefaults::boolValue(const QString &key) const
{
    const QVariant found = value(key);
    if (isNumberType(found))
        return found.toDouble() != 0;
    if (found.metaType().id() != QMetaType::QString)
        return false;
    const QString text = found.toString().trimmed().toLower();
    if (text == u"true" || text == u"yes")
        return true;
    const std::optional<double> number = parseNumber(text);
    return number && *number != 0;
}

std::optional<double> UserDefaults::numberValue(const QString &key) const
{
    const QVariant found = value(key);
    if (isNumberType(found))
        return found.toDouble();
    if (found.metaType().id() == QMetaType::QString)
        return parseNumber(found.toString());
    return std::nullopt;
}

double UserDefaults::doubleValue(const QString &key) const
{
    return numberValue(key).value_or(0.0);
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    const QVariant found = value(key);
    if (found.metaType().id() == QMetaType::QString)
        return found.toString();
    if (found.metaType().id() == QMetaType::Bool)
        return found.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isNumberType(found))
        return found.toString();
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringListValue(const QString &key) const
{
    const QVariant found = value(key);
    switch (found.metaType().id()) {
    case QMetaType::QStringList:
        return found.toStringList();
    case QMetaType::QString:
        return QStringList{found.toString()};
    case QMetaType::QVariantList: {
        QStringList texts;
        for (const QVariant &element : found.toList()) {
            if (element.metaType().id() != QMetaType::QString)
                return std::nullopt;
            texts << element.toString();
        }
        return texts;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::dataValue(const QString &key) const
{
    const QVariant found = value(key);
    if (found.metaType().id() == QMetaType::QByteArray)
        return found.toByteArray();
    if (found.metaType().id() == QMetaType::QString)
        return found.toString().toUtf8();
    return std::nullopt;
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void UserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
}

bool UserDefaults::isPersisted(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant UserDefaults::persistedValue(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::isInArguments(const QString &key) const
{
    return m_arguments.contains(key);
}

void UserDefaults::sync()
{
    m_settings->sync();
}

QSettings::Status UserDefaults::status() const
{
    return m_settings->status();
}
