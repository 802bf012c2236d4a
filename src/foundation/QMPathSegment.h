#pragma once

#include "platform/Point.h"

namespace qm {

// One section of a path drawn as a cubic; a straight section has its start as first control
// and its end as second control.
struct QMPathSegment {
    Point start;
    Point end;
    Point control1;
    Point control2;

    static QMPathSegment line(Point start, Point end) { return {start, end, start, end}; }

    QMPathSegment reversed() const { return {end, start, control2, control1}; }
    Point pointAt(double t) const;
    // The parts before and after t (de Casteljau).
    void split(double t, QMPathSegment *first, QMPathSegment *second) const;

    friend bool operator==(const QMPathSegment &, const QMPathSegment &) = default;
};

} // namespace qm
