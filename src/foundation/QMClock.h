#pragma once

#include <functional>
#include <memory>

// The time source of progress, stopwatch and transitions: seconds on a monotonic clock
// and repeating timers. Production uses the steady clock and Qt timers on the current
// thread's event loop; tests substitute a clock they advance by hand (QMManualClock).
class QMClockTimer {
public:
    virtual ~QMClockTimer() = default; // destroying the timer stops it
};

class QMClock {
public:
    virtual ~QMClock() = default;
    virtual double now() const = 0;
    virtual std::unique_ptr<QMClockTimer> scheduleRepeatingTimer(double interval, std::function<void()> tick) = 0;

    static std::shared_ptr<QMClock> systemClock();
};
