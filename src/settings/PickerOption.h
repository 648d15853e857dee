#pragma once

#include <QString>
#include <QVariant>

class QComboBox;

// Adds the option for one value of a setting to a pop-up picker: its title as plain
// text, the raw value as item data.
void pickerOption(QComboBox *picker, const QString &title, const QVariant &value);

// Shows the option holding `value` as chosen, without reporting a choice; a value
// not offered shows no option. Only touches the picker when that changes.
void selectPickerValue(QComboBox *picker, const QVariant &value);

// A pop-up picker as every page makes it: natural size, its accessible name the
// row's label, its list following the window's palette.
QComboBox *makePicker(const QString &accessibleName);
