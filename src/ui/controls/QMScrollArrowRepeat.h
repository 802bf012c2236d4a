#pragma once

#include <functional>
#include <memory>

#include "foundation/QMClock.h"

// The repeat of a held scroll arrow: the action at once, then once per period (1/30 s) of the
// clock for as long as the press lasts. The clock's timer only wakes it; actions follow the
// clock's time, so a late wake-up catches up and an early one waits.
class QMScrollArrowRepeat {
public:
    static constexpr double kPeriod = 1.0 / 30;

    QMScrollArrowRepeat(std::shared_ptr<QMClock> clock, std::function<void()> action);
    void start();
    void stop();
    bool isRunning() const { return bool(m_timer); }
    int actionsSent() const { return m_sent; }

private:
    void tick();

    std::shared_ptr<QMClock> m_clock;
    std::function<void()> m_action;
    std::unique_ptr<QMClockTimer> m_timer;
    double m_next = 0;
    int m_sent = 0;
};
