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
// A screen reader hears the panel as a notice, raised once the keys are up. While a
// hot key is down its grab takes the active state from the window that has the
// keyboard, and a screen reader reads that window again when it takes the state
// back; a notice raised before that would be cut off by the reading.
class ModeHUD : public QObject, public ModePanelService
{
    Q_OBJECT

public:
    static constexpr int fadeInMs = 120;
    static constexpr int stayMs = 1600;
    static constexpr int fadeOutMs = 250;
    // How often the keys are looked at while one is held.
    static constexpr int keysPollMs = 20;
    // From the last key up to the notice: the window behind the hot key takes its
    // active state back, and its toolkit tells assistive technology, within this.
    static constexpr int noticeSettleMs = 300;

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

private:
    void fadeOut();
    // Waits for every key to be up, and then for the settle, before the notice.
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
    // The keys were up at the last look, and the settle runs.
    bool m_settling = false;
};
