#pragma once

#include "settings/SettingsPage.h"

#include <QList>

class AppModel;
class ModeCard;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SettingsGroup;

// The Modes page: every mode as a card (the one the settings match marked "In
// use"), and saving the current settings as a mode of the user's own. The page
// keeps only the text of its name field; the list belongs to the controller.
class ModesTab : public SettingsPage
{
    Q_OBJECT

public:
    explicit ModesTab(AppModel &model, QWidget *parent = nullptr);

    void refresh() override;

    // The cards in list order.
    QList<ModeCard *> cards() const { return m_cards; }
    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    SettingsGroup *savingGroup() const { return m_saving; }

private:
    void save();

    AppModel &m_model;
    QVBoxLayout *m_cardsLayout;
    QList<ModeCard *> m_cards;
    SettingsGroup *m_saving;
    QLineEdit *m_name;
    QPushButton *m_save;
};
