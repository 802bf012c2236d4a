#include "foundation/QMClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QTimer>

namespace {

class QtClockTimer final : public QMClockTimer {
public:
    QtClockTimer(double interval, std::function<void()> tick)
    {
        const double ms = std::isfinite(interval) ? std::clamp(interval * 1000.0, 1.0, 1e9) : 1000.0;
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(int(std::lround(ms)));
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(tick));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class SystemClock final : public QMClock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    std::unique_ptr<QMClockTimer> scheduleRepeatingTimer(double interval, std::function<void()> tick) override
    {
        return std::make_unique<QtClockTimer>(interval, std::move(tick));
    }
};

} // namespace

std::shared_ptr<QMClock> QMClock::systemClock()
{
    static const std::shared_ptr<QMClock> clock = std::make_shared<SystemClock>();
    return clock;
}
