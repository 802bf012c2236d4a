#pragma once

#include <optional>
#include <vector>

#include "foundation/QMPathSegment.h"
#include "platform/BezierPath.h"

namespace qm {

// Boolean operations on bezier paths that keep the operands' curves: the operands are cut
// where anything happens, combined as polygons by the clipper, and each run of polygon edges
// is replaced again by the operand section it came from.
enum QMBooleanOperation {
    QMBooleanOperationUnion = 0,
    QMBooleanOperationIntersection = 1,
    QMBooleanOperationDifference = 2, // path minus other
};

// A new path, or none (nothing left, or an unknown operation). Neither operand changes. Each
// operand is combined under its own winding rule; the result uses the non-zero rule.
std::optional<BezierPath> bezierPathByApplyingOperation(const BezierPath &path, int operation,
                                                        const BezierPath &other);
// True when resultingPath already holds the answer (which may be none).
bool isTrivialCaseOfBooleanOperation(const BezierPath &path, int operation, const BezierPath &other,
                                     std::optional<BezierPath> *resultingPath);

// The path's sections, each cut where a point of interest lies on it.
std::vector<QMPathSegment> segmentsForPointsOfInterest(const BezierPath &path, const std::vector<Point> &points);
std::vector<QMPathSegment> segmentsForPointsOfInterestInSegment(const std::vector<Point> &points,
                                                                const QMPathSegment &segment);
BezierPath bezierPathFromSegments(const std::vector<QMPathSegment> &segments);
// The clipper's polygon of the path (flatness 0.01) as a path of lines; none when it has none.
std::optional<BezierPath> bezierPathByGPCFlatteningPath(const BezierPath &path);
// Per subpath of a polygonal path, its points once around starting at its first point of interest.
std::vector<std::vector<Point>> cycledPathArraysForPointsOfInterest(const BezierPath &path,
                                                                    const std::vector<Point> &points);
BezierPath bezierPathByUnflatteningPathUsingPointsOfInterest(const BezierPath &path, const std::vector<Point> &points,
                                                             const std::vector<QMPathSegment> &segments);
QMPathSegment bestSegmentForPoints(const std::vector<Point> &points, Point startPoint, Point endPoint,
                                   const std::vector<QMPathSegment> &fromSegments,
                                   const std::vector<Point> &pointsOfInterest);
// Lower is better: the distances of the points from the segment, 100 for each that misses it.
double segmentFitness(const QMPathSegment &segment, const std::vector<Point> &forPoints);
bool isPoint(Point point, const std::vector<Point> &inPointsOfInterest);
Point nearestToPoint(Point point, const std::vector<Point> &fromPointsOfInterest);
double distanceOfPoint(Point point, const std::vector<Point> &toNearestFromPointsOfInterest);
std::vector<Point> arrayOfPointsByRemovingDuplicatesFromArray(const std::vector<Point> &points);
std::vector<QMPathSegment> segmentsForUnificationWithBezierPath(const BezierPath &path, const BezierPath &other);
void dumpSegments(const std::vector<QMPathSegment> &segments);

} // namespace qm
