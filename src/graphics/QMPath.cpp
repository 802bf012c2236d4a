/*
 * Stores an editable path as contours of shared path points and converts it to and from the
 * platform's Bezier path. A list of closed flags runs parallel to the contours, and the two must
 * keep the same length. A counter stays ahead of the identifiers in use so that new points get
 * unused ones. Selection entries name points by index, so operations that reorder or drop contours
 * pass them through setSelectedPathPoints, which fits them to the current contours. Decoding
 * rebuilds this state from either of two archive layouts and then repairs repeated identifiers.
 */
#include "graphics/QMPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/BezierPathGeometry.h"
#include "graphics/QMArchivedBezierPath.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

using qm::BezierPath;
using qm::Point;

namespace {

// The counter stops here instead of overflowing. Once it has arrived, new identifiers come from a
// search for gaps.
constexpr std::int64_t kLargestIdentifier = std::numeric_limits<std::int64_t>::max();
// More points than any drawing holds: an archive that claims more is damaged or hostile.
constexpr std::size_t kMaximumDecodedPoints = 4'000'000;

} // namespace

// MARK: Creation and copies

std::shared_ptr<QMPath> QMPath::path()
{
    return std::make_shared<QMPath>();
}

std::shared_ptr<QMPath> QMPath::pathStartingInPoint(Point point, Point exitingControlPoint)
{
    auto result = path();
    const std::int64_t contour = result->addNewContour();
    // Subtracted rather than negated, so a zero handle stays +0.
    result->addPathPoint(QMPathPoint::pathPointWithId(result->nextAvailablePathPointIdentifier(), point,
                                                      exitingControlPoint, Point() - exitingControlPoint),
                         contour);
    // Selecting has to wait until the point is in its contour, because an entry for an empty
    // contour is dropped by the validation. The new point is the end of an open contour, so
    // canBeExtended is true for the result.
    result->selectPathPointAtIndex(0, 0, QMControlPointTypeCentral);
    return result;
}

// The contour lists are copied but the point objects in them are shared. That works because the
// edits here put a new point in the slot instead of altering the old one. The selection goes last
// since it is checked against the copy's own contours.
std::shared_ptr<QMPath> QMPath::copy() const
{
    auto result = path();
    result->m_contours = m_contours;
    result->m_contoursClosedStatus = m_contoursClosedStatus;
    result->m_availablePathPointIdentifier = m_availablePathPointIdentifier;
    result->setSelectedPathPoints(m_selectedPathPoints);
    return result;
}

// Handles are stored relative to their point, while the platform path holds absolute control
// points. A move to (0, 0) and a curve with controls (10, 0) and (20, 10) ending at (30, 10) give
// a first point with exiting handle (10, 0) and a second with entering handle (-10, 0).
std::shared_ptr<QMPath> QMPath::pathFromBezierPath(const BezierPath &bezierPath)
{
    auto result = path();
    std::int64_t current = -1;
    const std::vector<qm::PathElement> &elements = bezierPath.elements();
    // A point's exiting handle comes from the curve after it, when one follows in its contour
    // (a close does not end the contour): looked up ahead, so each point is made once.
    const auto exitingHandle = [&elements](size_t index, Point position) {
        for (size_t next = index + 1; next < elements.size(); ++next) {
            if (elements[next].type == qm::PathElementType::ClosePath)
                continue;
            if (elements[next].type == qm::PathElementType::CurveTo)
                return elements[next].points[0] - position;
            break;
        }
        return Point();
    };
    // The contour index is captured by reference, so a point lands in whichever contour is current
    // at the time of the call.
    const auto add = [&](Point position, Point entering, Point exiting) {
        result->addPathPoint(
            QMPathPoint::pathPointWithId(result->nextAvailablePathPointIdentifier(), position, entering, exiting),
            current);
    };
    for (size_t index = 0; index < elements.size(); ++index) {
        const qm::PathElement &element = elements[index];
        switch (element.type) {
        case qm::PathElementType::MoveTo:
            current = result->addNewContour();
            add(element.points[0], Point(), exitingHandle(index, element.points[0]));
            break;
        case qm::PathElementType::LineTo:
            if (current < 0)
                current = result->addNewContour();
            add(element.points[0], Point(), exitingHandle(index, element.points[0]));
            break;
        case qm::PathElementType::CurveTo: {
            const Point end = element.points[2];
            // The platform path always starts with a move; should a curve come first all the
            // same, it starts at its first control point, as the platform path itself does.
            if (current < 0 || result->m_contours[size_t(current)].empty()) {
                if (current < 0)
                    current = result->addNewContour();
                add(element.points[0], Point(), Point());
            }
            add(end, element.points[1] - end, exitingHandle(index, end));
            break;
        }
        case qm::PathElementType::ClosePath:
            // A close that comes before any contour exists has nothing to mark and is ignored.
            if (!result->m_contoursClosedStatus.empty())
                result->m_contoursClosedStatus.back() = true;
            break;
        }
    }
    // Merging comes first because it can shrink a contour to a single point, which the next call
    // then removes. A move followed by a line to the same place vanishes this way, and so does a
    // lone move.
    result->closeContoursWithMatchingFirstAndLastPoints();
    result->deleteEmptyContours();
    // Imports make paths by the hundred thousand, and each keeps what it was grown with.
    for (Contour &contour : result->m_contours)
        contour.shrink_to_fit();
    result->m_contours.shrink_to_fit();
    result->m_contoursClosedStatus.shrink_to_fit();
    return result;
}

// MARK: Identifiers

std::int64_t QMPath::nextAvailablePathPointIdentifier()
{
    // Handing out an identifier also uses it up, even if the caller adds no point. At the ceiling
    // the increment would overflow, so the search takes over.
    if (m_availablePathPointIdentifier < kLargestIdentifier)
        return m_availablePathPointIdentifier++;
    return freshIdentifierAfterSaturation();
}

// The result is not reserved: two calls with no point added in between return the same identifier.
std::int64_t QMPath::freshIdentifierAfterSaturation() const
{
    // Only archives with absurd identifiers get here: take the smallest unused one.
    std::set<std::int64_t> used;
    for (const Contour &contour : m_contours)
        for (const PathPointPtr &point : contour)
            used.insert(point->identifier());
    std::int64_t candidate = 0;
    // The set is sorted, so the first gap is the answer. With -5, 0, 1 and 3 in use, -5 is
    // skipped, 0 and 1 push the candidate to 2, and 3 ends the search with 2.
    for (std::int64_t id : used) {
        if (id < candidate)
            continue;
        if (id != candidate)
            break;
        ++candidate;
    }
    return candidate;
}

// A value too low for the points present is raised again: asking for 3 while the largest
// identifier is 7 leaves the counter at 8.
void QMPath::setAvailablePathPointIdentifier(std::int64_t identifier)
{
    m_availablePathPointIdentifier = identifier;
    moveCounterPastIdentifiers();
}

// Moves the counter up to one past the identifier and never down. The largest value has no
// successor, so there the counter stays on it.
void QMPath::noteIdentifier(std::int64_t identifier)
{
    if (identifier >= m_availablePathPointIdentifier)
        m_availablePathPointIdentifier = identifier == kLargestIdentifier ? kLargestIdentifier : identifier + 1;
}

void QMPath::moveCounterPastIdentifiers()
{
    for (const Contour &contour : m_contours)
        for (const PathPointPtr &point : contour)
            noteIdentifier(point->identifier());
}

void QMPath::setContoursAlignment(std::optional<ContoursAlignment> alignment)
{
    m_contoursAlignment = std::move(alignment);
}

// MARK: Conversion to the platform path

BezierPath QMPath::bezierPath() const
{
    BezierPath result;
    // A move and a segment a point, a segment and a close more for a closed contour: renderers
    // keep these paths, so they hold no room for growth.
    std::size_t elements = 0;
    for (size_t c = 0; c < m_contours.size(); ++c)
        if (!m_contours[c].empty())
            elements += m_contours[c].size() + (m_contoursClosedStatus[c] ? 2 : 0);
    // The count is clamped because reserve takes an int. Four points in a closed contour need 4 +
    // 2 = 6 elements: one move, three segments, the closing segment and the close.
    result.reserve(int(std::min<std::size_t>(elements, std::numeric_limits<int>::max())));
    for (size_t c = 0; c < m_contours.size(); ++c) {
        const Contour &contour = m_contours[c];
        if (contour.empty())
            continue;
        result.moveTo(contour.front()->position());
        // A segment is shaped by the exiting handle of the point it leaves and the entering handle
        // of the point it reaches.
        for (size_t i = 1; i < contour.size(); ++i)
            qm::curveOrLineToPoint(result, contour[i]->position(), contour[i - 1]->absoluteExitingControlPoint(),
                                   contour[i]->absoluteEnteringControlPoint());
        if (m_contoursClosedStatus[c]) {
            // The last segment is drawn explicitly because a close by itself adds a straight line
            // and would lose the handles at the seam.
            qm::curveOrLineToPoint(result, contour.front()->position(), contour.back()->absoluteExitingControlPoint(),
                                   contour.front()->absoluteEnteringControlPoint());
            result.closePath();
        }
    }
    return result;
}

// Builds a temporary path that shares the chosen points and converts that. Contours come out in
// ascending index order, and indexes that name no contour are skipped without an assertion.
BezierPath QMPath::bezierPathOfContours(const std::set<std::int64_t> &contourIndexes) const
{
    QMPath selected;
    for (std::int64_t c : contourIndexes) {
        if (!isValidContour(c))
            continue;
        selected.m_contours.push_back(m_contours[size_t(c)]);
        selected.m_contoursClosedStatus.push_back(m_contoursClosedStatus[size_t(c)]);
    }
    return selected.bezierPath();
}

// MARK: Index checks

bool QMPath::isValidContour(std::int64_t contourIndex) const
{
    return contourIndex >= 0 && contourIndex < numberOfContours();
}

// The asserting form of isValidContour, for callers that were handed an index. They still have to
// return early when it is false.
bool QMPath::checkContour(std::int64_t contourIndex) const
{
    return QM_ASSERT_PARAM(isValidContour(contourIndex));
}

// Takes the index as it stands, without the cyclic wrapping of pathPointAtIndex. With allowEnd the
// index may equal the number of points, which is the position for inserting after the last one.
bool QMPath::checkRawIndex(std::int64_t index, std::int64_t contourIndex, bool allowEnd) const
{
    if (!checkContour(contourIndex))
        return false;
    const std::int64_t n = std::int64_t(m_contours[size_t(contourIndex)].size());
    return QM_ASSERT_PARAM(index >= 0 && (allowEnd ? index <= n : index < n));
}

bool QMPath::isValidPoint(std::int64_t index, std::int64_t contourIndex) const
{
    return isValidContour(contourIndex) && index >= 0 &&
           index < std::int64_t(m_contours[size_t(contourIndex)].size());
}

// MARK: Contours and points

void QMPath::setContours(std::vector<Contour> contours, std::vector<bool> closedStatus)
{
    for (Contour &contour : contours)
        std::erase_if(contour, [](const PathPointPtr &p) { return !p; });
    closedStatus.resize(contours.size(), false);
    m_contours = std::move(contours);
    m_contoursClosedStatus = std::move(closedStatus);
    moveCounterPastIdentifiers();
    revalidateSelection();
}

// Both lists grow together so that a contour and its flag keep the same index. The new contour
// starts empty and open.
std::int64_t QMPath::addNewContour()
{
    m_contours.emplace_back();
    m_contoursClosedStatus.push_back(false);
    return numberOfContours() - 1;
}

QMPath::Contour QMPath::contourAtIndex(std::int64_t contourIndex) const
{
    if (!checkContour(contourIndex))
        return {};
    return m_contours[size_t(contourIndex)];
}

void QMPath::deleteContourAtIndex(std::int64_t contourIndex)
{
    if (!checkContour(contourIndex))
        return;
    deleteContoursAtIndexes({contourIndex});
}

void QMPath::deleteContoursAtIndexes(const std::set<std::int64_t> &contourIndexes)
{
    std::set<std::int64_t> removed;
    // Goes from the highest index down, so an erasure does not shift the contours still to be
    // removed. Indexes out of range are left out of the removed set and so do not disturb the
    // selection.
    for (auto it = contourIndexes.rbegin(); it != contourIndexes.rend(); ++it) {
        if (!checkContour(*it))
            continue;
        m_contours.erase(m_contours.begin() + *it);
        m_contoursClosedStatus.erase(m_contoursClosedStatus.begin() + *it);
        removed.insert(*it);
    }
    setSelectionAfterRemovingContours(removed);
}

void QMPath::setSelectionAfterRemovingContours(const std::set<std::int64_t> &removed)
{
    // Entries follow their contours to the new indexes; entries of removed contours go.
    std::set<QMSelectedPathPoint> selection;
    for (QMSelectedPathPoint entry : m_selectedPathPoints) {
        if (removed.count(entry.contourIndex))
            continue;
        // The shift is the number of removed contours below this one: with 1 and 3 removed,
        // contour 4 becomes contour 2.
        entry.contourIndex -= std::int64_t(std::distance(removed.begin(), removed.lower_bound(entry.contourIndex)));
        selection.insert(entry);
    }
    setSelectedPathPoints(selection);
}

// One point draws no segment, so contours with a single point go as well as empty ones. Either
// branch ends with a validated selection.
void QMPath::deleteEmptyContours()
{
    std::set<std::int64_t> doomed;
    for (size_t c = 0; c < m_contours.size(); ++c)
        if (m_contours[c].size() < 2)
            doomed.insert(std::int64_t(c));
    if (!doomed.empty())
        deleteContoursAtIndexes(doomed);
    else
        revalidateSelection();
}

// The index must name an existing point. The counter is told of the identifier because the point
// may come from elsewhere with a number above those seen so far.
void QMPath::setPathPoint(const PathPointPtr &point, std::int64_t index, std::int64_t contourIndex)
{
    if (!QM_ASSERT_PARAM(point) || !checkRawIndex(index, contourIndex))
        return;
    m_contours[size_t(contourIndex)][size_t(index)] = point;
    noteIdentifier(point->identifier());
}

void QMPath::addPathPoint(const PathPointPtr &point, std::int64_t contourIndex)
{
    if (!QM_ASSERT_PARAM(point) || !checkContour(contourIndex))
        return;
    m_contours[size_t(contourIndex)].push_back(point);
    noteIdentifier(point->identifier());
}

// An index equal to the number of points appends. Selection entries keep their indexes and are not
// moved along with the points behind the new one.
void QMPath::insertPathPoint(const PathPointPtr &point, std::int64_t index, std::int64_t contourIndex)
{
    if (!QM_ASSERT_PARAM(point) || !checkRawIndex(index, contourIndex, true))
        return;
    Contour &contour = m_contours[size_t(contourIndex)];
    contour.insert(contour.begin() + index, point);
    noteIdentifier(point->identifier());
}

// Removing the last remaining point leaves an empty contour in place, so the indexes of other
// contours hold until deleteEmptyContours is called.
void QMPath::removePathPointAtIndex(std::int64_t index, std::int64_t contourIndex)
{
    if (!checkRawIndex(index, contourIndex))
        return;
    Contour &contour = m_contours[size_t(contourIndex)];
    contour.erase(contour.begin() + index);
}

std::int64_t QMPath::numberOfPointsInContour(std::int64_t contourIndex) const
{
    if (!checkContour(contourIndex))
        return 0;
    return std::int64_t(m_contours[size_t(contourIndex)].size());
}

std::int64_t QMPath::numberOfPathPointsInAllContours() const
{
    std::int64_t count = 0;
    for (const Contour &contour : m_contours)
        count += std::int64_t(contour.size());
    return count;
}

// Wraps by one turn at most: with four points, 5 becomes 1 and -1 becomes 3, but 9 becomes 5 and
// is still out of range. Callers therefore check the result before using it.
std::int64_t QMPath::cyclicPathPointIndex(std::int64_t index, std::int64_t contourIndex) const
{
    const std::int64_t n = numberOfPointsInContour(contourIndex);
    if (index >= n)
        index -= n;
    if (index < 0)
        index += n;
    return index;
}

// Treats the contour as a ring whether or not it is closed. With four points, the one before index
// 0 is 3.
std::int64_t QMPath::previousPathPointIndex(std::int64_t index, std::int64_t contourIndex) const
{
    return index == 0 ? numberOfPointsInContour(contourIndex) - 1 : index - 1;
}

std::int64_t QMPath::nextPathPointIndex(std::int64_t index, std::int64_t contourIndex) const
{
    return index == numberOfPointsInContour(contourIndex) - 1 ? 0 : index + 1;
}

// A bad index yields a stand-alone zero point instead of null, so the accessors below can
// dereference the result directly.
QMPath::PathPointPtr QMPath::pathPointAtIndex(std::int64_t index, std::int64_t contourIndex) const
{
    if (!checkContour(contourIndex))
        return QMPathPoint::zeroPathPointWithId(0);
    const std::int64_t i = cyclicPathPointIndex(index, contourIndex);
    if (!QM_ASSERT_PARAM(isValidPoint(i, contourIndex)))
        return QMPathPoint::zeroPathPointWithId(0);
    return m_contours[size_t(contourIndex)][size_t(i)];
}

Point QMPath::positionOfPathPointAtIndex(std::int64_t index, std::int64_t contourIndex) const
{
    return pathPointAtIndex(index, contourIndex)->position();
}

Point QMPath::positionOfPointAtIndex(std::int64_t index, std::int64_t contourIndex) const
{
    return positionOfPathPointAtIndex(index, contourIndex);
}

// Any of the three output pointers may be null. The handles are given relative to the position,
// not as absolute points.
void QMPath::getPosition(Point *position, Point *enteringControlPoint, Point *exitingControlPoint,
                         std::int64_t index, std::int64_t contourIndex) const
{
    const PathPointPtr point = pathPointAtIndex(index, contourIndex);
    if (position)
        *position = point->position();
    if (enteringControlPoint)
        *enteringControlPoint = point->enteringControlPoint();
    if (exitingControlPoint)
        *exitingControlPoint = point->exitingControlPoint();
}

std::int64_t QMPath::identifierOfPointAtIndex(std::int64_t index, std::int64_t contourIndex) const
{
    return pathPointAtIndex(index, contourIndex)->identifier();
}

bool QMPath::contourIsClosed(std::int64_t contourIndex) const
{
    if (!checkContour(contourIndex))
        return false;
    return m_contoursClosedStatus[size_t(contourIndex)];
}

// Changes the flag alone and leaves the points as they are, even when the first and last coincide.
void QMPath::setContour(std::int64_t contourIndex, bool isClosed)
{
    if (!checkContour(contourIndex))
        return;
    m_contoursClosedStatus[size_t(contourIndex)] = isClosed;
}

// True for a path without contours.
bool QMPath::areAllContoursClosed() const
{
    return std::all_of(m_contoursClosedStatus.begin(), m_contoursClosedStatus.end(), [](bool closed) { return closed; });
}

void QMPath::reverseOrderOfPointsInContour(std::int64_t contourIndex)
{
    if (!checkContour(contourIndex))
        return;
    Contour &contour = m_contours[size_t(contourIndex)];
    std::reverse(contour.begin(), contour.end());
    // Walking the contour the other way turns each entering handle into an exiting one, so the
    // handles swap along with the order.
    for (PathPointPtr &point : contour)
        point = point->pathPointBySwappingHandles();
    const std::int64_t n = std::int64_t(contour.size());
    std::set<QMSelectedPathPoint> selection;
    for (QMSelectedPathPoint entry : m_selectedPathPoints) {
        // Entries follow their points to the mirrored index: with four points, 0 becomes 3.
        if (entry.contourIndex == contourIndex)
            entry.index = n - 1 - entry.index;
        selection.insert(entry);
    }
    setSelectedPathPoints(selection);
    // On a closed contour the old last point stays last: A B C D is reversed to D C B A and then
    // shifted to C B A D. The shift moves the selection with it.
    if (contourIsClosed(contourIndex))
        cyclicShiftPointsInContour(contourIndex, 1);
}

void QMPath::cyclicShiftPointsInContour(std::int64_t contourIndex, std::int64_t shift)
{
    if (!checkContour(contourIndex))
        return;
    // Only a ring can start at another point without changing shape. In an open contour the shift
    // would join the two ends and cut a segment elsewhere.
    if (!m_contoursClosedStatus[size_t(contourIndex)]) {
        qm::Logger::assertFailed(QStringLiteral("The shifted contour is not closed"));
        return;
    }
    Contour &contour = m_contours[size_t(contourIndex)];
    const std::int64_t n = std::int64_t(contour.size());
    if (n == 0)
        return;
    // Brings any shift, negative ones included, into the range from 0 to n - 1: with four points,
    // -1 becomes 3. The check for an empty contour above keeps this from dividing by zero.
    const std::int64_t s = ((shift % n) + n) % n;
    std::rotate(contour.begin(), contour.begin() + s, contour.end());
    std::set<QMSelectedPathPoint> selection;
    for (QMSelectedPathPoint entry : m_selectedPathPoints) {
        if (entry.contourIndex == contourIndex) {
            // The point at index s moves to the front, so indexes drop by s and wrap. With n = 4
            // and s = 3, index 1 goes to -2 and then to 2.
            entry.index -= s;
            if (entry.index < 0)
                entry.index += n;
        }
        selection.insert(entry);
    }
    setSelectedPathPoints(selection);
}

void QMPath::closeContoursWithMatchingFirstAndLastPoints()
{
    for (size_t c = 0; c < m_contours.size(); ++c) {
        Contour &contour = m_contours[c];
        if (contour.size() < 2 || !contour.front()->position().isClose(contour.back()->position()))
            continue;
        // The last point repeats the first, so it is dropped, but its entering handle shapes the
        // closing segment and is moved to the first point before that. A square drawn with five
        // points ends up with four and a closed flag.
        contour.front() = contour.front()->pathPointByChangingEnteringControlPoint(contour.back()->enteringControlPoint());
        m_contoursClosedStatus[c] = true;
        contour.pop_back();
    }
    revalidateSelection();
}

bool QMPath::isEmpty() const
{
    return m_contours.empty() || m_contours.front().empty();
}

// Only the two handles that face each other bend the segment between the points, so the outer two
// are not examined.
bool QMPath::isStraightTwoPointLine() const
{
    return m_contours.size() == 1 && m_contours.front().size() == 2 &&
           QMPathPoint::isZeroHandle(m_contours.front()[0]->exitingControlPoint()) &&
           QMPathPoint::isZeroHandle(m_contours.front()[1]->enteringControlPoint());
}

qm::Rect QMPath::bounds() const
{
    // The box of the points bezierPath() would hold (a segment that curveOrLineToPoint makes a
    // line holds its end alone), without building that path: every new path of a bezier asks.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const auto include = [&](qm::Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    // The start of the segment is not included here because the step before has already added it.
    // Control points count in full, so the box can be larger than the curve itself.
    const auto includeSegment = [&](const QMPathPoint &from, const QMPathPoint &to) {
        const qm::Point end = to.position();
        const qm::Point control1 = from.absoluteExitingControlPoint();
        const qm::Point control2 = to.absoluteEnteringControlPoint();
        if (!(control2.isClose(end) && control1.isClose(from.position()))) {
            include(control1);
            include(control2);
        }
        include(end);
    };
    bool empty = true;
    for (size_t c = 0; c < m_contours.size(); ++c) {
        const Contour &contour = m_contours[c];
        if (contour.empty())
            continue;
        empty = false;
        include(contour.front()->position());
        for (size_t i = 1; i < contour.size(); ++i)
            includeSegment(*contour[i - 1], *contour[i]);
        if (m_contoursClosedStatus[c])
            includeSegment(*contour.back(), *contour.front());
    }
    // Without a point the extremes are still infinite and would make no usable rectangle.
    if (empty)
        return qm::Rect::zero();
    qm::Rect r(x0, y0, x1 - x0, y1 - y0);
    // A horizontal or vertical line would have a zero side, so each side is raised to at least the
    // tolerance.
    r.size.width = std::max(r.size.width, qm::kGeometryTolerance);
    r.size.height = std::max(r.size.height, qm::kGeometryTolerance);
    return r;
}

QString QMPath::description() const
{
    QString text;
    for (size_t c = 0; c < m_contours.size(); ++c) {
        text += QString::asprintf("Contour #%ld (%s)\n", long(c), m_contoursClosedStatus[c] ? "CLOSED" : "OPEN");
        for (size_t i = 0; i < m_contours[c].size(); ++i) {
            const QMPathPoint &p = *m_contours[c][i];
            text += QString::asprintf("    #%ld (%g, %g)   entering: (%g, %g)   exiting: (%g, %g)\n", long(i),
                                      p.position().x, p.position().y, p.enteringControlPoint().x,
                                      p.enteringControlPoint().y, p.exitingControlPoint().x, p.exitingControlPoint().y);
        }
    }
    return text + QStringLiteral("\n");
}

// MARK: Selection

QMSelectedPathPoint QMPath::selectedPathPointWithIndex(std::int64_t index, std::int64_t contourIndex,
                                                       std::int32_t type)
{
    return {index, contourIndex, type};
}

// Stands for no selection. The index -1 is what setSelectedPathPoints looks for when it discards
// entries.
QMSelectedPathPoint QMPath::zeroSelectedPathPoint()
{
    return {-1, -1, QMControlPointTypeCentral};
}

// Several selected points give the same answer as none, so callers get a real entry only for a
// single selection.
QMSelectedPathPoint QMPath::selectedPathPoint() const
{
    if (m_selectedPathPoints.size() != 1)
        return zeroSelectedPathPoint();
    return *m_selectedPathPoints.begin();
}

// Two entries may become equal once validated, and the set then keeps one. The result is built
// apart from the field because revalidateSelection passes the field itself as the argument.
void QMPath::setSelectedPathPoints(const std::set<QMSelectedPathPoint> &selection)
{
    std::set<QMSelectedPathPoint> validated;
    for (const QMSelectedPathPoint &entry : selection) {
        const QMSelectedPathPoint v = validatedSelectedPathPoint(entry);
        if (v.index != -1)
            validated.insert(v);
    }
    m_selectedPathPoints = std::move(validated);
}

void QMPath::selectPathPointAtIndex(std::int64_t index, std::int64_t contourIndex, std::int32_t type)
{
    setSelectedPathPoints({selectedPathPointWithIndex(index, contourIndex, type)});
}

// Fits an entry to the contours as they are now. Too large an index is clamped and a negative one
// wraps once: with four points, 9 becomes 3, -1 becomes 3, and -6 becomes -2, which names no point
// and clears the entry.
QMSelectedPathPoint QMPath::validatedSelectedPathPoint(QMSelectedPathPoint point) const
{
    const std::int64_t contours = numberOfContours();
    if (contours == 0)
        return zeroSelectedPathPoint();
    std::int64_t c = point.contourIndex;
    if (c < 0)
        c = 0;
    if (c >= contours)
        c = contours - 1;
    const Contour &contour = m_contours[size_t(c)];
    const std::int64_t n = std::int64_t(contour.size());
    std::int64_t i = point.index;
    if (i >= n)
        i = n - 1;
    i = cyclicPathPointIndex(i, c);
    // -1 means an empty contour; indexes more than one turn below zero name no point either.
    if (i < 0 || i >= n)
        return zeroSelectedPathPoint();
    const QMPathPoint &p = *contour[size_t(i)];
    const Point handle = point.type == QMControlPointTypeEntering ? p.enteringControlPoint() : p.exitingControlPoint();
    // A handle of zero length lies on its point and cannot be selected apart from it, so the entry
    // falls back to the central type. A central entry comes out unchanged either way.
    const std::int32_t type = QMPathPoint::isZeroHandle(handle) ? std::int32_t(QMControlPointTypeCentral) : point.type;
    return {i, c, type};
}

void QMPath::revalidateSelection()
{
    setSelectedPathPoints(m_selectedPathPoints);
}

bool QMPath::firstPathPointIsSelectedInContour(std::int64_t contourIndex) const
{
    const QMSelectedPathPoint s = selectedPathPoint();
    return s.index == 0 && s.contourIndex == contourIndex;
}

bool QMPath::lastPathPointIsSelectedInContour(std::int64_t contourIndex) const
{
    const QMSelectedPathPoint s = selectedPathPoint();
    // The validity test comes first because the size lookup after it needs an index in range.
    return isValidContour(contourIndex) && s.contourIndex == contourIndex &&
           s.index + 1 == std::int64_t(m_contours[size_t(contourIndex)].size());
}

// Needs an open contour with exactly one point selected, at either end. A contour of one point
// qualifies, since that point is both first and last.
bool QMPath::canBeExtended() const
{
    const std::int64_t c = selectedContour();
    if (c == -1 || !isValidContour(c) || m_contoursClosedStatus[size_t(c)])
        return false;
    return firstPathPointIsSelectedInContour(c) || lastPathPointIsSelectedInContour(c);
}

// MARK: Archive

QString QMPath::archiveClassName() const
{
    return QStringLiteral("QMPath");
}

// Writes the counter, the contours and the flags as two parallel arrays. The selection and the
// alignment are not written.
void QMPath::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeInteger(m_availablePathPointIdentifier, QStringLiteral("availablePathPointIdentifier"));
    qm::ArchiveValue::Array contours;
    contours.reserve(m_contours.size());
    for (const Contour &contour : m_contours)
        contours.push_back(qm::ArchiveValue::arrayOf(contour));
    coder.encodeObject(qm::ArchiveValue::array(std::move(contours)), QStringLiteral("contours"));
    qm::ArchiveValue::Array flags;
    flags.reserve(m_contoursClosedStatus.size());
    for (bool closed : m_contoursClosedStatus)
        flags.emplace_back(closed);
    coder.encodeObject(qm::ArchiveValue::array(std::move(flags)), QStringLiteral("contoursClosedStatus"));
}

namespace {

QMPath::ContoursAlignment decodeAlignment(const qm::ArchiveValue &value)
{
    QMPath::ContoursAlignment alignment;
    for (const qm::ArchiveValue &contour : value.toArray()) {
        std::vector<Point> codes;
        for (const qm::ArchiveValue &item : contour.toArray()) {
            const Point p = item.toPoint();
            // The owner truncates the codes to integers: keep them where that is defined.
            if (!(std::fabs(p.x) < 2147483647.0) || !(std::fabs(p.y) < 2147483647.0))
                throw qm::ArchiveError(QStringLiteral("A path point's alignment is out of range."));
            codes.push_back(p);
        }
        alignment.push_back(std::move(codes));
    }
    return alignment;
}

} // namespace

// An archive with a contours key is read directly; without one the path is converted from a stored
// Bezier path. The alignment is read in the second case alone and stays unset in the first.
void QMPath::initWithCoder(qm::KeyedUnarchiver &coder)
{
    const QString counterKey = QStringLiteral("availablePathPointIdentifier");
    m_availablePathPointIdentifier = coder.containsValueForKey(counterKey) ? coder.decodeInteger(counterKey) : 0;
    m_contours.clear();
    m_contoursClosedStatus.clear();
    m_contoursAlignment.reset();
    if (coder.containsValueForKey(QStringLiteral("contours"))) {
        const qm::ArchiveValue contours = coder.decodeObject(QStringLiteral("contours"));
        if (!contours.isNil()) {
            // Shared arrays cost the archive one reference each: count before making them.
            std::size_t total = 0;
            for (const qm::ArchiveValue &contour : contours.toArray()) {
                total += contour.toArray().size();
                if (total > kMaximumDecodedPoints)
                    throw qm::ArchiveError(QStringLiteral("The path has more than %1 points.").arg(kMaximumDecodedPoints));
            }
            for (const qm::ArchiveValue &contour : contours.toArray())
                m_contours.push_back(contour.toArrayOfClass<QMPathPoint>());
        }
        const qm::ArchiveValue flags = coder.decodeObject(QStringLiteral("contoursClosedStatus"));
        if (!flags.isNil())
            for (const qm::ArchiveValue &flag : flags.toArray()) {
                // Surplus flags are ignored and the resize below fills in missing ones as open, so
                // the two lists match whatever the archive holds.
                if (m_contoursClosedStatus.size() == m_contours.size())
                    break;
                m_contoursClosedStatus.push_back(flag.toBool());
            }
        m_contoursClosedStatus.resize(m_contours.size(), false);
    } else {
        if (auto old = coder.decodeObjectOfClass<QMArchivedBezierPath>(QStringLiteral("bezierPath"))) {
            auto converted = pathFromBezierPath(old->bezierPath());
            // The converted path's counter is not taken over, since moveCounterPastIdentifiers
            // raises this one past the new points further down.
            m_contours = std::move(converted->m_contours);
            m_contoursClosedStatus = std::move(converted->m_contoursClosedStatus);
        }
        const qm::ArchiveValue alignment = coder.decodeObject(QStringLiteral("contoursAlignment"));
        if (!alignment.isNil())
            m_contoursAlignment = decodeAlignment(alignment);
    }
    m_selectedPathPoints.clear();

    // Old archives restart the counter at 0 and let duplicated points share an identifier;
    // per-point data is keyed by identifier, so continue after the largest one and give
    // every repeated occurrence a fresh one.
    moveCounterPastIdentifiers();
    m_identifiersDuplicatedWhenRead.clear();
    // All identifiers are collected before any is replaced, so a fresh one cannot collide with a
    // point later in the path.
    std::set<std::int64_t> used;
    for (const Contour &contour : m_contours)
        for (const PathPointPtr &point : contour)
            used.insert(point->identifier());
    std::set<std::int64_t> seen;
    std::int64_t cursor = 0;
    for (Contour &contour : m_contours) {
        for (PathPointPtr &point : contour) {
            // The first occurrence keeps its identifier. With 5, 5 and 7 and a stored counter of
            // 0, the counter first moves to 8, the second 5 becomes 8, and the pair 5 and 8 is
            // recorded.
            if (seen.insert(point->identifier()).second)
                continue;
            std::int64_t fresh;
            if (m_availablePathPointIdentifier < kLargestIdentifier) {
                fresh = m_availablePathPointIdentifier++;
            } else {
                // The cursor never has to go back, because identifiers are only added to the used
                // set. Repeated searches continue where the last one stopped.
                while (used.count(cursor))
                    ++cursor;
                fresh = cursor;
            }
            used.insert(fresh);
            m_identifiersDuplicatedWhenRead.emplace_back(point->identifier(), fresh);
            // A new point goes into this slot instead of renumbering the old one, because the same
            // object may sit in another slot that has to keep its identifier.
            point = QMPathPoint::pathPointWithId(fresh, point->position(), point->enteringControlPoint(),
                                                 point->exitingControlPoint());
        }
    }
}

void QMPath::registerArchiveClasses()
{
    using qm::ArchiveClassRegistry;
    // These are the class names as they appear in archives. The entry for NSBezierPath lets
    // initWithCoder receive a stored platform path as a QMArchivedBezierPath.
    ArchiveClassRegistry::registerClass<QMPath>(QStringLiteral("QMPath"), QStringLiteral("NSObject"));
    ArchiveClassRegistry::registerClass<QMPathPoint>(QStringLiteral("QMPathPoint"), QStringLiteral("NSObject"));
    ArchiveClassRegistry::registerClass<QMArchivedBezierPath>(QStringLiteral("NSBezierPath"),
                                                              QStringLiteral("NSObject"));
}
