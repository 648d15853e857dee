/*
 * Each setter returns early on an equal value, stores a new one and only then sends its signal, so
 * a slot that reads the state back finds the new value, and setting that value again ends there.
 */
#include "history/LibraryState.h"

QString LibraryState::Tab::rawValue() const
{
    return m_value == Map ? QStringLiteral("Map") : QStringLiteral("List");
}

std::optional<LibraryState::Tab> LibraryState::Tab::fromRawValue(QStringView raw)
{
    // Case counts: "map" gives none, as does an empty text.
    if (raw == u"List")
        return Tab(List);
    if (raw == u"Map")
        return Tab(Map);
    return std::nullopt;
}

LibraryState::LibraryState(QObject *parent)
    : QObject(parent)
{
}

void LibraryState::setSelection(const std::optional<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void LibraryState::setTopic(const std::optional<QString> &topic)
{
    if (topic == m_topic)
        return;
    m_topic = topic;
    Q_EMIT topicChanged();
}

void LibraryState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void LibraryState::setTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}
