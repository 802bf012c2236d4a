#pragma once

#include <climits>
#include <optional>

#include <QString>

#include "platform/BezierPath.h"

// The coordinate list of polyline and polygon elements ("points") as an open path through
// the points: numbers separated by white space and/or commas, taken in pairs; a trailing
// single number is ignored.
class SVGPointParser {
public:
    // None for a null string, a list without a complete point, or a number that is not finite.
    // At most maxPoints points are read; *truncated tells whether more followed.
    static std::optional<qm::BezierPath> parseString(const QString &string, qint64 maxPoints = INT_MAX,
                                                     bool *truncated = nullptr);
    // A move to the point when the path is still empty, otherwise a line to it.
    static void addPoint(qm::Point point, qm::BezierPath &path);
};
