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
    return {fallback, fallback, knownTerminalClass(names)};
}

AppIdentity::Identity AppIdentity::fromEntry(const QString &id, const WindowNames &names) const
{
    const auto it = m_byId.constFind(id);
    if (it == m_byId.cend()) {
        const QString name = names.wmClass.isEmpty() ? id : names.wmClass;
        return {id, name, knownTerminalClass(names)};
    }
    return {id, it->name.isEmpty() ? id : it->name, it->terminal || knownTerminalClass(names)};
}

bool AppIdentity::knownTerminalClass(const WindowNames &names)
{
    return terminalClasses.contains(names.wmClass.toCaseFolded())
        || terminalClasses.contains(names.wmInstance.toCaseFolded());
}

void AppIdentity::refreshIfChanged()
{
    // A folder's time stamp changes when a desktop file is added or removed there.
    QList<QDateTime> stamps;
    stamps.reserve(m_dirs.size());
    for (const QString &dir : std::as_const(m_dirs))
        stamps.append(QFileInfo(dir).lastModified());
    if (m_loaded && stamps == m_stamps)
        return;
    m_loaded = true;
    m_stamps = stamps;
    m_byId.clear();
    m_idByWMClass.clear();
    m_idByFoldedId.clear();

    for (const QString &dir : std::as_const(m_dirs)) {
        const QString root = QDir(dir).absolutePath() + QLatin1Char('/');
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The desktop-file id: the path below the folder, '/' turned into '-'.
            const QString id = stripDesktopSuffix(path.mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('-')));
            if (m_byId.contains(id))
                continue; // an earlier folder's file wins
            const std::optional<DesktopEntry> file = DesktopEntry::load(path);
            if (!file)
                continue;
            Entry entry;
            entry.id = id;
            entry.name = file->name();
            entry.startupWMClass = file->value(QStringLiteral("StartupWMClass"));
            entry.terminal = file->value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains(QLatin1String("TerminalEmulator"));
            m_byId.insert(id, entry);
            if (file->value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            if (!entry.startupWMClass.isEmpty() && !m_idByWMClass.contains(entry.startupWMClass))
                m_idByWMClass.insert(entry.startupWMClass, id);
            if (!m_idByFoldedId.contains(id.toCaseFolded()))
                m_idByFoldedId.insert(id.toCaseFolded(), id);
        }
    }
}
