#pragma once

#include "platform/Point.h"

namespace qm {

// A point compared with the model's tolerance; serves duplicate removal of crossing points.
class QMPoint {
public:
    explicit QMPoint(Point value) : m_value(value) {}

    Point value() const { return m_value; }
    // Both coordinates differ by less than 0.001.
    bool isEqual(const QMPoint &other) const { return m_value.isClose(other.m_value, kGeometryTolerance); }

private:
    Point m_value;
};

} // namespace qm
