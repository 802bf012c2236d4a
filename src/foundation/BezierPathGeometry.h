#pragma once

#include <vector>

#include "foundation/QMClipPolygon.h"
#include "platform/BezierPath.h"

namespace qm {

// The point of each move and line element and the end of each curve.
std::vector<Point> allPathPoints(const BezierPath &path);
// Crossings of the straight segments of other with those of path, other's segments outermost.
// Both paths must be flattened.
std::vector<Point> allIntersectionsWithPath(const BezierPath &path, const BezierPath &other);
// Crossings between non-adjacent straight segments of a flattened path; a closed subpath
// reports its first point, where its closing edge meets its first edge.
std::vector<Point> selfIntersections(const BezierPath &path);
// For the paths bezierPathWithGPCPolygon makes of two polygons, without making them: their
// crossings with each other (allIntersectionsWithPath), then those of the first with itself
// and of the second with itself (selfIntersections).
std::vector<Point> allCrossingsOfPolygons(const QMClipPolygon &polygon, const QMClipPolygon &other);
// Whether the two paths overlap: a point of one inside the other or crossing edges.
bool intersectsWithPath(const BezierPath &path, const BezierPath &other);

// The outline of the path stroked with its width, cap, join and miter limit (no dash).
BezierPath bezierPathOfStroke(const BezierPath &path);
// Appends a line when both controls sit on their ends, else the curve.
void curveOrLineToPoint(BezierPath &path, Point endPoint, Point controlPoint1, Point controlPoint2);
// Moves every point onto the half-point position of its cell, for crisp one-point lines.
void sharpen(BezierPath &path);
// The points of the path farthest back and farthest forward along the direction of angle
// (degrees), each at the middle of the path's extent across that direction.
void getLeftMostPoint(const BezierPath &path, Point *leftMostPoint, Point *rightMostPoint,
                      double forBezierRotatedWithAngle);
BezierPath bezierPathWithCircleAtCenter(Point center, double radius);

// The straight-segment crossing of o0-o1 with i0-i1, end points included; false for parallel segments.
bool segmentsCross(Point o0, Point o1, Point i0, Point i1, Point *crossing);

} // namespace qm
