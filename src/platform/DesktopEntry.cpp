#include "platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

bool isSafeId(const QString &id)
{
    if (id.isEmpty() || id.startsWith(u'.') || id.size() > 255)
        return false;
    for (const QChar c : id)
        if (c == u'/' || c == u'\\' || c.unicode() == 0 || c.isSpace())
            return false;
    return true;
}

QString unescape(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

QString DesktopEntry::locate(const QString &desktopFileId)
{
    if (!isSafeId(desktopFileId))
        return QString();
    const QString file = desktopFileId + QStringLiteral(".desktop");
    const QString direct = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, file);
    if (!direct.isEmpty())
        return direct;
    // "kde-foo" names applications/kde/foo.desktop.
    for (qsizetype dash = file.indexOf(u'-'); dash > 0; dash = file.indexOf(u'-', dash + 1)) {
        QString nested = file;
        nested[dash] = u'/';
        const QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nested);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

std::optional<DesktopEntry> DesktopEntry::load(const QString &path)
{
    QFile file(path);
    // Entry files are small; anything huge is not one.
    if (path.isEmpty() || QFileInfo(path).size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &contents)
{
    // Entry files are UTF-8; one that is not is damaged, and its names would show as
    // replacement marks.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(contents);
    if (decoder.hasError())
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    bool sawGroup = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        // The first occurrence of a key wins.
        if (!entry.m_values.contains(key))
            entry.m_values.insert(key, line.mid(eq + 1).trimmed().toString());
    }
    if (!sawGroup)
        return std::nullopt;
    return entry;
}

QString DesktopEntry::value(const QString &key) const
{
    return unescape(m_values.value(key));
}

QString DesktopEntry::localizedValue(const QString &key, const QString &localeName) const
{
    // "de_DE.UTF-8@euro" → try de_DE@euro, de_DE, de@euro, de.
    QString locale = localeName;
    QString modifier;
    if (const qsizetype at = locale.indexOf(u'@'); at >= 0) {
        modifier = locale.mid(at);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0)
        locale.truncate(dot);
    const QString language = locale.section(u'_', 0, 0);
    QStringList variants;
    if (!modifier.isEmpty())
        variants << locale + modifier;
    variants << locale;
    if (!modifier.isEmpty())
        variants << language + modifier;
    variants << language;
    for (const QString &variant : std::as_const(variants)) {
        if (variant.isEmpty() || variant == u"C")
            continue;
        const QString localized = key + u'[' + variant + u']';
        if (m_values.contains(localized))
            return value(localized);
    }
    return value(key);
}
