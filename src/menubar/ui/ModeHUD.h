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
class Timer;
class TimerSource;

// The mode panel: names a mode (or says "Brindlark is on") for a moment near
// the bottom of the screen under the pointer. It fades in over 0.12 s, stays
// 1.6 s from the show, and fades out over 0.25 s; it never takes the focus or a
// click. Each show makes a new panel: the one before goes at once, with its
// timer and animation, so no old fade touches a new panel.
class ModeHUD : public QObject, public ModePanelService
{
    Q_OBJECT

public:
    static constexpr int fadeInMs = 120;
    static constexpr int stayMs = 1600;
    static constexpr int fadeOutMs = 250;

    // `pointer` gives the pointer on the desktop; none: Qt's cursor position.
    ModeHUD(TimerSource &timers, std::function<std::optional<QPoint>()> pointer = {}, QObject *parent = nullptr);
    ~ModeHUD() override;

    void show(const QString &name, const QString &symbol, const QString &detail) override;
    void hide() override;

    // The panel showing now (fading included); null when none.
    HUDView *panel() const;
    // The running fade (in or out); null when none.
    QPropertyAnimation *fade() const;

    // The screens the panel is placed on (tests give their own).
    std::function<QList<ScreenArea>()> screens = &ScreenArea::current;
    // The writing direction of the application's language.
    Qt::LayoutDirection layoutDirection;

private:
    void fadeOut();

    TimerSource &m_timers;
    std::function<std::optional<QPoint>()> m_pointer;
    QPointer<HUDView> m_panel;
    QPointer<QPropertyAnimation> m_fade;
    std::unique_ptr<Timer> m_stay;
};
