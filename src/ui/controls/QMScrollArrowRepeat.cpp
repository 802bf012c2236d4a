#include "ui/controls/QMScrollArrowRepeat.h"

#include <utility>

QMScrollArrowRepeat::QMScrollArrowRepeat(std::shared_ptr<QMClock> clock, std::function<void()> action)
    : m_clock(std::move(clock)), m_action(std::move(action))
{
}

void QMScrollArrowRepeat::start()
{
    stop();
    m_sent = 0;
    m_next = m_clock->now();
    m_timer = m_clock->scheduleRepeatingTimer(kPeriod, [this] { tick(); });
    tick();
}

void QMScrollArrowRepeat::stop()
{
    m_timer.reset();
}

void QMScrollArrowRepeat::tick()
{
    const double now = m_clock->now();
    // A wake-up long overdue (a stalled event loop) sends one action, not a burst.
    if (now - m_next > 10 * kPeriod)
        m_next = now;
    while (m_timer && m_next <= now + 1e-9) {
        m_next += kPeriod;
        ++m_sent;
        if (m_action)
            m_action(); // may stop the repeat
    }
}
