#include "settings/AppIcon.h"

#include "platform/Symbols.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace {

// A picture file Qt can read (only its header is looked at here).
bool readable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && QImageReader(path).canRead();
}

} // namespace

std::optional<QIcon> AppIcon::find(const QString &iconName)
{
    const QString name = iconName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(name)) {
        if (!readable(name))
            return std::nullopt;
        return QIcon(name);
    }
    // A theme name is a bare name; anything with a folder in it is no icon name.
    if (name.contains(u'/') || name.startsWith(u'.'))
        return std::nullopt;
    QString bare = name;
    for (const char *suffix : {".png", ".svg", ".xpm"}) {
        if (bare.endsWith(QLatin1String(suffix))) {
            bare.chop(4);
            break;
        }
    }
    const QIcon themed = QIcon::fromTheme(bare);
    if (!themed.isNull())
        return themed;
    // Older applications put their icon in a pixmaps folder instead of the theme.
    const QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                          QStringLiteral("pixmaps"), QStandardPaths::LocateDirectory);
    for (const QString &folder : folders) {
        for (const char *suffix : {".png", ".svg", ".xpm"}) {
            const QString path = folder + u'/' + bare + QLatin1String(suffix);
            if (readable(path))
                return QIcon(path);
        }
    }
    return std::nullopt;
}

QIcon AppIcon::forName(const QString &iconName, const QColor &tint)
{
    if (std::optional<QIcon> own = find(iconName))
        return *own;
    return Symbols::icon(QString::fromLatin1(fallbackSymbol), tint);
}
