// Hit testing of segments and points, point insertion by splitting a segment, and the
// preparation of a path for boolean operations.
#include <cmath>
#include <set>

#include "foundation/BezierCurveNearestPoint.h"
#include "graphics/QMPath.h"
#include "platform/Logger.h"

using qm::BezierPath;
using qm::Point;

namespace {

Point lerp(Point u, Point v, double t)
{
    return u + (v - u) * t;
}

// One cut of a cubic segment. The part before the cut has the control points p0, q0, r0, s and the
// part after it s, r1, q2, p3; q1 only serves to reach r0 and r1.
struct Split {
    Point q0, q1, q2, r0, r1, s;
};

// Three rounds of interpolation, each on the results of the round before, end in the curve point
// s. For (0,0), (0,4), (4,4), (4,0) at t = 0.5 the q points are (0,2), (2,4), (4,2), the r points
// (1,3), (3,3), and s is (2,3).
Split deCasteljau(Point p0, Point p1, Point p2, Point p3, double t)
{
    Split r;
    r.q0 = lerp(p0, p1, t);
    r.q1 = lerp(p1, p2, t);
    r.q2 = lerp(p2, p3, t);
    r.r0 = lerp(r.q0, r.q1, t);
    r.r1 = lerp(r.q1, r.q2, t);
    r.s = lerp(r.r0, r.r1, t);
    return r;
}

} // namespace

// Finds the first segment, in contour and point order, that curveHit accepts; a later one may lie
// closer. The result is the index of the segment's end point, which is also where a point
// splitting it is inserted. On a miss the result and contourIndex are -1 and parameter keeps its
// old value. Both out pointers may be null.
std::int64_t QMPath::segmentSearch(Point point, double tolerance, double margin, double *parameter,
                                   std::int64_t *contourIndex) const
{
    auto miss = [&] {
        if (contourIndex)
            *contourIndex = -1;
        return std::int64_t(-1);
    };
    // Inserting right next to an existing point is refused.
    for (const Contour &contour : m_contours)
        for (const PathPointPtr &p : contour)
            if (p->position().distanceTo(point) < margin)
                return miss();
    for (size_t c = 0; c < m_contours.size(); ++c) {
        const Contour &contour = m_contours[c];
        // An empty contour gives a length of 0 or 1, so the loop from 1 never reaches the
        // remainder by n. A closed contour with one point gives 2 and is searched as a segment
        // from that point to itself.
        const size_t n = contour.size();
        // A closed contour is searched with its first point again at the end.
        const size_t length = m_contoursClosedStatus[c] ? n + 1 : n;
        for (size_t j = 1; j < length; ++j) {
            const QMPathPoint &a = *contour[j - 1];
            const QMPathPoint &b = *contour[j % n];
            double t = 0;
            if (qm::curveHit(point, a.position(), b.position(), a.absoluteExitingControlPoint(),
                             b.absoluteEnteringControlPoint(), &t, tolerance, false)) {
                if (parameter)
                    *parameter = t;
                if (contourIndex)
                    *contourIndex = std::int64_t(c);
                // The remainder turns the closing segment into index 0: in a closed contour of 4
                // points, j = 4 tests point 3 to point 0 and returns 0.
                return std::int64_t(j % n);
            }
        }
    }
    return miss();
}

std::int64_t QMPath::insertionIndexForNewPathPointAtPoint(Point point, double tolerance, double margin,
                                                          double *parameter, std::int64_t *contourIndex) const
{
    return segmentSearch(point, tolerance, margin, parameter, contourIndex);
}

bool QMPath::canInsertNewPathPointAtPoint(Point point, double tolerance, double margin) const
{
    return segmentSearch(point, tolerance, margin, nullptr, nullptr) != -1;
}

void QMPath::insertNewPathPointAtPoint(Point point, double tolerance, double margin)
{
    double t = 0;
    std::int64_t c = -1;
    const std::int64_t index = segmentSearch(point, tolerance, margin, &t, &c);
    if (index == -1)
        return;
    insertNewPathPointAtIndex(index, c, t);
    selectPathPointAtIndex(index, c, QMControlPointTypeCentral);
}

// Runs the same search and split as insertNewPathPointAtPoint but leaves the path alone. On false,
// insertionPoint keeps its old value.
bool QMPath::getPotentialInsertionPoint(Point *insertionPoint, Point point, double tolerance, double margin) const
{
    double t = 0;
    std::int64_t c = -1;
    const std::int64_t index = segmentSearch(point, tolerance, margin, &t, &c);
    if (index == -1)
        return false;
    if (insertionPoint)
        *insertionPoint = potentialPositionOfPointInsertedAtIndex(index, c, t);
    return true;
}

void QMPath::insertNewPathPointAtIndex(std::int64_t index, std::int64_t contourIndex, double parameter)
{
    if (!checkContour(contourIndex) || !QM_ASSERT_PARAM(!m_contours[size_t(contourIndex)].empty()) ||
        !QM_ASSERT_PARAM(std::isfinite(parameter)))
        return;
    const std::int64_t i = cyclicPathPointIndex(index, contourIndex);
    if (!QM_ASSERT_PARAM(isValidPoint(i, contourIndex)))
        return;
    const std::int64_t previous = previousPathPointIndex(i, contourIndex);
    const PathPointPtr a = pathPointAtIndex(previous, contourIndex);
    const PathPointPtr b = pathPointAtIndex(i, contourIndex);
    const Point p0 = a->position(), p1 = a->absoluteExitingControlPoint();
    const Point p2 = b->absoluteEnteringControlPoint(), p3 = b->position();
    const Split split = deCasteljau(p0, p1, p2, p3, parameter);
    const std::int64_t identifier = nextAvailablePathPointIdentifier();
    // A straight segment stays free of handles; the general case would give the new point handles
    // along the line, since r0 and r1 differ from s. The parameter is the cubic's, not a share of
    // the length: at 0.25 on a 100 unit line the point lands at 15.625.
    if (QMPathPoint::isZeroHandle(a->exitingControlPoint()) && QMPathPoint::isZeroHandle(b->enteringControlPoint())) {
        insertPathPoint(QMPathPoint::pathPointWithId(identifier, split.s, Point(), Point()), i, contourIndex);
        return;
    }
    // Here a and b are the same old point, and each changed copy starts from it. With two separate
    // replacements the second would undo the first one's handle, so both handles go into one copy.
    if (previous == i) {
        // A one-point contour: the segment runs from the point back to itself.
        setPathPoint(b->pathPointByChangingPositionEnteringControlPointExitingControlPoint(
                         b->position(), split.q2 - p3, split.q0 - p0),
                     i, contourIndex);
    } else {
        // Handles are stored as offsets, so the split's absolute points are taken relative to
        // their anchors. Both neighbours are replaced before the insertion, which shifts the
        // indexes from i on.
        setPathPoint(a->pathPointByChangingExitingControlPoint(split.q0 - p0), previous, contourIndex);
        setPathPoint(b->pathPointByChangingEnteringControlPoint(split.q2 - p3), i, contourIndex);
    }
    insertPathPoint(QMPathPoint::pathPointWithId(identifier, split.s, split.r0 - split.s, split.r1 - split.s), i,
                    contourIndex);
}

// Keeps only the curve point of the split that insertNewPathPointAtIndex makes. An unusable
// contour gives (0,0), which cannot be told from a real position.
Point QMPath::potentialPositionOfPointInsertedAtIndex(std::int64_t index, std::int64_t contourIndex,
                                                      double parameter) const
{
    if (!checkContour(contourIndex) || !QM_ASSERT_PARAM(!m_contours[size_t(contourIndex)].empty()))
        return Point();
    const std::int64_t i = cyclicPathPointIndex(index, contourIndex);
    const PathPointPtr a = pathPointAtIndex(previousPathPointIndex(i, contourIndex), contourIndex);
    const PathPointPtr b = pathPointAtIndex(i, contourIndex);
    return deCasteljau(a->position(), a->absoluteExitingControlPoint(), b->absoluteEnteringControlPoint(),
                       b->position(), parameter)
        .s;
}

std::optional<BezierPath> QMPath::bezierPathFromSegmentAtPoint(Point point, double tolerance, double margin) const
{
    std::int64_t c = -1;
    const std::int64_t index = segmentSearch(point, tolerance, margin, nullptr, &c);
    if (index == -1)
        return std::nullopt;
    const PathPointPtr a = pathPointAtIndex(previousPathPointIndex(index, c), c);
    const PathPointPtr b = pathPointAtIndex(index, c);
    BezierPath segment;
    segment.moveTo(a->position());
    segment.curveTo(b->position(), a->absoluteExitingControlPoint(), b->absoluteEnteringControlPoint());
    return segment;
}

// The returned index can be ignored because a miss already writes -1 to c.
std::int64_t QMPath::contourIndexOfSegmentAtPoint(Point point, double tolerance, double margin) const
{
    std::int64_t c = -1;
    segmentSearch(point, tolerance, margin, nullptr, &c);
    return c;
}

bool QMPath::canReverseContourAtPoint(Point point, double tolerance, double margin) const
{
    return contourIndexOfSegmentAtPoint(point, tolerance, margin) != -1;
}

// Nearest anchor over all contours, with no limit on the distance. The strict comparison keeps the
// earlier point on a tie. A path without points yields 0 and 0, so callers must know that a point
// exists.
void QMPath::getIndex(std::int64_t *index, std::int64_t *contourIndex, Point point) const
{
    std::int64_t bestIndex = 0, bestContour = 0;
    double best = INFINITY;
    for (size_t c = 0; c < m_contours.size(); ++c)
        for (size_t i = 0; i < m_contours[c].size(); ++i) {
            const double d = m_contours[c][i]->position().distanceTo(point);
            if (d < best) {
                best = d;
                bestIndex = std::int64_t(i);
                bestContour = std::int64_t(c);
            }
        }
    if (index)
        *index = bestIndex;
    if (contourIndex)
        *contourIndex = bestContour;
}

// A closed contour counts as having area whatever its shape. An open one does unless its anchors
// and handles all lie on one line within the tolerance.
bool QMPath::contourHasArea(std::int64_t contourIndex) const
{
    if (!checkContour(contourIndex))
        return false;
    if (m_contoursClosedStatus[size_t(contourIndex)])
        return true;
    std::vector<Point> points;
    std::set<std::pair<double, double>> distinct;
    auto gather = [&](Point p) {
        if (distinct.insert({p.x, p.y}).second)
            points.push_back(p);
    };
    for (const PathPointPtr &p : m_contours[size_t(contourIndex)]) {
        gather(p->position());
        gather(p->absoluteEnteringControlPoint());
        gather(p->absoluteExitingControlPoint());
    }
    if (points.size() <= 2)
        return false;
    // The line runs through the first point and the one farthest from it, so points that
    // differ only by rounding never decide its direction.
    const Point s0 = points.front();
    Point s1 = points[1];
    for (const Point &p : points)
        if (p.distanceTo(s0) > s1.distanceTo(s0))
            s1 = p;
    // Not the zero vector, since exact duplicates were dropped. For (0,0), (10,0) and (5,3) it is
    // (10,0); the third point projects with u = 0.5 onto (5,0) and lies 3 away from the line.
    const Point d = s1 - s0;
    const double length2 = d.x * d.x + d.y * d.y;
    for (const Point &v : points) {
        const Point w = v - s0;
        const double u = (w.x * d.x + w.y * d.y) / length2;
        const Point foot = s0 + d * u;
        // Written as a negation so that a distance that is not a number also counts as area.
        if (!(v.distanceTo(foot) < qm::kGeometryTolerance))
            return true;
    }
    return false;
}

// Sorts the contours into closed and open ones on copies, so this path stays unchanged. With a
// fill, open contours that have area are closed first and so land in closedContours.
void QMPath::closedContoursForBoolean(BezierPath *closedContours, BezierPath *openContours, bool hasFill) const
{
    auto closed = copy();
    if (hasFill)
        for (std::int64_t c = 0; c < closed->numberOfContours(); ++c)
            if (closed->contourHasArea(c))
                closed->setContour(c, true);
    std::set<std::int64_t> closedIndexes, openIndexes;
    for (std::int64_t c = 0; c < closed->numberOfContours(); ++c)
        (closed->contourIsClosed(c) ? closedIndexes : openIndexes).insert(c);
    // Copied before either deletion: both index sets were gathered on the complete path, and
    // deleting contours renumbers those behind them.
    auto open = closed->copy();
    closed->deleteContoursAtIndexes(openIndexes);
    open->deleteContoursAtIndexes(closedIndexes);
    if (closedContours)
        *closedContours = closed->bezierPath();
    if (openContours)
        *openContours = open->bezierPath();
}
