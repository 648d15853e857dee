#include "settings/SettingsView.h"

#include "app/AppModel.h"
#include "app/services/AccountService.h"
#include "platform/AppIdentity.h"
#include "platform/RunningApps.h"
#include "settings/AnswersTab.h"
#include "settings/AppsTab.h"
#include "settings/CaptureTab.h"
#include "settings/CompanionTab.h"
#include "settings/DisplayTab.h"
#include "settings/FocusChain.h"
#include "settings/GeneralTab.h"
#include "settings/MemoryTab.h"
#include "settings/ModesTab.h"
#include "settings/SettingsLook.h"
#include "settings/SettingsState.h"
#include "settings/TabButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The one-pixel line under the tab bar.
class Divider final : public QWidget
{
public:
    Divider()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), SettingsLook::textColor(palette(), 0.12));
    }
};

// A page this build does not have yet: an empty page, so its tab still answers.
class EmptyPage final : public SettingsPage
{
public:
    void refresh() override {}
};

// Nothing runs that could be listed (a window made without the desktop's list).
class NoRunningApps final : public RunningApps
{
public:
    QList<App> list() override { return {}; }
};

// capture and apps show one page.
SettingsTab pageKind(SettingsTab tab)
{
    return tab == SettingsTab::Apps ? SettingsTab(SettingsTab::Capture) : tab;
}

} // namespace

SettingsView::SettingsView(AppModel &model, SettingsState &state, const SettingsEnvironment &environment,
                           QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(state)
    , m_environment(environment)
    , m_scroll(new QScrollArea)
{
    setFixedSize(width, height);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget;
    TabButton::makeTabList(bar);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 14, 16, 12);
    barLayout->setSpacing(4);
    for (SettingsTab tab : SettingsState::barTabs()) {
        auto *button = new TabButton(tab);
        button->setObjectName(tab.rawValue());
        connect(button, &QAbstractButton::clicked, this, [this, tab] { m_state.setTab(tab); });
        barLayout->addWidget(button, 1, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    layout->addWidget(bar);
    layout->addWidget(new Divider);

    m_scroll->setWidgetResizable(true);
    // Not a Tab stop of its own (it shows no focus); keys a focused control leaves
    // unused, such as Page Down, still reach it and scroll the page.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    // It draws nothing of its own: when a refresh changes the page's height, only
    // the strip that appears or goes needs painting, not everything on it again.
    content->setAttribute(Qt::WA_StaticContents);
    // Its height is the page's height for the viewport's width. A wrapped label's
    // minimum is its text at the narrowest width: counted in, the page would grow a
    // blank tail, and every hint that changes its narrowest wrapping would resize it
    // and the scroll bar though nothing on the page moved.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_pageLayout = new QVBoxLayout(content);
    m_pageLayout->setContentsMargins(28, 24, 28, 24);
    m_pageLayout->setSpacing(22);
    m_pageLayout->addStretch(1);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    // Control+W closes the window, as it closes History and windows across the desktop.
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    close->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });

    connect(&m_state, &SettingsState::tabChanged, this, &SettingsView::showTab);
    connect(&model, &AppModel::changed, this, &SettingsView::scheduleRefresh);
    connect(&model, &AppModel::hotKeysChanged, this, &SettingsView::scheduleRefresh);
    connect(&model.account(), &AccountService::changed, this, &SettingsView::scheduleRefresh);
    showTab(m_state.tab());
}

void SettingsView::showTab(SettingsTab tab)
{
    const SettingsTab barTab = SettingsState::barTab(tab);
    for (TabButton *button : std::as_const(m_buttons))
        button->setSelected(button->tab() == barTab);
    const SettingsTab kind = pageKind(tab);
    m_sectionToShow = nullptr;
    if (m_pageTab == kind && m_page) {
        // Between Reading and its Apps section: the same page, another place on it.
        showSectionOf(tab);
        return;
    }
    // A page's own button that switches pages ("Link a device") holds the focus as
    // the page goes: handed along the chain it would land anywhere. It goes to the
    // new page's tab, where Tab enters the page.
    const bool pageHeld = m_page && FocusChain::release(m_page);
    // The old page may be the sender of this switch (one of its buttons): let it
    // finish before it goes.
    if (m_page) {
        m_page->hide();
        m_pageLayout->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = makePage(kind);
    // A page draws nothing of its own either (see the content above).
    m_page->setAttribute(Qt::WA_StaticContents);
    m_pageTab = kind;
    ++m_pagesMade;
    m_pageLayout->insertWidget(0, m_page);
    // The page joins the end of the window's focus chain as it was made; its rows
    // made later would otherwise come first or last.
    FocusChain::followLayouts(m_page);
    m_page->show();
    m_scroll->verticalScrollBar()->setValue(0);
    if (pageHeld)
        for (TabButton *button : std::as_const(m_buttons))
            if (button->tab() == barTab)
                button->setFocus(Qt::OtherFocusReason);
    showSectionOf(tab);
}

void SettingsView::showSectionOf(SettingsTab tab)
{
    m_sectionToShow = nullptr;
    if (tab == SettingsTab::Apps && m_page)
        m_sectionToShow = m_page->findChild<AppsTab *>();
    if (!m_sectionToShow) {
        m_scroll->verticalScrollBar()->setValue(0);
        return;
    }
    scrollToSection();
}

void SettingsView::scrollToSection()
{
    // A hidden view has no final sizes: its show comes back here.
    if (!m_sectionToShow || !isVisible())
        return;
    layOutPage();
    QWidget *content = m_scroll->widget();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The section's top at the page's top margin, or as near as the page's length allows.
    const int top = m_sectionToShow->mapTo(content, QPoint(0, 0)).y();
    bar->setValue(std::min(top - m_pageLayout->contentsMargins().top(), bar->maximum()));
    m_sectionToShow = nullptr;
}

void SettingsView::layOutPage()
{
    // A layout that changes posts its request to the level above, which the same
    // pass does not deliver: a row made or gone deep in the page, or a wrapped
    // text's new height, reaches the page's size one level per pass, and a pass that
    // moves nothing in sight may still leave requests behind. So pass until one
    // delivers none (the filter, installed while the view shows, counts them); the
    // bound guards against layouts that never settle.
    for (int pass = 0; pass < 64; ++pass) {
        m_layoutRequests = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (m_layoutRequests == 0)
            break;
    }
}

bool SettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        ++m_layoutRequests;
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // A click keeps the page where it is (scrolling under the pointer would move the
        // control away from its own release), and so does focus coming back with the
        // window or from a closed pop-up: the user left the page as it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            showFocused(static_cast<QWidget *>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::showFocused(QWidget *control)
{
    QWidget *content = m_scroll->widget();
    if (!content || !content->isAncestorOf(control))
        return;
    // The control may be on a row made a moment ago, not placed yet.
    layOutPage();
    showWhole(control);
}

bool SettingsView::showsWhole(const QWidget *widget) const
{
    QWidget *viewport = m_scroll->viewport();
    return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
}

void SettingsView::showWhole(QWidget *widget)
{
    if (showsWhole(widget))
        return;
    // With the room around it that Tab inside the page leaves too.
    m_scroll->ensureWidgetVisible(widget);
}

AppIdentity &SettingsView::appIdentity()
{
    if (m_environment.appIdentity)
        return *m_environment.appIdentity;
    static AppIdentity installed;
    return installed;
}

RunningApps &SettingsView::runningApps()
{
    if (m_environment.runningApps)
        return *m_environment.runningApps;
    static NoRunningApps none;
    return none;
}

SettingsPage *SettingsView::makePage(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::Answers:
        return new AnswersTab(m_model, m_environment);
    case SettingsTab::Capture:
    case SettingsTab::Apps: {
        auto *page = new CaptureTab(m_model);
        page->addSection(new AppsTab(m_model, appIdentity(), runningApps()));
        return page;
    }
    case SettingsTab::General:
        return new GeneralTab(m_model, m_environment);
    case SettingsTab::Companion:
        return new CompanionTab(m_model, m_environment);
    case SettingsTab::Display:
        return new DisplayTab(m_model, m_environment, [this] { m_state.setTab(SettingsTab::Companion); });
    case SettingsTab::Modes:
        return new ModesTab(m_model);
    case SettingsTab::Memory:
        return new MemoryTab(m_model);
    }
    return new EmptyPage;
}

void SettingsView::scheduleRefresh()
{
    m_refreshDue = true;
    // A hidden window catches up when it shows.
    if (!isVisible() || m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Posted behind everything else of this turn (the controller announces some
    // changes from the event loop), so one refresh covers them all.
    QCoreApplication::postEvent(this, new QEvent(refreshEvent()), Qt::LowEventPriority);
}

QEvent::Type SettingsView::refreshEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool SettingsView::event(QEvent *event)
{
    if (event->type() == refreshEvent()) {
        m_refreshQueued = false;
        refreshNow();
        return true;
    }
    return QWidget::event(event);
}

void SettingsView::refreshNow()
{
    if (!m_refreshDue)
        return;
    m_refreshDue = false;
    if (!m_page)
        return;
    ++m_refreshes;
    // Rows a refresh adds or takes above the focused control move it with no focus
    // event to bring it back: one that showed whole before still does after.
    QPointer<QWidget> focus = focusWidget();
    if (!isVisible() || !focus || !m_page->isAncestorOf(focus) || !showsWhole(focus))
        focus = nullptr;
    m_page->refresh();
    if (focus && focusWidget() == focus && focus->isVisible()) {
        layOutPage();
        showWhole(focus);
    }
}

void SettingsView::showEvent(QShowEvent *event)
{
    // Focus reaches a control of the page from outside it too (Tab from the tab bar,
    // a rebuilt row, a button that hands its focus on), where the scroll area is not
    // asked to bring it into view: while the view shows, every focus-in is watched.
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
    refreshNow();
    scrollToSection();
}

void SettingsView::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}
