#pragma once

#include <QString>

#include "platform/Point.h"

namespace qm {
class BezierPath;
}
class QMCodeSVG;
class QMPolygon;

// Polygon elements of the SVG writers (polygons and stars).
class QMCodeSVGPolygon {
public:
    // "<polygon …/>"; empty for a graphic without points.
    static QString declarationOfPolygon(const QMPolygon &graphic, int type, const QMCodeSVG &code);
    // The quoted points of the first contour's moves and lines, moved to document coordinates by
    // offset; empty when there are none.
    static QString pointsFromBezier(const qm::BezierPath &path, qm::Point offset, const QMCodeSVG &code);
};
