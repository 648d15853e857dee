/*
 * Keeps one panel at a time and runs two timers over it: one ends the stay and starts the
 * fade-out, the other polls for the moment to raise the screen-reader notice. show() drops the
 * previous panel and resets the state both work on. Window reports only change what the next poll
 * decides. Unless hide() comes first, the notice is raised once per show, by the poll or at the
 * latest as the fade-out begins.
 */
#include "menubar/ui/ModeHUD.h"

#include "balloon/CaptureHiding.h"
#include "core/AppLanguage.h"
#include "menubar/ModePanelPlacement.h"
#include "menubar/ui/HUDView.h"
#include "menubar/ui/SpokenNotice.h"
#include "platform/TimerSource.h"

#include <QCursor>
#include <QPropertyAnimation>
#include <QWindow>

ModeHUD::ModeHUD(TimerSource &timers, std::function<std::optional<QPoint>()> pointer, QObject *parent)
    : QObject(parent)
    , layoutDirection(AppLanguage::appLayoutDirection())
    , m_timers(timers)
    , m_pointer(std::move(pointer))
{
}

ModeHUD::~ModeHUD()
{
    hide();
}

HUDView *ModeHUD::panel() const
{
    return m_panel;
}

QPropertyAnimation *ModeHUD::fade() const
{
    return m_fade;
}

SpokenNotice *ModeHUD::notice() const
{
    return m_notice;
}

void ModeHUD::show(const QString &name, const QString &symbol, const QString &detail)
{
    hide();
    auto *panel = new HUDView(name, symbol, detail, layoutDirection);
    m_panel = panel;
    CaptureHiding::registerWindow(panel);
    const std::optional<QPoint> pointer = m_pointer ? m_pointer() : std::nullopt;
    panel->move(ModePanelPlacement::place(panel->size(), pointer.value_or(QCursor::pos()), screens()));
    panel->setWindowOpacity(0.0);
    panel->show();
    // Clicks pass through to what lies below. Given at creation, X11 still let
    // the panel take a click; set on the live window, the input shape is emptied.
    if (QWindow *window = panel->windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, true);
    // The panel never has the keyboard, so a screen reader hears it only as a notice.
    m_notice = new SpokenNotice(panel);
    m_noticeTitle = name;
    m_noticeText = detail;
    m_noticeWait = m_timers.makeTimer([this] { noticeStep(); });
    m_noticeDue = true;
    m_noticeElapsedMs = 0;
    // -1 means a key is still down; otherwise the waits count from the show itself.
    m_keysUpAtMs = keysHeld && keysHeld() ? -1 : 0;
    // Cleared, with m_noticeDue already set, before followWindows runs, so a window reported
    // during that call counts for this show.
    m_windowBack.reset();
    if (followWindows)
        followWindows();
    m_noticeWait->start(keysPollMs, true);

    auto *fadeIn = new QPropertyAnimation(panel, "windowOpacity", panel);
    fadeIn->setDuration(fadeInMs);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    m_fade = fadeIn;
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);

    m_stay = m_timers.makeTimer([this, shown = QPointer<HUDView>(panel)] {
        if (shown && shown == m_panel)
            fadeOut();
    });
    m_stay->start(stayMs, false);
}

void ModeHUD::noticeStep()
{
    m_noticeElapsedMs += keysPollMs;
    if (keysHeld && keysHeld()) {
        m_keysUpAtMs = -1;
        return;
    }
    if (m_keysUpAtMs < 0)
        m_keysUpAtMs = m_noticeElapsedMs;
    // Keys first seen up at 400 ms with no window heard: the notice comes at 1400. If a window
    // came back at 500, both settle waits are met at the 660 poll.
    const int upMs = m_noticeElapsedMs - m_keysUpAtMs;
    bool ready = false;
    if (!m_windowBack)
        ready = upMs >= unheardWindowWaitMs;
    else if (*m_windowBack)
        ready = upMs >= noticeSettleMs && m_noticeElapsedMs - m_windowBackAtMs >= noticeSettleMs;
    else
        ready = upMs >= windowReturnWaitMs;
    if (ready)
        raiseNotice();
}

void ModeHUD::windowActivated()
{
    if (!m_noticeDue)
        return;
    // A repeated activation moves the time on, so the settle wait starts again from the latest
    // one.
    m_windowBack = true;
    m_windowBackAtMs = m_noticeElapsedMs;
}

void ModeHUD::windowDeactivated()
{
    if (m_noticeDue)
        m_windowBack = false;
}

void ModeHUD::raiseNotice()
{
    if (!m_noticeDue)
        return;
    m_noticeDue = false;
    // Stopped, not destroyed: noticeStep() gets here from inside this timer's own callback.
    m_noticeWait->stop();
    if (m_notice)
        m_notice->say(m_noticeTitle, m_noticeText);
}

void ModeHUD::fadeOut()
{
    HUDView *panel = m_panel;
    if (!panel)
        return;
    // Keys held all this while: the panel is still heard before it goes.
    raiseNotice();
    if (m_fade)
        m_fade->stop();
    // With no start value the fade begins at the current opacity, so a fade-in cut short does not
    // jump to full first.
    auto *fadeOut = new QPropertyAnimation(panel, "windowOpacity", panel);
    fadeOut->setDuration(fadeOutMs);
    fadeOut->setEndValue(0.0);
    // The pointer kept here is compared with m_panel, so the end of an old fade cannot clear a
    // newer panel.
    connect(fadeOut, &QPropertyAnimation::finished, panel, [this, shown = QPointer<HUDView>(panel)] {
        if (!shown)
            return;
        shown->hide();
        shown->deleteLater();
        if (m_panel == shown)
            m_panel = nullptr;
    });
    m_fade = fadeOut;
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModeHUD::hide()
{
    m_stay.reset();
    m_noticeWait.reset();
    m_noticeDue = false;
    if (m_fade)
        m_fade->stop();
    m_fade = nullptr;
    if (HUDView *panel = m_panel) {
        m_panel = nullptr;
        panel->hide();
        panel->deleteLater();
    }
}
