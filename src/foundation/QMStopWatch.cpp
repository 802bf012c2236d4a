/*
 * Keeps start times and finished durations by name in one process-wide state. Beginning stores the
 * clock's time, and ending moves the difference to that name's list, so a name can be measured
 * repeatedly but not nested.
 */
#include "foundation/QMStopWatch.h"

#include <QtGlobal>


namespace {

struct State {
    std::shared_ptr<QMClock> clock = QMClock::systemClock();
    QMap<QString, double> running;
    QMap<QString, std::vector<double>> finished;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void QMStopWatch::beginMeasuring(const QString &name)
{
    State &s = state();
    if (s.running.contains(name))
        qFatal("Already measuring this!");
    s.running.insert(name, s.clock->now());
}

void QMStopWatch::endMeasuring(const QString &name)
{
    State &s = state();
    if (!s.running.contains(name))
        qFatal("Not measuring event with this name!");
    // Taking the start time also removes it, which lets the name begin again.
    s.finished[name].push_back(s.clock->now() - s.running.take(name));
}

void QMStopWatch::logMeasurements()
{
    const State &s = state();
    for (auto it = s.finished.cbegin(); it != s.finished.cend(); ++it) {
        // Keeps the average from dividing by zero.
        if (it->empty())
            continue;
        double sum = 0;
        for (double d : *it)
            sum += d;
        qInfo("--------------------\n%s:\n", qUtf8Printable(it.key()));
        qInfo("SUM: %s", qUtf8Printable(QString::asprintf("%g", sum)));
        qInfo("AVERAGE: %s", qUtf8Printable(QString::asprintf("%g", sum / double(it->size()))));
    }
}

void QMStopWatch::clearMeasurements()
{
    state().finished.clear();
}

QMap<QString, std::vector<double>> QMStopWatch::measurements()
{
    return state().finished;
}

void QMStopWatch::setClock(std::shared_ptr<QMClock> clock)
{
    // Start times already stored came from the previous clock, so switch clocks only while nothing
    // is being measured.
    state().clock = clock ? std::move(clock) : QMClock::systemClock();
}
