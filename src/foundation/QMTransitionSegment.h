#pragma once

#include "platform/Point.h"

// The curve of one value in (time, value) space: a cubic Bézier curve from start through
// the two control points to end.
struct QMTransitionSegment {
    qm::Point start;
    qm::Point end;
    qm::Point control1;
    qm::Point control2;

    // The value at a time: the curve parameter of that time by five Newton steps.
    double valueAtTime(double time) const;
};
