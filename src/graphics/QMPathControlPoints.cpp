// Operations the bezier's point editing and context menu call with the view's control-point
// handles: queries, the tests behind the menu commands, and the topological edits.
#include "graphics/QMPath.h"
#include "platform/Logger.h"

using qm::BezierPath;
using qm::Point;

namespace {

// A handle is stored as an offset from its point, so a zero offset is how an absent handle is
// recognised in the tests below.
bool isZero(Point handle)
{
    return QMPathPoint::isZeroHandle(handle);
}

} // namespace

// MARK: Queries

Point QMPath::positionOfCentralControlPoint(const QMControlPoint &controlPoint) const
{
    // The control point's type is ignored, so a handle answers the position of the point it
    // belongs to.
    return positionOfPathPointAtIndex(controlPoint.index, controlPoint.contourIndex);
}

Point QMPath::positionOfControlPoint(const QMControlPoint &controlPoint) const
{
    // The result is used without a null test because pathPointAtIndex answers a zero point when
    // there is none.
    const PathPointPtr p = pathPointAtIndex(controlPoint.index, controlPoint.contourIndex);
    switch (controlPoint.type) {
    case QMControlPointTypeEntering:
        return p->absoluteEnteringControlPoint();
    case QMControlPointTypeExiting:
        return p->absoluteExitingControlPoint();
    // Any type other than the two handles reads as the path point itself.
    default:
        return p->position();
    }
}

std::int64_t QMPath::identifierOfControlPoint(const QMControlPoint &controlPoint) const
{
    return identifierOfPointAtIndex(controlPoint.index, controlPoint.contourIndex);
}

void QMPath::getPositionOfEnteringControlPoint(Point *enteringControlPoint, Point *exitingControlPoint,
                                               const QMControlPoint &controlPoint) const
{
    getPosition(nullptr, enteringControlPoint, exitingControlPoint, controlPoint.index, controlPoint.contourIndex);
}

bool QMPath::isSelected(const QMControlPoint &controlPoint) const
{
    // The match includes the type: when only a handle is selected, its path point does not count
    // as selected, and the reverse.
    return m_selectedPathPoints.count(controlPoint.selectedPathPoint()) > 0;
}

// MARK: Tests

bool QMPath::canBeMadeSharp(const QMControlPoint &controlPoint) const
{
    const PathPointPtr p = pathPointAtIndex(controlPoint.index, controlPoint.contourIndex);
    // One present handle is enough here, and one absent handle is enough for canBeMadeRound, so a
    // point with exactly one handle passes both tests.
    return !isZero(p->enteringControlPoint()) || !isZero(p->exitingControlPoint());
}

bool QMPath::canBeMadeRound(const QMControlPoint &controlPoint) const
{
    const PathPointPtr p = pathPointAtIndex(controlPoint.index, controlPoint.contourIndex);
    return isZero(p->enteringControlPoint()) || isZero(p->exitingControlPoint());
}

bool QMPath::canBeRemovedWithOpeningPath(const QMControlPoint &controlPoint) const
{
    const std::int64_t c = controlPoint.contourIndex, i = controlPoint.index;
    // A stale or out-of-range control point answers false here, before the contour is read, so a
    // menu test does not report a programming error.
    if (!isValidPoint(i, c))
        return false;
    const std::int64_t n = numberOfPointsInContour(c);
    // Opening a closed contour at a removed point leaves one contour of n - 1 points, so three are
    // needed for at least one segment to remain.
    if (contourIsClosed(c))
        return n >= 3;
    // Removal splits an open contour into i points before and n - 1 - i after, and both parts need
    // at least two. With n = 5 only i = 2 passes, leaving 2 and 2.
    return n >= 5 && i >= 2 && i <= n - 3;
}

bool QMPath::canBeDuplicatedWithOpeningPath(const QMControlPoint &controlPoint) const
{
    const std::int64_t c = controlPoint.contourIndex, i = controlPoint.index;
    if (!isValidPoint(i, c))
        return false;
    // Duplicating an end of an open contour would split off a contour holding just that one point,
    // so only inner points qualify. Every point of a closed contour does.
    return contourIsClosed(c) || (i != 0 && i != numberOfPointsInContour(c) - 1);
}

bool QMPath::canBeOpenedAtPoint(Point point, double tolerance, double margin) const
{
    std::int64_t c = -1;
    const std::int64_t e = segmentSearch(point, tolerance, margin, nullptr, &c);
    if (e == -1)
        return false;
    // The search answers the index an inserted point would get, so the hit segment runs from point
    // e - 1 to point e. In an open contour that means e from 1 to n - 1.
    return contourIsClosed(c) || (e > 0 && e < numberOfPointsInContour(c));
}

bool QMPath::canConnectContours(const QMControlPoint *controlPoint) const
{
    // An index of -1 also covers a selection of several entries, since selectedPathPoint answers a
    // real entry only when there is exactly one.
    const QMSelectedPathPoint s = selectedPathPoint();
    if (!controlPoint || s.index == -1)
        return false;
    const std::int64_t c = controlPoint->contourIndex;
    if (!isValidPoint(controlPoint->index, c) || !isValidPoint(s.index, s.contourIndex))
        return false;
    // The contours must differ: joining the two ends of one contour is closing it, which
    // canClosePath tests instead.
    if (contourIsClosed(c) || contourIsClosed(s.contourIndex) || c == s.contourIndex)
        return false;
    const bool hoveredIsEnd = controlPoint->index == 0 || controlPoint->index == numberOfPointsInContour(c) - 1;
    const bool selectedIsEnd = s.index == 0 || s.index == numberOfPointsInContour(s.contourIndex) - 1;
    return hoveredIsEnd && selectedIsEnd;
}

bool QMPath::canClosePath(const QMControlPoint *controlPoint) const
{
    const QMSelectedPathPoint s = selectedPathPoint();
    if (!controlPoint || s.index == -1 || !isValidContour(s.contourIndex))
        return false;
    const std::int64_t c = s.contourIndex;
    if (contourIsClosed(c) || controlPoint->contourIndex != c)
        return false;
    const std::int64_t n = numberOfPointsInContour(c);
    // In a contour of one point the same point is both first and last, so the end test below would
    // accept it with no segment to close.
    if (n < 2)
        return false;
    // The control point and the selected point must be opposite ends; it does not matter which of
    // them is the first.
    return (controlPoint->index == 0 && lastPathPointIsSelectedInContour(c)) ||
           (controlPoint->index == n - 1 && firstPathPointIsSelectedInContour(c));
}

// MARK: Edits

void QMPath::moveControlPoint(const QMControlPoint &controlPoint, Point point, bool alternative)
{
    movePathPointAtIndex(controlPoint.index, controlPoint.type, controlPoint.contourIndex, point, alternative);
}

void QMPath::setControlPoint(const QMControlPoint &controlPoint, Point position, Point enteringControlPoint,
                             Point exitingControlPoint)
{
    setPathPointAtIndex(controlPoint.index, controlPoint.contourIndex, position, enteringControlPoint,
                        exitingControlPoint);
}

void QMPath::deleteControlPoint(const QMControlPoint &controlPoint)
{
    deletePathPointAtIndex(controlPoint.index, controlPoint.type, controlPoint.contourIndex);
}

void QMPath::makeSharpControlPoint(const QMControlPoint &controlPoint)
{
    // Each call names one handle type, so the path point stays and the same index serves both
    // calls. Neither handle is tested for presence first.
    deletePathPointAtIndex(controlPoint.index, QMControlPointTypeEntering, controlPoint.contourIndex);
    deletePathPointAtIndex(controlPoint.index, QMControlPointTypeExiting, controlPoint.contourIndex);
}

void QMPath::makeRoundControlPoint(const QMControlPoint &controlPoint)
{
    const std::int64_t c = controlPoint.contourIndex, i = controlPoint.index;
    if (!QM_ASSERT_PARAM(isValidPoint(i, c)))
        return;
    const PathPointPtr p = pathPointAtIndex(i, c);
    const Point position = p->position();
    Point entering = p->enteringControlPoint(), exiting = p->exitingControlPoint();
    // A present entering handle wins: the exiting one becomes its mirror image, even if it had a
    // value of its own. The exiting handle is the model only when there is no entering one.
    if (!isZero(entering)) {
        exiting = entering * -1;
    } else if (!isZero(exiting)) {
        entering = exiting * -1;
    } else {
        // With no handle to mirror, the direction comes from the neighbours. The handles lie along
        // the line from a to b, each a quarter of its length: a = (0, 0) and b = (8, 4) give
        // entering (-2, -1) and exiting (2, 1).
        Point a = positionOfPathPointAtIndex(previousPathPointIndex(i, c), c);
        Point b = positionOfPathPointAtIndex(nextPathPointIndex(i, c), c);
        // The neighbour indexes wrap, so at an end of an open contour one neighbour would be the
        // far end. It is replaced by a mirror image of the midpoint towards the real neighbour:
        // position 0 and next 8 give b = 4, a = -4, and handles -2 and 2.
        if (!contourIsClosed(c)) {
            if (i == 0) {
                b = (position + b) * 0.5;
                a = position * 2 - b;
            } else if (i == numberOfPointsInContour(c) - 1) {
                a = (a + position) * 0.5;
                b = position * 2 - a;
            }
        }
        const Point middle = (a + b) * 0.5;
        entering = (a - middle) * 0.5;
        exiting = (b - middle) * 0.5;
    }
    setPathPoint(p->pathPointByChangingPositionEnteringControlPointExitingControlPoint(position, entering, exiting), i,
                 c);
}

void QMPath::openPathRemovingControlPoint(const QMControlPoint &controlPoint)
{
    if (!canBeRemovedWithOpeningPath(controlPoint)) {
        qm::Logger::assertFailed(QStringLiteral("This point cannot be removed to open its contour."));
        return;
    }
    const std::int64_t c = controlPoint.contourIndex, i = controlPoint.index;
    if (contourIsClosed(c)) {
        // The shift brings the point to the front, so that opening the contour and dropping its
        // first point leaves the rest in drawing order. For p0 to p3 with i = 1: p1 p2 p3 p0, then
        // p2 p3 p0.
        cyclicShiftPointsInContour(c, i);
        setContour(c, false);
        deletePathPointAtIndex(0, QMControlPointTypeCentral, c);
        return;
    }
    // The points are copied because addNewContour grows m_contours, which may move its elements,
    // and because the loop below shortens this contour.
    const Contour points = m_contours[size_t(c)];
    const std::int64_t added = addNewContour();
    for (size_t k = size_t(i) + 1; k < points.size(); ++k)
        addPathPoint(points[k], added);
    // Deleting at the fixed index i moves the next point into its place, so this removes the point
    // and everything after it. The contour keeps points 0 to i - 1.
    while (numberOfPointsInContour(c) > i)
        deletePathPointAtIndex(i, QMControlPointTypeCentral, c);
}

std::optional<std::int64_t> QMPath::openPathDuplicatingControlPoint(const QMControlPoint &controlPoint)
{
    if (!canBeDuplicatedWithOpeningPath(controlPoint)) {
        qm::Logger::assertFailed(QStringLiteral("This point cannot be duplicated to open its contour."));
        return std::nullopt;
    }
    const std::int64_t c = controlPoint.contourIndex, i = controlPoint.index;
    // The duplicate is the same point under a fresh identifier: per-point data keyed by
    // identifier must be able to tell the two ends apart.
    auto duplicate = [this](const PathPointPtr &p) {
        return QMPathPoint::pathPointWithId(nextAvailablePathPointIdentifier(), p->position(),
                                            p->enteringControlPoint(), p->exitingControlPoint());
    };
    PathPointPtr added;
    if (contourIsClosed(c)) {
        // The chosen point becomes the first and its duplicate is appended as the last, so the cut
        // contour still covers every segment. For p0 to p3 with i = 1 the result is p1 p2 p3 p0
        // p1', one point more than before.
        cyclicShiftPointsInContour(c, i);
        setContour(c, false);
        added = duplicate(m_contours[size_t(c)].front());
        addPathPoint(added, c);
        return added->identifier();
    }
    const Contour points = m_contours[size_t(c)];
    const std::int64_t newContour = addNewContour();
    // The original stays as the last point of the old contour and the duplicate starts the new
    // one. For p0 to p4 with i = 2: p0 p1 p2 and p2' p3 p4.
    added = duplicate(points[size_t(i)]);
    addPathPoint(added, newContour);
    for (size_t k = size_t(i) + 1; k < points.size(); ++k)
        addPathPoint(points[k], newContour);
    while (numberOfPointsInContour(c) > i + 1)
        deletePathPointAtIndex(i + 1, QMControlPointTypeCentral, c);
    return added->identifier();
}

void QMPath::openPathAtPoint(Point point, double tolerance, double margin)
{
    std::int64_t c = -1;
    const std::int64_t e = segmentSearch(point, tolerance, margin, nullptr, &c);
    if (e == -1)
        return;
    // Shifting by e makes the segment's end point the first and its start point the last, so
    // opening the contour drops exactly the hit segment. With four points and e = 2 the order is
    // p2 p3 p0 p1, without the join from p1 to p2.
    if (contourIsClosed(c)) {
        cyclicShiftPointsInContour(c, e);
        setContour(c, false);
        return;
    }
    const std::int64_t n = numberOfPointsInContour(c);
    // Cutting the first segment would leave point 0 alone, so it is deleted as well. When that
    // segment is the only one, the whole contour goes.
    if (e == 1) {
        if (n == 2)
            deleteContourAtIndex(c);
        else
            deletePathPointAtIndex(0, QMControlPointTypeCentral, c);
    } else if (e == n - 1) {
        // Cutting the last segment strands the last point in the same way.
        deletePathPointAtIndex(e, QMControlPointTypeCentral, c);
    } else if (e > 1 && e < n - 1) {
        // An inner segment splits the contour into points 0 to e - 1 and e to n - 1, with no point
        // lost. Five points and e = 2 give p0 p1 and p2 p3 p4.
        const Contour points = m_contours[size_t(c)];
        const std::int64_t added = addNewContour();
        for (size_t k = size_t(e); k < points.size(); ++k)
            addPathPoint(points[k], added);
        while (numberOfPointsInContour(c) > e)
            deletePathPointAtIndex(e, QMControlPointTypeCentral, c);
    }
}

void QMPath::closePath(const QMControlPoint &controlPoint)
{
    // No check is made here; canClosePath is the separate test for a caller to ask first.
    setContour(controlPoint.contourIndex, true);
}

void QMPath::reversePath(const QMControlPoint &controlPoint)
{
    reverseOrderOfPointsInContour(controlPoint.contourIndex);
}

void QMPath::connectPoint(std::int64_t index, std::int64_t contourIndex, std::int64_t otherIndex,
                          std::int64_t otherContourIndex)
{
    if (!checkContour(contourIndex) || !checkContour(otherContourIndex))
        return;
    const std::int64_t a = index, b = contourIndex, c = otherIndex, d = otherContourIndex;
    if (b == d) {
        // Appending a contour to itself and deleting it would lose the contour.
        qm::Logger::assertFailed(QStringLiteral("don't use this method on only one contour. Simply close the contour."));
        return;
    }
    const std::int64_t nb = numberOfPointsInContour(b), nd = numberOfPointsInContour(d);
    if ((a != 0 && a != nb - 1) || (c != 0 && c != nd - 1))
        qm::Logger::assertFailed(QStringLiteral("only the endpoints can be connected."));
    // The joined points must become neighbours: the last of the receiving contour and the first of
    // the appended one. Two firsts reverse b, two lasts reverse d, and a first with a last makes d
    // the receiver. A last with a first already fits.
    std::int64_t receiving = b, appended = d;
    if (a == 0 && c == 0) {
        reverseOrderOfPointsInContour(b);
    } else if (a == nb - 1 && c == nd - 1) {
        reverseOrderOfPointsInContour(d);
    } else if (a == 0 && c == nd - 1) {
        receiving = d;
        appended = b;
    }
    const std::int64_t offset = numberOfPointsInContour(receiving);
    // Receiving and appended are different contours here, so pushing into one does not disturb the
    // iteration over the other.
    for (const PathPointPtr &p : m_contours[size_t(appended)])
        m_contours[size_t(receiving)].push_back(p);
    // Entries on the appended contour follow their points: with three points in the receiving
    // contour, index 1 becomes 4. The new selection is set after the points are in place, since it
    // is validated against them, and before the deletion, which can shift contour indexes.
    std::set<QMSelectedPathPoint> selection;
    for (QMSelectedPathPoint entry : m_selectedPathPoints) {
        if (entry.contourIndex == appended) {
            entry.contourIndex = receiving;
            entry.index += offset;
        }
        selection.insert(entry);
    }
    setSelectedPathPoints(selection);
    deleteContourAtIndex(appended);
}

void QMPath::connectContours(const QMControlPoint *controlPoint)
{
    if (!canConnectContours(controlPoint))
        return;
    // The selection is read before joining because connectPoint rewrites it. It is cleared
    // afterwards, so no end stays selected for a further extension.
    const QMSelectedPathPoint s = selectedPathPoint();
    connectPoint(controlPoint->index, controlPoint->contourIndex, s.index, s.contourIndex);
    setSelectedPathPoints({});
}

std::optional<BezierPath> QMPath::proposedBezierPathExtensionForPoint(Point point,
                                                                      const QMControlPoint *controlPoint) const
{
    // Builds a throwaway open path of two points. The curve depends on the exiting handle of
    // `from` and the entering handle of `to`, so the argument order and any handle swap below
    // decide its shape.
    auto segment = [](const PathPointPtr &from, const PathPointPtr &to) {
        QMPath preview;
        const std::int64_t c = preview.addNewContour();
        preview.addPathPoint(from, c);
        preview.addPathPoint(to, c);
        return preview.bezierPath();
    };
    const QMSelectedPathPoint s = selectedPathPoint();
    if (canClosePath(controlPoint)) {
        const Contour &contour = m_contours[size_t(s.contourIndex)];
        // Closing draws from the last point to the first, whichever of the two is selected.
        return segment(contour.back(), contour.front());
    }
    if (canConnectContours(controlPoint)) {
        const PathPointPtr selected = pathPointAtIndex(s.index, s.contourIndex);
        const PathPointPtr hovered = pathPointAtIndex(controlPoint->index, controlPoint->contourIndex);
        // The preview has to match connectPoint. Where two like ends meet, one contour will be
        // reversed, so that point's handles are swapped here. When the selected point is first and
        // the hovered one last, the curve runs from hovered to selected.
        const bool selectedLast = lastPathPointIsSelectedInContour(s.contourIndex);
        const bool hoveredFirst = controlPoint->index == 0;
        if (selectedLast)
            return hoveredFirst ? segment(selected, hovered) : segment(selected, hovered->pathPointBySwappingHandles());
        return hoveredFirst ? segment(selected->pathPointBySwappingHandles(), hovered) : segment(hovered, selected);
    }
    // Over a control point that can neither close nor connect, nothing is proposed, not even an
    // extension.
    if (controlPoint)
        return std::nullopt;
    if (canBeExtended()) {
        // The extension is carried out on a copy, so the preview uses the same code as the real
        // edit and this path stays unchanged.
        auto extended = copy();
        const std::int64_t c = s.contourIndex;
        // Which end is selected must be read before extending, because the contour then has a new
        // end point.
        const bool last = lastPathPointIsSelectedInContour(c);
        extended->extendFromPoint(point, point);
        const Contour &contour = extended->m_contours[size_t(c)];
        if (last)
            return segment(contour[contour.size() - 2], contour.back());
        return segment(contour[0], contour[1]);
    }
    return std::nullopt;
}

// MARK: Handles and selection

std::vector<QMControlPoint> QMPath::controlPoints() const
{
    std::vector<QMControlPoint> result;
    const QMSelectedPathPoint s = selectedPathPoint();
    for (size_t c = 0; c < m_contours.size(); ++c) {
        const Contour &contour = m_contours[c];
        const bool closed = m_contoursClosedStatus[c];
        for (size_t i = 0; i < contour.size(); ++i) {
            const QMPathPoint &p = *contour[i];
            const auto index = std::int64_t(i), contourIndex = std::int64_t(c);
            result.push_back({index, contourIndex, QMControlPointTypeCentral, p.position()});
            // The type is not compared, so both handles stay visible while one of them is the
            // selection. With several entries selected s is (-1, -1, 0), which matches no point.
            if (s.index != index || s.contourIndex != contourIndex)
                continue;
            if (!isZero(p.enteringControlPoint()) && (closed || i != 0))
                result.push_back({index, contourIndex, QMControlPointTypeEntering, p.absoluteEnteringControlPoint()});
            if (!isZero(p.exitingControlPoint()) && (closed || i + 1 != contour.size()))
                result.push_back({index, contourIndex, QMControlPointTypeExiting, p.absoluteExitingControlPoint()});
        }
    }
    return result;
}

void QMPath::setSelectedControlPoints(const std::vector<QMControlPoint> &controlPoints)
{
    std::set<QMSelectedPathPoint> selection;
    for (const QMControlPoint &cp : controlPoints) {
        // The size of the given list decides, not what is left after filtering: a point and a
        // handle select the point alone, and two handles leave the selection empty.
        if (controlPoints.size() >= 2 &&
            (cp.type == QMControlPointTypeEntering || cp.type == QMControlPointTypeExiting))
            continue;
        selection.insert(cp.selectedPathPoint());
    }
    setSelectedPathPoints(selection);
}

std::vector<QMControlPoint> QMPath::selectedControlPoints() const
{
    std::vector<QMControlPoint> result;
    for (const QMSelectedPathPoint &entry : m_selectedPathPoints) {
        if (!isValidPoint(entry.index, entry.contourIndex))
            continue;
        QMControlPoint cp{entry.index, entry.contourIndex, entry.type, Point()};
        // The position is filled in afterwards because looking it up needs only the index, contour
        // and type already set.
        cp.position = positionOfControlPoint(cp);
        result.push_back(cp);
    }
    return result;
}

std::optional<QMControlPoint> QMPath::selectedControlPoint() const
{
    const QMSelectedPathPoint s = selectedPathPoint();
    if (s.index == -1 || !isValidPoint(s.index, s.contourIndex))
        return std::nullopt;
    QMControlPoint cp{s.index, s.contourIndex, s.type, Point()};
    cp.position = positionOfControlPoint(cp);
    return cp;
}

void QMPath::selectPreviousPathPoint()
{
    const QMSelectedPathPoint s = selectedPathPoint();
    if (s.index == -1 || !isValidContour(s.contourIndex))
        return;
    // The first point of an open contour has no predecessor, so the selection stays where it is.
    if (!contourIsClosed(s.contourIndex) && s.index == 0)
        return;
    // The central type is passed, so stepping from a selected handle lands on the neighbouring
    // path point.
    selectPathPointAtIndex(s.index - 1, s.contourIndex, QMControlPointTypeCentral);
}

void QMPath::selectSubsequentPathPoint()
{
    const QMSelectedPathPoint s = selectedPathPoint();
    if (s.index == -1 || !isValidContour(s.contourIndex))
        return;
    const std::int64_t n = numberOfPointsInContour(s.contourIndex);
    // Ruling out n = 0 also protects the remainder below from a division by zero.
    if (n == 0 || (!contourIsClosed(s.contourIndex) && s.index == n - 1))
        return;
    // On a closed contour the last point leads back to the first: with n = 4, index 3 gives 0.
    selectPathPointAtIndex((s.index + 1) % n, s.contourIndex, QMControlPointTypeCentral);
}
