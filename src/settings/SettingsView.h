#pragma once

#include "app/services/SettingsTab.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPage.h"

#include <QList>
#include <QPointer>
#include <QEvent>
#include <QWidget>

class AppIdentity;
class AppModel;
class RunningApps;
class QScrollArea;
class QVBoxLayout;
class SettingsPage;
class SettingsState;
class TabButton;

// The Settings window's content, 700 × 640: the tab bar, a divider and the page of
// the chosen tab in a scroll area. A page is made when its tab is chosen and
// refreshed in place, at most once per turn of the event loop, after the
// controller or the account publishes a change.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    SettingsView(AppModel &model, SettingsState &state, const SettingsEnvironment &environment,
                 QWidget *parent = nullptr);

    static constexpr int width = 700;
    static constexpr int height = 640;

    QList<TabButton *> tabButtons() const { return m_buttons; }
    // The page shown now (null for a tab without a page in this build).
    SettingsPage *page() const { return m_page; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // How many times a page was made and refreshed (for the benchmark and tests).
    int pagesMade() const { return m_pagesMade; }
    int refreshes() const { return m_refreshes; }

    // Refreshes now when a refresh is due (tests; the event loop does it otherwise).
    void refreshNow();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showTab(SettingsTab tab);
    void scheduleRefresh();
    static QEvent::Type refreshEvent();
    SettingsPage *makePage(SettingsTab tab);
    // Scrolls to the section of the tab (the Apps section for apps), else to the top.
    void showSectionOf(SettingsTab tab);
    void scrollToSection();
    // Lays the page out now, as far as its layouts ask (only while the view shows).
    void layOutPage();
    // Whether `widget` on the page shows whole in the scroll area.
    bool showsWhole(const QWidget *widget) const;
    // Scrolls the page so that `widget` on it shows whole, with some room around it.
    void showWhole(QWidget *widget);
    // Scrolls the page so that `control`, which has just taken the focus, shows whole.
    void showFocused(QWidget *control);
    AppIdentity &appIdentity();
    RunningApps &runningApps();

    AppModel &m_model;
    SettingsState &m_state;
    SettingsEnvironment m_environment;
    QList<TabButton *> m_buttons;
    QScrollArea *m_scroll;
    QVBoxLayout *m_pageLayout;
    QPointer<SettingsPage> m_page;
    // The page kind shown (apps and capture share one).
    std::optional<SettingsTab> m_pageTab;
    // The section to bring into view once the page is laid out.
    QPointer<QWidget> m_sectionToShow;
    // Layout requests delivered during one pass of layOutPage().
    int m_layoutRequests = 0;
    bool m_refreshQueued = false;
    bool m_refreshDue = false;
    int m_pagesMade = 0;
    int m_refreshes = 0;
};
