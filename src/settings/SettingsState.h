#pragma once

#include "app/services/SettingsTab.h"

#include <QList>
#include <QObject>
#include <QString>

// The Settings window's one piece of state: the page it shows (answers at first).
class SettingsState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    SettingsTab tab() const { return m_tab; }
    // Emits tabChanged only when the tab differs.
    void setTab(SettingsTab tab);

    // The tab bar's buttons, in bar order (apps has none: it shares Reading's page).
    static QList<SettingsTab> barTabs();
    // The localized title of a tab ("Reading" for capture).
    static QString title(SettingsTab tab);
    // The symbol of a tab's button.
    static QString symbol(SettingsTab tab);
    // The button that is selected while `tab` shows (capture for apps).
    static SettingsTab barTab(SettingsTab tab);

Q_SIGNALS:
    void tabChanged(SettingsTab tab);

private:
    SettingsTab m_tab = SettingsTab::Answers;
};
