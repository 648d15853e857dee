#pragma once

#include <QAbstractButton>
#include <QFont>

#include <optional>

// A small capsule that names one topic: the topic filter of the history list
// (the active chip is the filter in force) and the topics of a card in the
// connected-answers section. It only draws and reports the click; the whole
// capsule takes it.
class TopicChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int chipHeight = 23;

    TopicChip(const QString &name, std::optional<int> count, bool active, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    std::optional<int> count() const { return m_count; }
    bool isActive() const { return m_active; }
    // The number shown after the name: only for a count of 2 or more.
    bool showsCount() const { return m_count && *m_count >= 2; }
    // The cross shown by an active chip.
    bool showsCross() const { return m_active; }

    // Whether Tab reaches the chip (in the history window, and in a balloon that holds the keyboard).
    void setFocusable(bool focusable);
    // A chip of the history list's filter turns its topic's filter on and off:
    // it is checkable, and checked while it is the filter in force.
    void setFilterToggle(bool toggle);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click leaves the checked state alone: the owner makes the chips again with
    // the filter in force.
    void nextCheckState() override {}

private:
    QString countText() const;

    QString m_name;
    std::optional<int> m_count;
    bool m_active;
    QFont m_nameFont;
    QFont m_countFont;
};
