#pragma once

#include "settings/SettingsPage.h"

class AppIdentity;
class AppList;
class AppModel;
class Row;
class RunningApps;
class SegmentedPicker;
class Switch;

// The Apps section, under the Reading page's own groups: in which applications
// selections are read (the rule and the included list), where they never are, and
// whether an application's own Copy may be pressed when it hides its selection.
class AppsTab : public SettingsPage
{
    Q_OBJECT

public:
    AppsTab(AppModel &model, AppIdentity &identity, RunningApps &running, QWidget *parent = nullptr);

    void refresh() override;

    // The Copy row's hint, by whether answers show on this computer.
    static QString copyHint(bool showOnMac);

    SegmentedPicker *rulePicker() const { return m_rule; }
    AppList *includedList() const { return m_included; }
    AppList *excludedList() const { return m_excluded; }
    Row *copyRow() const { return m_copyRow; }
    Switch *copySwitch() const { return m_copy; }

private:
    AppModel &m_model;
    SegmentedPicker *m_rule;
    AppList *m_included;
    AppList *m_excluded;
    Row *m_copyRow;
    Switch *m_copy;
};
