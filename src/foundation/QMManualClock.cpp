/*
 * Keeps ticks in a map by id; a timer handle erases its entry when destroyed, and advancing the
 * clock walks a snapshot of the ids. Handles refer to the clock weakly, so they may outlive it.
 */
#include "foundation/QMManualClock.h"

#include <vector>

class QMManualClockTimer final : public QMClockTimer {
public:
    QMManualClockTimer(std::weak_ptr<QMManualClock> clock, int id) : m_clock(std::move(clock)), m_id(id) {}
    ~QMManualClockTimer() override
    {
        if (auto clock = m_clock.lock())
            clock->m_timers.erase(m_id);
    }

private:
    std::weak_ptr<QMManualClock> m_clock;
    int m_id;
};

std::unique_ptr<QMClockTimer> QMManualClock::scheduleRepeatingTimer(double interval, std::function<void()> tick)
{
    m_lastInterval = interval;
    const int id = m_nextId++;
    m_timers.emplace(id, std::move(tick));
    return std::make_unique<QMManualClockTimer>(weak_from_this(), id);
}

void QMManualClock::advanceTo(double now)
{
    m_now = now;
    std::vector<int> ids;
    for (const auto &entry : m_timers)
        ids.push_back(entry.first);
    // A tick may stop any timer, its own included.
    for (int id : ids) {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            continue;
        // Copied because the tick may erase its own map entry, which would destroy the function
        // while it runs.
        auto tick = it->second;
        tick();
    }
}
