#pragma once

#include <memory>
#include <vector>

#include <QMap>
#include <QString>

#include "foundation/QMClock.h"

// Named wall-clock measurements, summed and averaged in the log; a diagnostic only.
// Process-wide, main thread only.
class QMStopWatch {
public:
    QMStopWatch() = delete;

    static void beginMeasuring(const QString &name); // stops on a name already running
    static void endMeasuring(const QString &name);   // stops on a name not running
    static void logMeasurements();                   // in order of the names
    static void clearMeasurements();                 // running measurements stay

    static QMap<QString, std::vector<double>> measurements();
    static void setClock(std::shared_ptr<QMClock> clock); // null: the system clock
};
