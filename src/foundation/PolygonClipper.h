#pragma once

#include <optional>

#include "foundation/QMClipPolygon.h"
#include "platform/BezierPath.h"

namespace qm {

// Bezier paths through the polygon clipper: a path is flattened into a polygon, two polygons
// are combined, the result becomes a path of lines again (even-odd rule). Every operation
// returns a new path; none changes its operands.

// The polygon of the flattened path, carrying the path's winding rule; empty when the path
// cannot be made into one (a curve left after flattening, a line before any move, more
// than two million vertices).
std::optional<QMClipPolygon> gpcPolygonWithFlatness(const BezierPath &path, double flatness);
inline constexpr double kGPCFlatness = 0.01;
std::optional<QMClipPolygon> gpcPolygon(const BezierPath &path); // at kGPCFlatness
BezierPath bezierPathWithGPCPolygon(const QMClipPolygon &polygon);

void getPathMoveToCount(const BezierPath &path, int *moveToCount, int *lineToCount, int *curveToCount,
                        int *closePathCount);
// Elements from index up to, not including, the next move; at least 1.
int subpathElementCount(const BezierPath &path, int index);

// The receiver's polygon (subject) clipped with the other's (clip); empty when either polygon
// cannot be made or the clipper refuses the coordinates.
std::optional<BezierPath> pathFromPath(const BezierPath &path, const BezierPath &other,
                                       QMClipperOperation operation);
std::optional<BezierPath> pathFromUnionWithPath(const BezierPath &path, const BezierPath &other);
std::optional<BezierPath> pathFromIntersectionWithPath(const BezierPath &path, const BezierPath &other);
std::optional<BezierPath> pathFromDifferenceWithPath(const BezierPath &path, const BezierPath &other);
std::optional<BezierPath> pathFromExclusiveOrWithPath(const BezierPath &path, const BezierPath &other);
// The bounds meet and the clipped intersection is not empty.
bool intersectsPath(const BezierPath &path, const BezierPath &other);

// The operations above for paths that are polygons already: each answers, as a polygon, what
// the operation answers for the paths bezierPathWithGPCPolygon makes of the operands (each
// with its polygon's winding rule), without making and flattening those paths.
std::optional<QMClipPolygon> polygonFromUnionWithPolygon(const QMClipPolygon &polygon, const QMClipPolygon &other);
std::optional<QMClipPolygon> polygonFromIntersectionWithPolygon(const QMClipPolygon &polygon,
                                                                const QMClipPolygon &other);
std::optional<QMClipPolygon> polygonFromDifferenceWithPolygon(const QMClipPolygon &polygon,
                                                              const QMClipPolygon &other);

} // namespace qm
