#pragma once

#include <QComboBox>
#include <QTest>
#include <QVariant>

// Chooses an option with the keyboard, the way a person without a mouse does.
inline bool chooseByKeys(QComboBox *picker, const QVariant &value)
{
    if (!picker)
        return false;
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Home);
    for (int step = 0; step < picker->count() && picker->currentData() != value; ++step)
        QTest::keyClick(picker, Qt::Key_Down);
    return picker->currentData() == value;
}
