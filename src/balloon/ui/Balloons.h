#pragma once

#include "app/services/BalloonService.h"
#include "balloon/BalloonHost.h"

#include <QObject>

#include <memory>

class BalloonController;
class BalloonView;
class CardStore;
class Clock;
class DesktopBalloonEnvironment;
class MemoryIndex;
class TimerSource;

// The answer balloons as the controller drives them (BalloonService): each
// balloon is a BalloonWindow showing a BalloonView of its card, owned by one
// BalloonController. Made before the controller (which takes it as a service);
// attach() then hands it the history, the topic memory and the host, and until
// then nothing opens. Main thread only.
class Balloons final : public QObject, public BalloonService
{
    Q_OBJECT

public:
    explicit Balloons(TimerSource &timers, const Clock &clock, QObject *parent = nullptr);
    ~Balloons() override;

    // The history and memory outlive this object. The host's openAsWindow is set here.
    void attach(CardStore &store, MemoryIndex &memory, BalloonHost host);
    // Closes every balloon and lets go of the history (its owner is going away).
    void detach();
    bool isAttached() const { return m_controller != nullptr; }
    BalloonController *controller() const { return m_controller.get(); }
    const BalloonHost &host() const { return m_host; }
    // The view of the current balloon, null without one (tests, screenshots).
    BalloonView *currentView() const;

    // BalloonService
    void show(const QUuid &card, const std::optional<QUuid> &turn, const std::optional<QRectF> &anchor) override;
    void prepare() override;
    void prepareForSelection() override;
    bool hasCurrent() const override;
    bool isCurrentFaded() const override;
    void closeCurrent() override;
    void forget(const QList<QUuid> &cards) override;
    void closeAll() override;
    void clickedElsewhere() override;
    void toggle() override;
    void scroll(int direction) override;
    void unfade(bool peek) override;
    void openAsWindow(const QUuid &card) override;
    void applyCaptureHiding(bool hidden) override;

private:
    TimerSource &m_timers;
    const Clock &m_clock;
    BalloonHost m_host;
    std::unique_ptr<DesktopBalloonEnvironment> m_environment;
    std::unique_ptr<BalloonController> m_controller;
};
