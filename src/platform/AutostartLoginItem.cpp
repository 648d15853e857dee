/*
 * Turns starting at login on and off by writing or deleting one desktop entry, and reads the same
 * file back to tell whether it is on. Besides the program path nothing is kept between calls, so a
 * change the desktop makes to the entry shows at the next isEnabled(). When turning on,
 * setEnabled() takes the text from entryContents(), which quotes the path with
 * quoteExecArgument().
 */
#include "platform/AutostartLoginItem.h"

#include "platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

AutostartLoginItem::AutostartLoginItem(QString program)
    : m_program(std::move(program))
{
}

QString AutostartLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/app.brindlark.Brindlark.desktop");
}

// The result already carries both layers of escaping, so it must go into the file as it is. For
// example, a$b% becomes "a\\$b%%": the dollar sign gets one backslash, the final replace doubles
// it, and the percent sign is doubled.
QString AutostartLoginItem::quoteExecArgument(const QString &argument)
{
    // Inside double quotes, " ` $ and \ take a backslash; % is the field-code escape.
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += u'"';
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The entry format escapes backslashes once more on top of the quoting rules.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QByteArray AutostartLoginItem::entryContents(const QString &program)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Brindlark\n");
    text += QStringLiteral("Comment=Explains the text you select\n");
    // Both places are filled in one pass, so a %2 inside the path is not substituted again.
    text += QStringLiteral("Exec=%1 %2\n").arg(quoteExecArgument(program), QLatin1String(autostartArgument));
    text += QStringLiteral("Icon=accessories-text-editor\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartLoginItem::isEnabled() const
{
    const auto entry = DesktopEntry::load(entryPath());
    if (!entry)
        return false;
    // Desktops switch an entry off in place (GNOME Tweaks, KDE's autostart list).
    if (entry->value(QStringLiteral("Hidden")) == u"true")
        return false;
    if (entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) == u"false")
        return false;
    // The path is not compared: an entry for another executable counts as on if it carries the
    // argument.
    return entry->value(QStringLiteral("Exec")).contains(QLatin1String(autostartArgument));
}

bool AutostartLoginItem::setEnabled(bool enabled, QString *error)
{
    const QString path = entryPath();
    if (!enabled) {
        QFile file(path);
        // A missing entry already means off, so turning off twice succeeds.
        if (file.exists() && !file.remove()) {
            setError(error, QStringLiteral("Could not remove %1: %2").arg(path, file.errorString()));
            return false;
        }
        return true;
    }
    const QString program = m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
    if (program.isEmpty()) {
        setError(error, QStringLiteral("The program's own path is unknown."));
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).path())) {
        setError(error, QStringLiteral("Could not create %1.").arg(QFileInfo(path).path()));
        return false;
    }
    // QSaveFile writes to a temporary file that commit() renames over the entry, so a failure
    // leaves the earlier entry whole. An error in write() also makes commit() fail.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.write(entryContents(program));
    if (!file.commit()) {
        setError(error, QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
