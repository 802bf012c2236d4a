#pragma once

#include <map>

#include "foundation/QMClock.h"

// A clock that moves only when told: advanceTo() sets the time and fires each running
// timer once. For tests of anything that runs on a QMClock; make it with std::make_shared.
class QMManualClock final : public QMClock, public std::enable_shared_from_this<QMManualClock> {
public:
    explicit QMManualClock(double start = 0) : m_now(start) {}

    double now() const override { return m_now; }
    std::unique_ptr<QMClockTimer> scheduleRepeatingTimer(double interval, std::function<void()> tick) override;

    void setNow(double now) { m_now = now; }
    // Sets the time, then fires every timer running at that moment once.
    void advanceTo(double now);
    int runningTimers() const { return int(m_timers.size()); }
    // The interval the last timer was scheduled with.
    double lastInterval() const { return m_lastInterval; }

private:
    friend class QMManualClockTimer;
    double m_now;
    int m_nextId = 1;
    double m_lastInterval = 0;
    std::map<int, std::function<void()>> m_timers;
};
