#pragma once

#include "history/Card.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The rows of the history list: a title for each day and a row for each card.
// update() changes only what differs (changed rows, inserted and removed runs),
// never resetting, so the current card and the scroll position survive a
// streaming answer or a new card.
class LibraryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Row
    {
        enum class Kind { Title, Card };
        Kind kind = Kind::Card;
        // Unique in the list: the day, or the card id and its occurrence.
        QString key;
        QString title;
        Card card;
        bool selected = false;

        bool isTitle() const { return kind == Kind::Title; }
        friend bool operator==(const Row &a, const Row &b);
    };

    enum Role { KindRole = Qt::UserRole + 1, CardIdRole, SelectedRole };

    explicit LibraryListModel(QObject *parent = nullptr);

    void update(const QList<Row> &rows);
    // Puts `value` in place of one row with the same key; tells the view only when it differs.
    void updateRow(int row, const Row &value);
    // Puts `rows` before row `at`, and takes `count` rows away from row `at`: for
    // one card that comes into or leaves the list, without comparing the others.
    void insertAt(int at, const QList<Row> &rows);
    void removeAt(int at, int count);
    const QList<Row> &rows() const { return m_rows; }
    const Row &rowAt(int row) const { return m_rows.at(row); }
    // The first card row showing this card; -1 when none.
    int rowOf(const QUuid &card) const;
    int cardRowCount() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The one-line form of a text: line breaks of every kind become spaces.
    static QString oneLine(const QString &text, qsizetype limit = -1);

private:
    QList<Row> m_rows;
};
