/*
 * Moves a set of named values along one cubic segment per name, evaluated at each timer tick and
 * handed to the delegate. Re-targeting first ticks to the present, then builds new segments from
 * the current values and the velocity between the last two ticks. A delegate may re-target, stop
 * or destroy the transition from its callback, so members are touched afterwards only once the
 * transition is known to be alive.
 */
#include "foundation/QMTransition.h"

#include <algorithm>
#include <cmath>

#include "foundation/CollectionAdditions.h"

namespace {

// A 2 s transition therefore ends on the first tick later than about 1.998 s.
constexpr double kPhaseTolerance = 0.001;

} // namespace

QMTransition::QMTransition(double duration, const Values &startValues, const Values &endValues, double refreshRate,
                           QMTransitionDelegate *delegate, std::shared_ptr<QMClock> clock)
    : m_duration(duration), m_refreshRate(refreshRate),
      m_clock(clock ? std::move(clock) : QMClock::systemClock())
{
    m_startTime = m_previousTime = m_clock->now();
    m_previousTimeDelta = refreshRate;
    m_previousValues = m_currentValues = startValues;
    setEndValues(endValues); // no timer yet: no tick, every velocity 0
    m_delegate = delegate;
    m_timer = m_clock->scheduleRepeatingTimer(refreshRate, [this] { tick(); });
}

QMTransition::~QMTransition() = default;

std::shared_ptr<QMTransition> QMTransition::transitionWithDuration(double duration, const Values &startValues,
                                                                   const Values &endValues, double refreshRate,
                                                                   QMTransitionDelegate *delegate,
                                                                   std::shared_ptr<QMClock> clock)
{
    return std::make_shared<QMTransition>(duration, startValues, endValues, refreshRate, delegate, std::move(clock));
}

double QMTransition::phaseForStartTime(double startTime, double duration, double nowTime)
{
    // Written as a negation so that a NaN duration also gives 1.
    if (!(duration > 0))
        return 1;
    const double phase = (nowTime - startTime) / duration;
    // Clamping would let NaN through, and the transition would then never reach its end.
    if (std::isnan(phase))
        return 1;
    return std::clamp(phase, 0.0, 1.0);
}

void QMTransition::setEndValues(const Values &values)
{
    const double now = m_clock->now();
    // Bring current values and velocity up to date first; a delegate re-targeting from
    // inside a tick already has them.
    if (m_timer && !m_ticking && std::fabs(phaseForStartTime(m_startTime, m_duration, now) - 1) >= kPhaseTolerance) {
        // This tick calls the delegate, which may destroy the transition. Within the tolerance of
        // the end no tick is made, because it would finish the transition instead of re-targeting
        // it.
        std::weak_ptr<bool> alive = m_alive;
        tickWithTimeInterval(now);
        if (alive.expired())
            return;
    }
    m_endValues = values;
    m_startTime = now;
    QMap<QString, QMTransitionSegment> segments;
    for (auto it = m_currentValues.cbegin(); it != m_currentValues.cend(); ++it) {
        const double current = it.value();
        const double previous = m_previousValues.value(it.key(), 0);
        // Only names with a current value get a segment; one without an end value heads for 0.
        const double end = m_endValues.value(it.key(), 0);
        // Two re-targetings at one instant leave no time step to take a velocity from.
        double velocity = 0;
        if (m_previousTimeDelta > 0 && std::isfinite(m_previousTimeDelta))
            velocity = (current - previous) / m_previousTimeDelta;
        QMTransitionSegment segment;
        segment.start = {now, current};
        segment.end = {now + m_duration, end};
        // The first control point lies on the tangent of the current velocity. From 10 at velocity
        // 5 over 2 s it is 0.4 s later at 12. The second already has the end value, which makes
        // the arrival flat.
        segment.control1 = {now + 0.2 * m_duration, current + 0.2 * m_duration * velocity};
        segment.control2 = {now + 0.8 * m_duration, end};
        segments.insert(it.key(), segment);
    }
    m_segments = std::move(segments);
}

void QMTransition::updateStartValues(const Values &startValues, const Values &endValues)
{
    // Merging into both maps leaves a new name no difference between them, so it starts with
    // velocity 0.
    m_previousValues = qm::dictionaryByAddingEntriesFromDictionary(m_previousValues, startValues);
    m_currentValues = qm::dictionaryByAddingEntriesFromDictionary(m_currentValues, startValues);
    setEndValues(qm::dictionaryByAddingEntriesFromDictionary(m_endValues, endValues));
}

void QMTransition::tickWithTimeInterval(double now)
{
    if (m_stopped)
        return;
    const double phase = phaseForStartTime(m_startTime, m_duration, now);
    m_previousTimeDelta = now - m_previousTime;
    m_previousTime = now;
    std::weak_ptr<bool> alive = m_alive;
    if (std::fabs(phase - 1) < kPhaseTolerance) {
        // Released before the delegate is called, so isRunning() is already false there.
        m_timer.reset();
        const Values end = m_endValues;
        if (m_delegate)
            m_delegate->transition(this, end);
        if (alive.expired() || m_stopped)
            return;
        if (m_delegate)
            m_delegate->transitionDidFinish(this);
        return;
    }
    Values values;
    for (auto it = m_currentValues.cbegin(); it != m_currentValues.cend(); ++it) {
        const auto segment = m_segments.constFind(it.key());
        // A name just added has no segment until the re-targeting is done and keeps its value.
        values.insert(it.key(), segment == m_segments.cend() ? it.value() : segment->valueAtTime(now));
    }
    m_previousValues = std::move(m_currentValues);
    m_currentValues = values;
    if (m_delegate) {
        // Lets setEndValues() called from the delegate skip a nested tick.
        m_ticking = true;
        m_delegate->transition(this, values);
        if (!alive.expired())
            m_ticking = false;
    }
}

void QMTransition::tick()
{
    tickWithTimeInterval(m_clock->now());
}

void QMTransition::stopTransition()
{
    // The flag also silences direct calls of tickWithTimeInterval(), which releasing the timer
    // alone would not.
    m_stopped = true;
    m_timer.reset();
}
