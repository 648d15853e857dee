#pragma once

#include "balloon/BalloonEnvironment.h"
#include "balloon/BalloonPanel.h"
#include "core/Nudge.h"
#include "platform/Timer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Timer;
class TimerSource;

// The owner of every balloon: the one beside the selection (current), the pinned
// and window ones (kept, one per card), and what is remembered of the last closed
// balloon. It fades, shrinks, peeks, closes, reopens, pins, expands and scrolls
// them. Main thread only.
class BalloonController : public QObject
{
    Q_OBJECT

public:
    // Makes the window for a new balloon's state.
    using SurfaceFactory = std::function<std::unique_ptr<BalloonSurface>(BalloonState &state)>;

    // What is remembered of the last closed balloon.
    struct Closed
    {
        QUuid cardID;
        std::optional<QUuid> fromTurn;
        QRectF frame;
        bool growsDownward = true;

        friend bool operator==(const Closed &, const Closed &) = default;
    };

    BalloonController(BalloonEnvironment &environment, SurfaceFactory makeSurface, TimerSource &timers,
                      const Clock &clock, QObject *parent = nullptr);
    ~BalloonController() override;

    // Opens a new balloon for the card beside the anchor (the selection's bounds in
    // desktop coordinates), or beside the pointer without one.
    void show(const QUuid &cardID, const std::optional<QUuid> &fromTurn, const std::optional<QRectF> &anchor);
    // Closes the balloon beside the selection, remembering it.
    void closeCurrent();
    void clickedElsewhere();
    // The show-or-hide key.
    void toggle();
    void scroll(Nudge nudge);
    // Brings the current balloon back when it is faded (the click-elsewhere setting changed).
    void unfadeCurrent();
    void openAsWindow(const QUuid &cardID);
    // The cards were deleted.
    void forget(const QList<QUuid> &cardIDs);
    void closeAll();

    BalloonPanel *current() const { return m_current.get(); }
    BalloonPanel *kept(const QUuid &cardID) const;
    int keptCount() const { return int(m_kept.size()); }
    std::optional<Closed> last() const { return m_last; }
    bool isWatching() const { return m_watch->isActive(); }

    // The steps below are reached through the panels' buttons and the watch.
    void closePanel(BalloonPanel *panel);
    void togglePin(BalloonPanel *panel);
    void toggleExpand(BalloonPanel *panel);
    void measure(BalloonPanel *panel, double chrome, double content);
    void fade(BalloonPanel *panel);
    void unfade(BalloonPanel *panel, bool peek);
    // A compositing manager started or stopped: a faded balloon takes the look a
    // fade would give it now.
    void followTranslucency();
    void reopenLast();
    void tick();

private:
    using PanelPtr = std::shared_ptr<BalloonPanel>;

    PanelPtr makePanel(const QUuid &cardID);
    PanelPtr find(BalloonPanel *panel) const;
    void rememberClosed(const BalloonPanel &panel);
    void keep(const PanelPtr &panel);
    // Whether a fade shows as the bar: by the setting, or because opacity would not show.
    bool fadesAsBar() const;
    void startWatch();
    void stopWatch();
    // Hides a panel and lets it go once the current call has returned (its own
    // buttons and key handlers may be what is closing it).
    void dismiss(PanelPtr panel);
    double elapsedSince(qint64 ms) const;

    BalloonEnvironment &m_env;
    SurfaceFactory m_makeSurface;
    TimerSource &m_timers;
    const Clock &m_clock;

    PanelPtr m_current;
    std::vector<std::pair<QUuid, PanelPtr>> m_kept;
    std::optional<Closed> m_last;

    std::unique_ptr<Timer> m_watch;
    std::optional<qint64> m_fadedAt;
    std::optional<qint64> m_hoverSince;
    std::optional<qint64> m_leftAt;

    std::vector<PanelPtr> m_retired;
    std::unique_ptr<Timer> m_reaper;
};
