#include "platform/AppIdentity.h"

#include "platform/DesktopEntry.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Terminal emulators that may run without a desktop file that says so.
const QStringList terminalClasses = {
    QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("urxvt"), QStringLiteral("rxvt"),
    QStringLiteral("alacritty"), QStringLiteral("kitty"), QStringLiteral("st-256color"), QStringLiteral("foot"),
    QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("gnome-terminal"), QStringLiteral("konsole"),
    QStringLiteral("xfce4-terminal"), QStringLiteral("terminator"), QStringLiteral("tilix"),
    QStringLiteral("lxterminal"), QStringLiteral("mate-terminal"), QStringLiteral("qterminal"),
    QStringLiteral("terminology"), QStringLiteral("sakura"), QStringLiteral("guake"), QStringLiteral("tilda"),
    QStringLiteral("yakuake"), QStringLiteral("eterm"), QStringLiteral("kgx"), QStringLiteral("ptyxis"),
};

QString stripDesktopSuffix(QString name)
{
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

} // namespace

AppIdentity::AppIdentity(QStringList applicationDirs)
    : m_dirs(std::move(applicationDirs))
{
}

QStringList AppIdentity::standardApplicationDirs()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

AppIdentity::Identity AppIdentity::identify(const WindowNames &names)
{
    refreshIfChanged();

    if (!names.gtkApplicationId.isEmpty())
        return fromEntry(names.gtkApplicationId, names);
    if (!names.kdeDesktopFile.isEmpty())
        return fromEntry(stripDesktopSuffix(QFileInfo(names.kdeDesktopFile).fileName()), names);
    for (const QString &wmName : {names.wmClass, names.wmInstance}) {
        if (const auto it = m_idByWMClass.constFind(wmName); !wmName.isEmpty() && it != m_idByWMClass.cend())
            return fromEntry(*it, names);
    }
    for (const QString &wmName : {names.wmClass, names.wmInstance}) {
        if (const auto it = m_idByFoldedId.constFind(wmName.toCaseFolded()); !wmName.isEmpty() && it != m_idByFoldedId.cend())
            return fromEntry(*it, names);
    }
    const QString fallback = names.wmClass.isEmpty() ? names.wmInstance : names.wmClass;
    return {fallback, fallback, knownTerminalClass(names), {}};
}

AppIdentity::Identity AppIdentity::fromEntry(const QString &id, const WindowNames &names) const
{
    const auto it = m_byId.constFind(id);
    if (it == m_byId.cend() || it->hidden) {
        const QString name = names.wmClass.isEmpty() ? id : names.wmClass;
        return {id, name, knownTerminalClass(names), {}};
    }
    return {id, it->name.isEmpty() ? id : it->name, it->terminal || knownTerminalClass(names), it->icon};
}

std::optional<AppIdentity::Installed> AppIdentity::installed(const QString &desktopFileId)
{
    refreshIfChanged();
    const auto it = m_byId.constFind(desktopFileId);
    if (it == m_byId.cend() || it->hidden)
        return std::nullopt;
    return Installed{it->name, it->icon};
}

bool AppIdentity::knownTerminalClass(const WindowNames &names)
{
    return terminalClasses.contains(names.wmClass.toCaseFolded())
        || terminalClasses.contains(names.wmInstance.toCaseFolded());
}

QDateTime AppIdentity::modified(const QString &path)
{
    // Invalid for a folder that does not exist (yet).
    return QFileInfo(path).lastModified();
}

void AppIdentity::refreshIfChanged()
{
    // A folder's time stamp changes when an entry file is added, removed or replaced
    // there (package managers and editors replace files by renaming). Only folders
    // are looked at, so a look costs the same however many applications there are.
    if (m_loaded) {
        bool same = true;
        for (const Stamp &stamp : std::as_const(m_stamps)) {
            if (modified(stamp.path) != stamp.modified) {
                same = false;
                break;
            }
        }
        if (same)
            return;
    }
    load();
}

void AppIdentity::load()
{
    m_loaded = true;
    ++m_revision;
    m_stamps.clear();
    m_byId.clear();
    m_idByWMClass.clear();
    m_idByFoldedId.clear();

    for (const QString &dir : std::as_const(m_dirs)) {
        m_stamps.append({dir, modified(dir)});
        const QString root = QDir(dir).absolutePath() + QLatin1Char('/');
        QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir()) {
                m_stamps.append({path, info.lastModified()});
                continue;
            }
            if (!path.endsWith(QLatin1String(".desktop")))
                continue;
            // The desktop-file id: the path below the folder, '/' turned into '-'.
            const QString id = stripDesktopSuffix(path.mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('-')));
            if (m_byId.contains(id))
                continue; // an earlier folder's file wins
            const std::optional<DesktopEntry> file = DesktopEntry::load(path);
            if (!file)
                continue; // damaged: as if it were not there
            Entry entry;
            entry.id = id;
            entry.name = file->name().trimmed();
            entry.startupWMClass = file->value(QStringLiteral("StartupWMClass"));
            entry.icon = file->value(QStringLiteral("Icon")).trimmed();
            entry.terminal = file->value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains(QLatin1String("TerminalEmulator"));
            entry.hidden = file->value(QStringLiteral("Hidden")) == QLatin1String("true");
            m_byId.insert(id, entry);
            if (entry.hidden)
                continue;
            if (!entry.startupWMClass.isEmpty() && !m_idByWMClass.contains(entry.startupWMClass))
                m_idByWMClass.insert(entry.startupWMClass, id);
            if (!m_idByFoldedId.contains(id.toCaseFolded()))
                m_idByFoldedId.insert(id.toCaseFolded(), id);
        }
    }
}
