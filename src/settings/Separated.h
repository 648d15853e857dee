#pragma once

#include <QList>
#include <QWidget>

// The rows of a group's box, one below the other, each with margins of 14 at the
// sides and 11 above and below, and a divider after every shown row but the last
// shown one. Dividers start 14 in from the leading side. Hiding a row takes its
// divider along.
class Separated : public QWidget
{
    Q_OBJECT

public:
    explicit Separated(QWidget *parent = nullptr);

    // Adds a child at the end; the child's own visibility decides whether it shows.
    void add(QWidget *child);
    // Puts a child at `index` among the children (the end when out of range).
    void insert(qsizetype index, QWidget *child);
    // Takes a child out (and deletes it later); the others close up.
    void remove(QWidget *child);
    // The children in order.
    QList<QWidget *> children() const { return m_children; }
    // The y positions of the dividers drawn now, in order.
    QList<int> dividerPositions() const;
    // The leading and trailing x of a divider.
    std::pair<int, int> dividerSpan() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_children;
    QList<QWidget *> m_cells;
};
