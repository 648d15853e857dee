#pragma once

#include "settings/SettingsPage.h"

#include <QList>

class AppModel;
class QComboBox;
class Row;
class SettingsGroup;
class Switch;

// The Reading page: when a selection is sent, with which key, whether copies are
// answered, whether selections share a chat, and which stray selections are left out.
class CaptureTab : public SettingsPage
{
    Q_OBJECT

public:
    explicit CaptureTab(AppModel &model, QWidget *parent = nullptr);

    void refresh() override;

    // A section that follows the page's own groups, 22 below them, refreshed with the page.
    void addSection(SettingsPage *section);
    QList<SettingsPage *> sections() const { return m_sections; }

    // The copy row's hint, with the copy key as the desktop names it.
    static QString copyHint();
    // The chats row's hint for the setting's value.
    static QString chatHint(bool chatPerSelection);

private:
    AppModel &m_model;
    Row *m_sendRow;
    QComboBox *m_trigger;
    QComboBox *m_sendKey;
    Row *m_copyRow;
    Switch *m_copies;
    Row *m_chatRow;
    Switch *m_chat;
    SettingsGroup *m_stray;
    QComboBox *m_minimum;
    Row *m_waitRow;
    QComboBox *m_wait;
    Switch *m_skipEditable;
    QList<SettingsPage *> m_sections;
};
