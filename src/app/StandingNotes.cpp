#include "app/StandingNotes.h"

#include "app/AppModel.h"
#include "app/services/LinkService.h"
#include "platform/Log.h"
#include "platform/TextUnits.h"

#include <QCoreApplication>
#include <QSet>

#include <limits>

std::optional<qint64> StandingNotes::position(QStringView item)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < item.size() && (item[at] == u'+' || item[at] == u'-')) {
        negative = item[at] == u'-';
        ++at;
    }
    if (at == item.size())
        return std::nullopt;
    // Saturates: any number beyond this is outside every list anyway.
    constexpr qint64 ceiling = std::numeric_limits<qint64>::max() / 10 - 1;
    qint64 value = 0;
    for (; at < item.size(); ++at) {
        const char16_t unit = item[at].unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        if (value < ceiling)
            value = value * 10 + (unit - u'0');
    }
    return negative ? -value : value;
}

QStringList StandingNotes::apply(const QStringList &notes, const QStringList &remember, const QStringList &forget)
{
    QStringList result;
    if (!forget.contains(QStringLiteral("all"))) {
        // Positions refer to the list as it was, so they are collected before any removal.
        QSet<qint64> named;
        for (const QString &item : forget)
            if (const std::optional<qint64> number = position(item); number && *number >= 1 && *number <= notes.size())
                named.insert(*number);
        for (qsizetype i = 0; i < notes.size(); ++i)
            if (!named.contains(i + 1))
                result << notes.at(i);
    }

    for (const QString &item : remember) {
        const QString note = TextUnits::graphemePrefix(item, maximumNoteLength);
        const bool known = std::any_of(result.cbegin(), result.cend(), [&](const QString &kept) {
            return kept.compare(note, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            result << note;
    }

    if (result.size() > maximumNotes)
        result = result.mid(result.size() - maximumNotes);
    return result;
}

void AppModel::updateStandingNotes(const QStringList &remember, const QStringList &forget)
{
    if (remember.isEmpty() && forget.isEmpty())
        return;
    const QStringList notes = StandingNotes::apply(m_standingNotes, remember, forget);
    if (notes == m_standingNotes)
        return;
    setStandingNotes(notes);
    m_services.link.broadcast(MacMessage::Notice{notes.isEmpty()
                                                     ? QCoreApplication::translate("Brindlark", "Notes cleared")
                                                     : QCoreApplication::translate("Brindlark", "Noted")});
    appLogger().info(QStringLiteral("told: %1 note(s) kept"), {Logger::pub(qint64(notes.size()))});
}
