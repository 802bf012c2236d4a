// Moving points and handles, deleting, extending, and the whole-path transforms. Points are
// replaced by changed copies, so identifiers survive.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "graphics/QMPath.h"
#include "platform/Logger.h"
#include "platform/AffineTransform.h"

using qm::Point;

namespace {

bool isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double length(Point p)
{
    return std::hypot(p.x, p.y);
}

// For v = 3.7, width 1 gives 3.5 and width 2 gives 4. Width 1.5 falls through to the last line,
// which snaps to the nearest half: 3.5.
double sharpened(double v, double lineWidth)
{
    const double rounded = std::round(lineWidth);
    // The odd branch rounds v to five decimals before it floors. Floor alone would take 2.999999
    // for 2 and answer 2.5; rounded, it counts as 3 and answers 3.5.
    if (std::fabs(rounded - lineWidth) < qm::kGeometryTolerance) {
        // An odd width is crisp on pixel centres, an even one on pixel edges.
        if (std::fmod(rounded, 2.0) != 0)
            return std::floor(std::floor(v * 100000 + 0.5) / 100000) + 0.5;
        return std::round(v);
    }
    return std::round(2 * v) / 2;
}

} // namespace

// All or nothing: points are mapped in a copy of the contours, and the first one that comes out
// non-finite returns false with m_contours untouched. The map must return a point, never null,
// since its result is read at once.
bool QMPath::mapPointsIfFinite(const std::function<PathPointPtr(const PathPointPtr &)> &map)
{
    // Coordinates that overflow would reach the document as infinities and NaN: refuse.
    std::vector<Contour> mapped = m_contours;
    for (Contour &contour : mapped)
        for (PathPointPtr &p : contour) {
            p = map(p);
            if (!isFinite(p->position()) || !isFinite(p->enteringControlPoint()) || !isFinite(p->exitingControlPoint()))
                return false;
        }
    m_contours = std::move(mapped);
    return true;
}

// Handles are stored relative to their point, so each is transformed at its absolute place and
// made relative again. A shift by (10, 0) takes point (1, 1) with handle (2, 0) to (11, 1); the
// handle's tip goes from (3, 1) to (13, 1), so the handle stays (2, 0).
void QMPath::transformPoints(const qm::AffineTransform &transform)
{
    mapPointsIfFinite([&transform](const PathPointPtr &p) {
        const Point position = transform.apply(p->position());
        return p->pathPointByChangingPositionEnteringControlPointExitingControlPoint(
            position, transform.apply(p->absoluteEnteringControlPoint()) - position,
            transform.apply(p->absoluteExitingControlPoint()) - position);
    });
}

void QMPath::moveByOffset(Point offset)
{
    if (!isFinite(offset))
        return;
    mapPointsIfFinite([offset](const PathPointPtr &p) { return p->pathPointByChangingPosition(p->position() + offset); });
}

// Scales about the origin, each axis on its own. Handles are offsets, so the factors apply to them
// directly: with 2 and 1, point (3, 4) with handle (1, 1) becomes (6, 4) with (2, 1).
void QMPath::scaleX(double x, double y)
{
    // A factor made from a zero span is no scale at all.
    if (!std::isfinite(x))
        x = 1;
    if (!std::isfinite(y))
        y = 1;
    auto scaled = [x, y](Point p) { return Point(p.x * x, p.y * y); };
    mapPointsIfFinite([&scaled](const PathPointPtr &p) {
        return p->pathPointByChangingPositionEnteringControlPointExitingControlPoint(
            scaled(p->position()), scaled(p->enteringControlPoint()), scaled(p->exitingControlPoint()));
    });
}

double QMPath::scaleFactorForSpan(double newSpan, double oldSpan)
{
    // Written as a negated comparison so that a NaN span also answers 1. An ordinary span going
    // from 20 to 50 gives 2.5.
    if (!(std::fabs(oldSpan) >= qm::kGeometryTolerance))
        return 1;
    const double factor = newSpan / oldSpan;
    return std::isfinite(factor) ? factor : 1;
}

void QMPath::rotateAroundPoint(Point center, double angle)
{
    if (!isFinite(center) || !std::isfinite(angle))
        return;
    // Prepending: points move to the origin first, then turn, then move back.
    const qm::AffineTransform t =
        qm::AffineTransform().translated(center.x, center.y).rotatedByDegrees(angle).translated(-center.x, -center.y);
    transformPoints(t);
}

void QMPath::sharpenWithLineWidth(double lineWidth)
{
    mapPointsIfFinite([lineWidth](const PathPointPtr &p) {
        return p->pathPointByChangingPosition(
            Point(sharpened(p->position().x, lineWidth), sharpened(p->position().y, lineWidth)));
    });
}

void QMPath::movePathPointAtIndex(std::int64_t index, std::int32_t type, std::int64_t contourIndex, Point point,
                                  bool alternative)
{
    if (!checkContour(contourIndex) || !checkRawIndex(index, contourIndex) || !isFinite(point))
        return;
    const PathPointPtr p = pathPointAtIndex(index, contourIndex);
    const Point position = p->position();
    const Point entering = p->enteringControlPoint(), exiting = p->exitingControlPoint();
    const bool oneHandleAbsent = QMPathPoint::isZeroHandle(entering) || QMPathPoint::isZeroHandle(exiting);
    // The cross product, not normalised: opposite handles and handles pointing the same way.
    const bool parallel = std::fabs(exiting.y * entering.x - exiting.x * entering.y) < qm::kGeometryTolerance;
    // Dragging one handle turns the other when both exist and lie on one line. The alternative
    // flag reverses that choice: it frees the handles of a smooth point and couples those of a
    // corner.
    const bool mirror = !oneHandleAbsent && (parallel != alternative);
    PathPointPtr moved = p;
    switch (type) {
    case QMControlPointTypeCentral:
        moved = p->pathPointByChangingPosition(point);
        break;
    case QMControlPointTypeExiting: {
        const Point newExiting = point - position;
        Point newEntering = entering;
        if (mirror) {
            // The opposite handle keeps its length ratio to the dragged one, held between a
            // quarter and four. With entering length 10 and exiting length 20 the ratio is 0.5, so
            // an exiting handle dragged to (40, 0) sets the entering one to (-20, 0). Absent
            // handles have already ruled mirroring out, which keeps a zero length out of the
            // divisor.
            const double ratio = std::clamp(length(entering) / length(exiting), 0.25, 4.0);
            newEntering = newExiting * -ratio;
        }
        moved = p->pathPointByChangingPositionEnteringControlPointExitingControlPoint(position, newEntering, newExiting);
        break;
    }
    case QMControlPointTypeEntering: {
        const Point newEntering = point - position;
        Point newExiting = exiting;
        if (mirror) {
            const double ratio = std::clamp(length(exiting) / length(entering), 0.25, 4.0);
            newExiting = newEntering * -ratio;
        }
        moved = p->pathPointByChangingPositionEnteringControlPointExitingControlPoint(position, newEntering, newExiting);
        break;
    }
    default:
        break;
    }
    // Finite inputs can still overflow in the subtraction or the scaling, so the result is checked
    // before it is stored.
    if (!isFinite(moved->position()) || !isFinite(moved->enteringControlPoint()) ||
        !isFinite(moved->exitingControlPoint()))
        return;
    setPathPoint(moved, index, contourIndex);
}

void QMPath::setPathPointAtIndex(std::int64_t index, std::int64_t contourIndex, Point position,
                                 Point enteringControlPoint, Point exitingControlPoint)
{
    if (!checkRawIndex(index, contourIndex) || !isFinite(position) || !isFinite(enteringControlPoint) ||
        !isFinite(exitingControlPoint))
        return;
    const PathPointPtr p = pathPointAtIndex(index, contourIndex);
    setPathPoint(p->pathPointByChangingPositionEnteringControlPointExitingControlPoint(position, enteringControlPoint,
                                                                                      exitingControlPoint),
                 index, contourIndex);
}

void QMPath::deletePathPointAtIndex(std::int64_t index, std::int32_t type, std::int64_t contourIndex)
{
    if (index == -1)
        return;
    if (!checkRawIndex(index, contourIndex))
        return;
    // Deleting the point itself needs at least three in the contour, so that two remain. Deleting
    // a handle only sets it to zero and keeps the point.
    if (type == QMControlPointTypeCentral) {
        if (numberOfPointsInContour(contourIndex) >= 3)
            removePathPointAtIndex(index, contourIndex);
    } else {
        const PathPointPtr p = pathPointAtIndex(index, contourIndex);
        PathPointPtr changed = p;
        if (type == QMControlPointTypeExiting)
            changed = p->pathPointByChangingExitingControlPoint(Point());
        else if (type == QMControlPointTypeEntering)
            changed = p->pathPointByChangingEnteringControlPoint(Point());
        setPathPoint(changed, index, contourIndex);
    }
    selectPathPointAtIndex(index, contourIndex, type);
}

// The first argument becomes the new end and the second the tip of its handle: (10, 10) and (15,
// 10) give handles (5, 0) and (-5, 0). In front of the contour the two swap places, since the path
// runs the other way from there. If both ends count as selected, appending wins. The new end is
// then selected, so the next call continues from it.
void QMPath::extendFromPoint(Point point, Point toPoint)
{
    if (!canBeExtended() || !isFinite(point) || !isFinite(toPoint))
        return;
    const std::int64_t c = selectedContour();
    const Point v = toPoint - point;
    // Subtracted rather than negated: a click's zero handles stay +0, as a path built from
    // points has them, so both archive alike.
    const Point mirrored = Point() - v;
    if (lastPathPointIsSelectedInContour(c)) {
        addPathPoint(QMPathPoint::pathPointWithId(nextAvailablePathPointIdentifier(), point, mirrored, v), c);
        selectPathPointAtIndex(numberOfPointsInContour(c) - 1, c, QMControlPointTypeCentral);
    } else if (firstPathPointIsSelectedInContour(c)) {
        insertPathPoint(QMPathPoint::pathPointWithId(nextAvailablePathPointIdentifier(), point, v, mirrored), 0, c);
        selectPathPointAtIndex(0, c, QMControlPointTypeCentral);
    }
}

void QMPath::moveSelectionByOffset(Point offset, bool alternative)
{
    if (m_selectedPathPoints.empty() || !isFinite(offset))
        return;
    if (m_selectedPathPoints.size() == 1) {
        const QMSelectedPathPoint s = *m_selectedPathPoints.begin();
        if (!isValidPoint(s.index, s.contourIndex))
            return;
        const PathPointPtr p = pathPointAtIndex(s.index, s.contourIndex);
        // A handle moves from its own tip: point (10, 10) with exiting handle (5, 0) and offset
        // (1, 2) starts at (15, 10) and aims at (16, 12), which leaves the handle (6, 2).
        Point start = p->position();
        if (s.type == QMControlPointTypeExiting)
            start = start + p->exitingControlPoint();
        else if (s.type == QMControlPointTypeEntering)
            start = start + p->enteringControlPoint();
        movePathPointAtIndex(s.index, s.type, s.contourIndex, start + offset, alternative);
        return;
    }
    for (const QMSelectedPathPoint &s : m_selectedPathPoints) {
        if (!isValidPoint(s.index, s.contourIndex))
            continue;
        movePathPointAtIndex(s.index, s.type, s.contourIndex, positionOfPathPointAtIndex(s.index, s.contourIndex) + offset,
                             alternative);
    }
}

void QMPath::deleteSelection()
{
    // A lone selected handle is only zeroed, through deletePathPointAtIndex; with several entries
    // the types are ignored and whole points go.
    if (m_selectedPathPoints.size() == 1) {
        const QMSelectedPathPoint s = *m_selectedPathPoints.begin();
        if (isValidPoint(s.index, s.contourIndex))
            deletePathPointAtIndex(s.index, s.type, s.contourIndex);
        return;
    }
    // The sets merge entries for the same point, such as the point and its handle, and sort the
    // indexes for erasing. Only valid indexes get in, so the size difference below cannot wrap.
    std::map<std::int64_t, std::set<std::int64_t>> selectedByContour;
    for (const QMSelectedPathPoint &s : m_selectedPathPoints)
        if (isValidPoint(s.index, s.contourIndex))
            selectedByContour[s.contourIndex].insert(s.index);
    bool handled = false;
    std::set<std::int64_t> marked;
    for (size_t c = 0; c < m_contours.size(); ++c) {
        Contour &contour = m_contours[c];
        const std::set<std::int64_t> &doomed = selectedByContour[std::int64_t(c)];
        // A contour that would be left with exactly one point keeps all of its points: out of
        // four, two or all four can be deleted, but not three.
        if (contour.size() - doomed.size() != 1) {
            // Highest index first, since each erase shifts the points behind it.
            for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
                contour.erase(contour.begin() + *it);
            handled = true;
        }
        if (contour.size() < 2)
            marked.insert(std::int64_t(c));
    }
    if (!handled)
        return;
    // The stored indexes no longer match the contours, so the selection is dropped before the
    // short contours go.
    m_selectedPathPoints.clear();
    deleteContoursAtIndexes(marked);
}
