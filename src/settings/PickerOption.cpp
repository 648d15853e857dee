#include "settings/PickerOption.h"

#include "menubar/ui/ListAccessible.h"
#include "settings/SettingsLook.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>

void pickerOption(QComboBox *picker, const QString &title, const QVariant &value)
{
    picker->addItem(title, value);
}

void selectPickerValue(QComboBox *picker, const QVariant &value)
{
    int index = -1;
    for (int i = 0; i < picker->count(); ++i) {
        const QVariant data = picker->itemData(i);
        if (data.isValid() && data == value) {
            index = i;
            break;
        }
    }
    if (index == picker->currentIndex())
        return;
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(index);
}

QComboBox *makePicker(const QString &accessibleName)
{
    auto *picker = new QComboBox;
    picker->setFont(SettingsLook::font(13));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Heard by the row's label, its entry as its value.
    ListAccessible::nameByLabel(picker, accessibleName);
    // The pop-up list is a window of its own: let it take the Settings window's palette.
    picker->view()->window()->setAttribute(Qt::WA_WindowPropagation);
    return picker;
}
