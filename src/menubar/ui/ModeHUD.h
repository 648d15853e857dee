#pragma once

#include "app/services/ModePanelService.h"
#include "platform/ScreenArea.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class HUDView;
class QPropertyAnimation;
class SpokenNotice;
class Timer;
class TimerSource;

// The mode panel: names a mode (or says "Brindlark is on") for a moment near
// the bottom of the screen under the pointer. It fades in over 0.12 s, stays
// 1.6 s from the show, and fades out over 0.25 s; it never takes the focus or a
// click. Each show makes a new panel: the one before goes at once, with its
// timer and animation, so no old fade touches a new panel.
//
// A screen reader hears the panel as a notice, raised once the keys are up and the
// window behind the hot key is back. While a hot key is down its grab takes the
// active state from the window that has the keyboard; when it takes the state back,
// a screen reader reads it again and cuts off whatever it was saying. On a busy
// desktop that window tells of it long after the keys are up, so the notice waits
// to hear it go and come back, or for a while when it says nothing.
class ModeHUD : public QObject, public ModePanelService
{
    Q_OBJECT

public:
    static constexpr int fadeInMs = 120;
    static constexpr int stayMs = 1600;
    static constexpr int fadeOutMs = 250;
    // How often the keys and the window behind are looked at until the notice.
    static constexpr int keysPollMs = 20;
    // From the keys up, and the window behind back, to the notice.
    static constexpr int noticeSettleMs = 150;
    // With no word from any window since the show: the wait after the keys are up.
    static constexpr int unheardWindowWaitMs = 1000;
    // A window that went inactive and is not back: the longest wait after the keys are up.
    static constexpr int windowReturnWaitMs = 1400;

    // `pointer` gives the pointer on the desktop; none: Qt's cursor position.
    ModeHUD(TimerSource &timers, std::function<std::optional<QPoint>()> pointer = {}, QObject *parent = nullptr);
    ~ModeHUD() override;

    void show(const QString &name, const QString &symbol, const QString &detail) override;
    void hide() override;

    // The panel showing now (fading included); null when none.
    HUDView *panel() const;
    // Its notice for screen readers, raised or still waiting; null when no panel.
    SpokenNotice *notice() const;
    // The running fade (in or out); null when none.
    QPropertyAnimation *fade() const;

    // The screens the panel is placed on (tests give their own).
    std::function<QList<ScreenArea>()> screens = &ScreenArea::current;
    // The writing direction of the application's language.
    Qt::LayoutDirection layoutDirection;
    // Whether the user holds a key now, lock keys aside; none: never.
    std::function<bool()> keysHeld;
    // Called as a panel shows: windows' activations are to be heard from then on.
    std::function<void()> followWindows;

    // A window of any application became active, or inactive, as it told assistive technology.
    void windowActivated();
    void windowDeactivated();

private:
    void fadeOut();
    // Looks whether the keys are up and the window behind is back; raises the notice when so.
    void noticeStep();
    void raiseNotice();

    TimerSource &m_timers;
    std::function<std::optional<QPoint>()> m_pointer;
    QPointer<HUDView> m_panel;
    QPointer<QPropertyAnimation> m_fade;
    std::unique_ptr<Timer> m_stay;
    QPointer<SpokenNotice> m_notice;
    QString m_noticeTitle;
    QString m_noticeText;
    std::unique_ptr<Timer> m_noticeWait;
    bool m_noticeDue = false;
    // Counted from the show, in steps of keysPollMs.
    int m_noticeElapsedMs = 0;
    // When the keys were last seen going up; -1 while one is held.
    int m_keysUpAtMs = -1;
    // Heard since the show: none, a window gone inactive (false), or one back (true).
    std::optional<bool> m_windowBack;
    int m_windowBackAtMs = 0;
};
