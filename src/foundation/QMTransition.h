#pragma once

#include <memory>

#include <QMap>
#include <QString>

#include "foundation/QMClock.h"
#include "foundation/QMTransitionDelegate.h"
#include "foundation/QMTransitionSegment.h"

// Animates named numbers to target values over a fixed duration. Each value follows a
// cubic curve in time that starts with its current velocity and arrives flat, so the
// transition can be re-targeted while it runs without a jump or a kink. A repeating timer
// of the clock drives the ticks; the delegate gets the values of every tick and a last
// call when the transition ends.
class QMTransition {
public:
    using Values = QMap<QString, double>;

    // The delegate is not owned. Without clock the system clock (Qt timers) drives it.
    QMTransition(double duration, const Values &startValues, const Values &endValues, double refreshRate,
                 QMTransitionDelegate *delegate, std::shared_ptr<QMClock> clock = nullptr);
    ~QMTransition();
    QMTransition(const QMTransition &) = delete;
    QMTransition &operator=(const QMTransition &) = delete;

    static std::shared_ptr<QMTransition> transitionWithDuration(double duration, const Values &startValues,
                                                                const Values &endValues, double refreshRate,
                                                                QMTransitionDelegate *delegate,
                                                                std::shared_ptr<QMClock> clock = nullptr);
    // (now − start) / duration within 0…1; 1 for a duration that is not positive.
    static double phaseForStartTime(double startTime, double duration, double nowTime);

    // Re-targets at the clock's current time.
    void setEndValues(const Values &values);
    // Adds names to a running transition: start merged into the previous and current
    // values, end into the end values (the given entries win), then re-targets.
    void updateStartValues(const Values &startValues, const Values &endValues);
    void tickWithTimeInterval(double now);
    void tick();
    // No further ticks and no delegate calls.
    void stopTransition();

    bool isRunning() const { return bool(m_timer); }
    const Values &endValues() const { return m_endValues; }
    double duration() const { return m_duration; }
    double refreshRate() const { return m_refreshRate; }
    double startTime() const { return m_startTime; }
    double previousTime() const { return m_previousTime; }
    double previousTimeDelta() const { return m_previousTimeDelta; }
    const Values &previousValues() const { return m_previousValues; }
    const Values &currentValues() const { return m_currentValues; }
    const QMap<QString, QMTransitionSegment> &segments() const { return m_segments; }
    QMTransitionDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMTransitionDelegate *delegate) { m_delegate = delegate; }

private:
    Values m_endValues;
    std::unique_ptr<QMClockTimer> m_timer;
    double m_duration;
    double m_refreshRate;
    double m_startTime;
    double m_previousTime;
    double m_previousTimeDelta;
    Values m_previousValues;
    Values m_currentValues;
    QMap<QString, QMTransitionSegment> m_segments;
    QMTransitionDelegate *m_delegate = nullptr;
    std::shared_ptr<QMClock> m_clock;
    bool m_stopped = false;
    bool m_ticking = false;
    // Expires when the transition is destroyed, which a delegate may do in a callback.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
