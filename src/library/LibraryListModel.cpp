/*
 * Keeps a flat list of title and card rows and tells the view about each change without a reset.
 * update() takes a whole new list, matches rows by key from both ends and replaces the one run
 * between them, while updateRow(), insertAt() and removeAt() serve callers that already know the
 * place. All of them write m_rows, and rows come and go only between the matching begin and end
 * calls.
 */
#include "library/LibraryListModel.h"

#include "history/LibraryList.h"

// update() and updateRow() neither store nor announce a row that compares equal here, so a new Row
// field that affects the display has to be compared too.
bool operator==(const LibraryListModel::Row &a, const LibraryListModel::Row &b)
{
    return a.kind == b.kind && a.key == b.key && a.title == b.title && a.selected == b.selected
        && LibraryList::sameCard(a.card, b.card);
}

LibraryListModel::LibraryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString LibraryListModel::oneLine(const QString &text, qsizetype limit)
{
    // The cut comes first, so a long text is not scanned to its end. Each replacement is one
    // character for one, so a carriage return with a line feed becomes two spaces. A negative
    // limit keeps the whole text.
    QString line = limit >= 0 && text.size() > limit ? text.left(limit) : text;
    for (QChar &c : line) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x2028 || u == 0x2029 || u == 0x85 || u == u'\v'
            || u == u'\f')
            c = u' ';
        else if (u < 0x20 || u == 0x7F)
            c = QChar(0xFFFD);
    }
    return line;
}

void LibraryListModel::update(const QList<Row> &rows)
{
    const qsizetype oldSize = m_rows.size();
    const qsizetype newSize = rows.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_rows.at(prefix).key == rows.at(prefix).key)
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may use only rows the prefix left over. With old keys A, A and the new key A, the
    // prefix is 1 and the suffix stays 0, so one old row is removed and none is counted twice.
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && m_rows.at(oldSize - 1 - suffix).key == rows.at(newSize - 1 - suffix).key)
        ++suffix;

    // Rows kept in place: tell only those whose content changed.
    auto refresh = [this, &rows](qsizetype from, qsizetype to, qsizetype shift) {
        qsizetype runStart = -1;
        // Goes one step past the end to send a run that reaches the last row; testing i < to first
        // keeps that step from reading a row. Changed rows 2, 3 and 5 give two signals: 2 to 3,
        // then 5.
        for (qsizetype i = from; i <= to; ++i) {
            const bool changed = i < to && !(m_rows.at(i) == rows.at(i + shift));
            if (changed) {
                m_rows[i] = rows.at(i + shift);
                if (runStart < 0)
                    runStart = i;
            } else if (runStart >= 0) {
                Q_EMIT dataChanged(index(int(runStart)), index(int(i - 1)));
                runStart = -1;
            }
        }
    };
    refresh(0, prefix, 0);

    const qsizetype oldMiddle = oldSize - prefix - suffix;
    const qsizetype newMiddle = newSize - prefix - suffix;
    // Old keys A B C D against new A X C D give prefix 1 and suffix 2: row 1 is removed, then one
    // row is inserted at 1.
    if (oldMiddle > 0) {
        beginRemoveRows(QModelIndex(), int(prefix), int(prefix + oldMiddle - 1));
        m_rows.remove(prefix, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows(QModelIndex(), int(prefix), int(prefix + newMiddle - 1));
        // Blank rows make the room in one move and are filled before endInsertRows(), after which
        // the view may read them.
        m_rows.insert(prefix, newMiddle, Row());
        for (qsizetype i = 0; i < newMiddle; ++i)
            m_rows[prefix + i] = rows.at(prefix + i);
        endInsertRows();
    }
    // Only now do the kept rows at the end have the same index in both lists.
    refresh(prefix + newMiddle, newSize, 0);
}

void LibraryListModel::updateRow(int row, const Row &value)
{
    Q_ASSERT(m_rows.at(row).key == value.key);
    if (m_rows.at(row) == value)
        return;
    m_rows[row] = value;
    Q_EMIT dataChanged(index(row), index(row));
}

void LibraryListModel::insertAt(int at, const QList<Row> &rows)
{
    Q_ASSERT(at >= 0 && at <= m_rows.size());
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    m_rows.insert(at, rows.size(), Row());
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_rows[at + i] = rows.at(i);
    endInsertRows();
}

void LibraryListModel::removeAt(int at, int count)
{
    Q_ASSERT(at >= 0 && count >= 0 && at + count <= m_rows.size());
    // A count of 0 would give a last row before the first, which is no valid range to announce.
    if (count <= 0)
        return;
    beginRemoveRows(QModelIndex(), at, at + count - 1);
    m_rows.remove(at, count);
    endRemoveRows();
}

int LibraryListModel::rowOf(const QUuid &card) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        // Title rows have a card member too, so they are passed over before ids are compared.
        if (!row.isTitle() && row.card.id == card)
            return int(i);
    }
    return -1;
}

int LibraryListModel::cardRowCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return !row.isTitle(); }));
}

int LibraryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LibraryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isTitle() ? row.title : oneLine(row.card.snippet, 300);
    case KindRole:
        return int(row.kind);
    case CardIdRole:
        return row.isTitle() ? QVariant() : QVariant::fromValue(row.card.id);
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

Qt::ItemFlags LibraryListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // Titles are neither selectable nor reached by the keyboard.
    if (m_rows.at(index.row()).isTitle())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
