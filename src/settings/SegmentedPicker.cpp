#include "settings/SegmentedPicker.h"

#include "settings/SettingsLook.h"
#include "settings/TintedButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>

SegmentedPicker::SegmentedPicker(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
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
    auto *button = new TintedButton(
        title,
        [](const QAbstractButton &segment, QPalette &palette) {
            if (segment.isChecked())
                palette.setColor(QPalette::Button, SettingsLook::chosenSegmentButton(palette));
        },
        this);
    button->setCheckable(true);
    button->setFont(SettingsLook::font(12));
    button->setFocusPolicy(Qt::StrongFocus);
    const int index = int(m_values.size());
    m_values.append(value);
    m_group->addButton(button, index);
    static_cast<QHBoxLayout *>(layout())->addWidget(button);
    // A toggle from the user or assistive technology (blocked while setValue runs).
    connect(button, &QAbstractButton::toggled, this, [this, index](bool on) {
        if (on)
            Q_EMIT activated(m_values.at(index));
    });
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
