#pragma once

#include "core/SettingsEnums.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPage.h"

class AppModel;
class QPushButton;
class Row;
class Switch;
class ToneLabel;

// The General page: Brindlark on, open at login, language, the tray icon,
// accessibility access, quitting, the version and the hot keys.
class GeneralTab : public SettingsPage
{
    Q_OBJECT

public:
    GeneralTab(AppModel &model, const SettingsEnvironment &environment, QWidget *parent = nullptr);

    void refresh() override;

    // The hot-key line in the desktop's notation; each refused chord is marked.
    static QString hotKeyLine(AppSettings::ScrollKeys scrollKeys, bool chatPerSelection, bool showOnMac,
                              const QStringList &refusedChords);
    // The name the Language button shows for a language code ("ar" → "العربية").
    static QString languageName(const QString &code);

private:
    AppModel &m_model;
    SettingsEnvironment m_environment;
    Switch *m_capturing;
    Switch *m_launchAtLogin;
    Row *m_loginRow;
    Switch *m_trayIcon;
    Row *m_trayRow;
    Row *m_accessRow;
    QPushButton *m_grant;
    QWidget *m_granted;
    ToneLabel *m_version;
    ToneLabel *m_hotKeys;
};
