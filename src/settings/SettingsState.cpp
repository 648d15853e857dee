/*
 * Holds the chosen tab and announces changes to it, and maps each tab to its title, symbol and bar
 * button. The mappings are static and independent of the current choice. Apps is a tab that can be
 * chosen and has its own title and symbol, but in the bar it is represented by Capture.
 */
#include "settings/SettingsState.h"

#include "settings/SettingsLook.h"

void SettingsState::setTab(SettingsTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // Emitted after the member is stored, so a slot that calls tab() already reads the new value.
    Q_EMIT tabChanged(tab);
}

QList<SettingsTab> SettingsState::barTabs()
{
    return {SettingsTab::Answers, SettingsTab::Capture, SettingsTab::Display, SettingsTab::Memory,
            SettingsTab::Modes,   SettingsTab::Companion, SettingsTab::General};
}

QString SettingsState::title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::Modes:
        return SettingsLook::localized("Modes");
    case SettingsTab::Answers:
        return SettingsLook::localized("Answers");
    case SettingsTab::Display:
        return SettingsLook::localized("Display");
    case SettingsTab::Memory:
        return SettingsLook::localized("Memory");
    case SettingsTab::Capture:
        return SettingsLook::localized("Reading");
    case SettingsTab::Apps:
        return SettingsLook::localized("Apps");
    case SettingsTab::General:
        return SettingsLook::localized("General");
    case SettingsTab::Companion:
        return SettingsLook::localized("Companion");
    }
    // Reached only by a value that matches none of the cases.
    return QString();
}

QString SettingsState::symbol(SettingsTab tab)
{
    // These are fixed identifiers, so unlike the titles they are not translated.
    switch (tab) {
    case SettingsTab::Modes:
        return QStringLiteral("square.stack.3d.up");
    case SettingsTab::Answers:
        return QStringLiteral("sparkles");
    case SettingsTab::Display:
        return QStringLiteral("text.bubble");
    case SettingsTab::Memory:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    case SettingsTab::Capture:
        return QStringLiteral("highlighter");
    case SettingsTab::Apps:
        return QStringLiteral("square.grid.2x2");
    case SettingsTab::General:
        return QStringLiteral("gearshape");
    case SettingsTab::Companion:
        return QStringLiteral("ipad.and.iphone");
    }
    return QString();
}

SettingsTab SettingsState::barTab(SettingsTab tab)
{
    // Without this mapping, choosing Apps would match no entry of barTabs() and leave the bar with
    // no selected button.
    return tab == SettingsTab::Apps ? SettingsTab(SettingsTab::Capture) : tab;
}
