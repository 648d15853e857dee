#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

// Paints the history list's rows: a day title, or a card's selection in two
// lines at most with its source, time and first topics under it, on a rounded
// fill when it is the selected card. Heights are kept per row (the list pane
// has a fixed width), so a long history lays out quickly.
class LibraryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The list's width inside the pane (the pane less its padding).
    static constexpr int rowWidth = 330 - 16;

    explicit LibraryRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The snippet as the row shows it: at most two lines, the second cut with "…".
    static QStringList snippetLines(const QString &snippet, const QFont &font, int width);
    // How many lines the row gives the snippet (1 or 2).
    static int snippetLineCount(const QString &snippet, int width);
    static QFont snippetFont();
    static QFont metaFont();
    static QFont titleFont();
    // The time shown under a card; empty for a date that cannot be read.
    static QString timeText(double createdAt);

    void forgetHeights() { m_heights.clear(); }

private:
    mutable QHash<QString, std::pair<QString, int>> m_heights;
};
