#pragma once

#include "app/services/SettingsTab.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsState.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AppModel;
class QWidget;
class SettingsView;

// The one Settings window of the process. The window is made on the first show,
// centred on the screen under the pointer; closing only hides it, and every later
// show brings back the same window where the user left it.
class SettingsWindowController : public QObject
{
    Q_OBJECT

public:
    SettingsWindowController(AppModel &model, SettingsEnvironment environment, QObject *parent = nullptr);
    ~SettingsWindowController() override;

    // Sets the tab when one is given, then shows, raises and activates the window.
    void show(const std::optional<SettingsTab> &tab);

    SettingsState &state() { return m_state; }
    // None before the first show.
    QWidget *window() const { return m_window.get(); }
    SettingsView *view() const { return m_view; }

private:
    void makeWindow();
    void applyAppearance(bool dark);

    AppModel &m_model;
    SettingsEnvironment m_environment;
    SettingsState m_state;
    std::unique_ptr<QWidget> m_window;
    SettingsView *m_view = nullptr;
};
