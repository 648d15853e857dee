#include "settings/SegmentedPicker.h"

#include "settings/SettingsLook.h"
#include "settings/TintedButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <functional>

namespace {

// Marks a widget made a choice group: the factory answers for these alone.
constexpr char choiceGroup[] = "brindlarkChoiceGroup";

QAccessibleInterface *createGroupAccessible(const QString &, QObject *object)
{
    if (!object->isWidgetType() || !object->property(choiceGroup).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
}

// One option. Qt hands the Tab stop of a button group to whichever button takes the
// focus (a press that slides off leaves it on an option not chosen): the picker puts
// it back on the chosen one.
class Segment final : public TintedButton
{
public:
    Segment(const QString &title, Tint tint, std::function<void()> focused, QWidget *parent)
        : TintedButton(title, std::move(tint), parent)
        , m_focused(std::move(focused))
    {
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        TintedButton::focusInEvent(event);
        m_focused();
    }

private:
    std::function<void()> m_focused;
};

} // namespace

void makeChoiceGroup(QWidget *group)
{
    static const bool installed = [] {
        QAccessible::installFactory(createGroupAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    group->setProperty(choiceGroup, true);
    // An interface Qt made for the widget before it was marked is made again, as a group.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(group);
        made && made->role() != QAccessible::Grouping)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

SegmentedPicker::SegmentedPicker(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    makeChoiceGroup(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedPicker::addOption(const QString &title, const QVariant &value)
{
    // The chosen segment pressed in further than the style's pressed button, so it
    // is told from the others in dark too.
    auto *button = new Segment(
        title,
        [](const QAbstractButton &segment, QPalette &palette) {
            if (segment.isChecked())
                palette.setColor(QPalette::Button, SettingsLook::chosenSegmentButton(palette));
        },
        [this] { keepTabStop(); }, this);
    button->setCheckable(true);
    // An auto-exclusive checkable button is a radio button to assistive technology, and
    // Qt moves the focus with the arrow keys among its group and checks the one it
    // reaches. The group keeps the options exclusive.
    button->setAutoExclusive(true);
    button->setFont(SettingsLook::font(12));
    const int index = int(m_values.size());
    m_values.append(value);
    m_group->addButton(button, index);
    static_cast<QHBoxLayout *>(layout())->addWidget(button);
    // A toggle from the user or assistive technology (blocked while setValue runs).
    connect(button, &QAbstractButton::toggled, this, [this, index](bool on) {
        if (!on)
            return;
        keepTabStop();
        Q_EMIT activated(m_values.at(index));
    });
    keepTabStop();
}

void SegmentedPicker::keepTabStop()
{
    const QList<QAbstractButton *> all = m_group->buttons();
    QAbstractButton *stop = m_group->checkedButton();
    if (!stop && !all.isEmpty())
        stop = all.first();
    // The others still take a click, and the arrow keys reach them.
    for (QAbstractButton *button : all)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void SegmentedPicker::setValue(const std::optional<QVariant> &value)
{
    const int index = value ? int(m_values.indexOf(*value)) : -1;
    if (index == m_group->checkedId())
        return;
    const QList<QAbstractButton *> all = m_group->buttons();
    for (QAbstractButton *button : all)
        button->blockSignals(true);
    if (index >= 0) {
        m_group->button(index)->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group keeps one button checked: let go of exclusivity to clear it.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    for (QAbstractButton *button : all)
        button->blockSignals(false);
    keepTabStop();
}

std::optional<QVariant> SegmentedPicker::value() const
{
    const int index = m_group->checkedId();
    if (index < 0)
        return std::nullopt;
    return m_values.at(index);
}

QList<QAbstractButton *> SegmentedPicker::buttons() const
{
    return m_group->buttons();
}
