#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QButtonGroup;

// Makes `group`, a widget that holds the options of one choice, a group to assistive
// technology (a panel on AT-SPI), as Qt's QGroupBox is: a screen reader says its
// accessible name as the keyboard enters it. A plain widget is a filler there, which
// screen readers pass over with its name.
void makeChoiceGroup(QWidget *group);

// A row of joined buttons of which one is chosen (a segmented picker). Each option
// carries its raw value. `activated` reports a choice made by the user or assistive
// technology, never one made by setValue. To the keyboard and assistive technology it
// is a group of radio buttons, heard by its accessible name: the chosen option is the
// group's one Tab stop (the first when none is chosen), and the arrow keys move to a
// neighbour and choose it.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedPicker(QWidget *parent = nullptr);

    void addOption(const QString &title, const QVariant &value);
    // Chooses the option with this value; none (or a value not offered) leaves nothing chosen.
    void setValue(const std::optional<QVariant> &value);
    // The chosen option's value; none when nothing is chosen.
    std::optional<QVariant> value() const;
    QList<QAbstractButton *> buttons() const;
    int count() const { return int(m_values.size()); }

Q_SIGNALS:
    void activated(const QVariant &value);

private:
    // Makes the chosen option the group's only Tab stop.
    void keepTabStop();

    QButtonGroup *m_group;
    QList<QVariant> m_values;
};
