#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What the history window's views share: the card shown in the detail pane, the
// topic filter (always a topic key), the search text and the List/Map switch.
// Kept for the life of the process, so the window reopens as it was left. Each
// field has its own change signal, sent only when the value changes.
class LibraryState : public QObject
{
    Q_OBJECT

public:
    // What the detail pane shows. A tab is named by its raw text.
    class Tab
    {
    public:
        enum Value { List, Map };
        constexpr Tab(Value value = List)
            : m_value(value)
        {
        }
        constexpr operator Value() const { return m_value; }
        static QList<Tab> allCases() { return {List, Map}; }
        // "List" or "Map"; also the segment's label, translated.
        QString rawValue() const;
        static std::optional<Tab> fromRawValue(QStringView raw);

    private:
        Value m_value;
    };

    explicit LibraryState(QObject *parent = nullptr);

    std::optional<QUuid> selection() const { return m_selection; }
    std::optional<QString> topic() const { return m_topic; }
    QString query() const { return m_query; }
    Tab tab() const { return m_tab; }

    void setSelection(const std::optional<QUuid> &selection);
    void setTopic(const std::optional<QString> &topic);
    void setQuery(const QString &query);
    void setTab(Tab tab);

Q_SIGNALS:
    void selectionChanged();
    void topicChanged();
    void queryChanged();
    void tabChanged();

private:
    std::optional<QUuid> m_selection;
    std::optional<QString> m_topic;
    QString m_query;
    Tab m_tab = Tab::List;
};
