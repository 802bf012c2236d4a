/*
 * Implements the system clock on the steady clock and on Qt timers, which fire from the creating
 * thread's event loop. The handle the caller owns and the timeout handler share one small state
 * block, so a tick may destroy its own handle while the handler is still running.
 */
#include "foundation/QMClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QTimer>

namespace {

class QtClockTimer final : public QMClockTimer {
public:
    QtClockTimer(double interval, std::function<void()> tick)
        : m_timer(new QTimer), m_state(std::make_shared<State>())
    {
        // Clamped to 1 ms up to 1e9 ms, which fits an int. A 1/60 s interval is 16.67 ms and
        // rounds to 17.
        const double ms = std::isfinite(interval) ? std::clamp(interval * 1000.0, 1.0, 1e9) : 1000.0;
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(int(std::lround(ms)));
        m_state->tick = std::move(tick);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [state = m_state] {
            // The handler holds its own reference to the state, so clearing the flag after the
            // tick stays valid even if the handle has gone.
            state->firing = true;
            const auto tick = state->tick; // the tick may destroy this timer
            tick();
            state->firing = false;
        });
        m_timer->start();
    }

    ~QtClockTimer() override
    {
        // Destroyed from its own tick: the QTimer is still emitting, let Qt delete it later.
        m_timer->stop();
        if (m_state->firing) {
            m_timer->deleteLater();
        } else {
            delete m_timer;
        }
    }

private:
    struct State {
        std::function<void()> tick;
        bool firing = false;
    };
    QTimer *m_timer;
    std::shared_ptr<State> m_state;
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
