#include "platform/TimerSource.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

class QtTimer final : public Timer
{
public:
    explicit QtTimer(std::function<void()> fire)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
    }

    void start(qint64 intervalMs, bool repeating) override
    {
        m_timer.setSingleShot(!repeating);
        m_timer.start(int(std::clamp<qint64>(intervalMs, 0, std::numeric_limits<int>::max())));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemTimerSource final : public TimerSource
{
public:
    std::unique_ptr<Timer> makeTimer(std::function<void()> fire) override
    {
        return std::make_unique<QtTimer>(std::move(fire));
    }
};

} // namespace

TimerSource &TimerSource::system()
{
    static SystemTimerSource source;
    return source;
}
