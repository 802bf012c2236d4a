// "Merge Points": a run of neighbouring selected points becomes one point; merging the ends
// of one open contour closes it, merging ends of two open contours joins them.
#include <algorithm>

#include "graphics/QMPath.h"
#include "platform/Logger.h"

using qm::Point;

namespace {

// A segment that leads from the merged run to a point outside it.
struct FreeSide {
    // Plain index - 1 or + 1 without wrapping, so on a closed contour it can be -1 or the point
    // count. mergePoints reads it only when the two sides lie on different contours; both are then
    // open and the index is real.
    std::int64_t neighbourIndex; // the point outside the run
    std::int64_t contourIndex;
    Point handle;                // the run point's handle on that side, relative
    bool entering;
};

} // namespace

namespace {

// The control points as (contour, index) pairs in the given order, each point once; empty
// when one names no point of the path.
std::vector<std::pair<std::int64_t, std::int64_t>> pointsOf(const QMPath &path,
                                                            const std::vector<QMControlPoint> &controlPoints,
                                                            std::set<std::pair<std::int64_t, std::int64_t>> *members)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> result;
    for (const QMControlPoint &cp : controlPoints) {
        const std::int64_t c = cp.contourIndex, i = cp.index;
        // One bad entry empties the whole result, and both callers stop on that; members may then
        // be partly filled.
        if (c < 0 || c >= path.numberOfContours() || i < 0 || i >= std::int64_t(path.contours()[size_t(c)].size()))
            return {};
        if (members->insert({c, i}).second)
            result.push_back({c, i});
    }
    return result;
}

// A side is free unless it is the outer end of an open contour or its neighbour is selected too.
// In an open contour of 5 points, {1,2} and {0,4} have two free sides, {0,1} has one and {1,3} has
// four.
std::vector<FreeSide> freeSides(const QMPath &path, const std::vector<std::pair<std::int64_t, std::int64_t>> &points,
                                const std::set<std::pair<std::int64_t, std::int64_t>> &members)
{
    std::vector<FreeSide> sides;
    for (const auto &entry : points) {
        const std::int64_t c = entry.first, i = entry.second;
        const std::int64_t n = std::int64_t(path.contours()[size_t(c)].size());
        const bool closed = path.contoursClosedStatus()[size_t(c)];
        const auto has = [&](std::int64_t index) { return members.count({c, index}) > 0; };
        const bool previousCovered = (!closed && i == 0) || (i > 0 && has(i - 1)) || (closed && i == 0 && has(n - 1));
        const bool nextCovered = (!closed && i == n - 1) || (i < n - 1 && has(i + 1)) || (closed && i == n - 1 && has(0));
        const QMPathPoint &p = *path.contours()[size_t(c)][size_t(i)];
        if (!previousCovered)
            sides.push_back({i - 1, c, p.enteringControlPoint(), true});
        if (!nextCovered)
            sides.push_back({i + 1, c, p.exitingControlPoint(), false});
    }
    return sides;
}

} // namespace

// One free side means a run at an end of an open contour; two mean a run inside a contour, both
// ends of one, or ends of two. With none, no point is left to connect to; with more, the points do
// not form one run.
bool QMPath::isSetValidForMerging(const std::vector<QMControlPoint> &controlPoints) const
{
    std::set<std::pair<std::int64_t, std::int64_t>> members;
    const auto points = pointsOf(*this, controlPoints, &members);
    if (points.empty())
        return false;
    const size_t count = freeSides(*this, points, members).size();
    return count == 1 || count == 2;
}

void QMPath::mergePoints(const std::vector<QMControlPoint> &controlPoints)
{
    std::set<std::pair<std::int64_t, std::int64_t>> members;
    const auto points = pointsOf(*this, controlPoints, &members);
    if (points.size() < 2)
        return;
    std::set<std::int64_t> touched;
    Point sum;
    // The mean of the handles' positions: where the user saw the points.
    std::set<std::pair<std::int64_t, std::int64_t>> seen;
    for (const QMControlPoint &cp : controlPoints) {
        if (!seen.insert({cp.contourIndex, cp.index}).second)
            continue;
        // Only the first control point given for an anchor counts, so an anchor listed through
        // several handles is not weighted twice.
        sum = sum + cp.position;
        touched.insert(cp.contourIndex);
    }
    const std::vector<FreeSide> sides = freeSides(*this, points, members);
    if (sides.size() != 1 && sides.size() != 2)
        return;

    const FreeSide &first = sides[0];
    const FreeSide *second = sides.size() == 2 ? &sides[1] : nullptr;
    const std::int64_t c0 = first.contourIndex;
    std::set<std::int64_t> inC0;
    for (const auto &[c, i] : points)
        if (c == c0)
            inC0.insert(i);
    const std::int64_t m = *inC0.begin();

    const Point position = sum * (1.0 / double(points.size()));
    // With a single free side the other handle is (0,0). Otherwise the second side's handle goes
    // opposite the first's, even when both are of the same kind, as when the last points of two
    // contours meet.
    const Point other = second ? second->handle : Point();
    const Point entering = first.entering ? first.handle : other;
    const Point exiting = first.entering ? other : first.handle;
    const std::int64_t identifier = identifierOfPointAtIndex(m, c0);
    setPathPoint(QMPathPoint::pathPointWithId(identifier, position, entering, exiting), m, c0);
    // Highest index first, so the indexes still to be removed, and m as the lowest, stay valid.
    for (auto it = inC0.rbegin(); it != inC0.rend(); ++it)
        if (*it != m)
            removePathPointAtIndex(*it, c0);

    // Lowers a contour index by the number of deleted contours before it: contour 3 with {0,1,5}
    // deleted becomes 1.
    auto renumbered = [](std::int64_t contour, const std::set<std::int64_t> &deleted) {
        return contour - std::int64_t(std::distance(deleted.begin(), deleted.lower_bound(contour)));
    };

    if (second && second->contourIndex != c0) {
        const std::int64_t c1 = second->contourIndex;
        std::set<std::int64_t> inC1;
        for (const auto &[c, i] : points)
            if (c == c1)
                inC1.insert(i);
        for (auto it = inC1.rbegin(); it != inC1.rend(); ++it)
            removePathPointAtIndex(*it, c1);
        // The neighbour's index once the run is gone: with 4 points, removing {0,1} moves point 2
        // to index 0, while removing {2,3} leaves point 1 at 1.
        const std::int64_t target = inC1.count(0) ? 0 : second->neighbourIndex;
        // Other touched contours have no free side, so all their points were selected and they
        // vanish into the merged point.
        std::set<std::int64_t> deleted;
        for (std::int64_t c : touched)
            if (c != c0 && c != c1)
                deleted.insert(c);
        m_selectedPathPoints.clear();
        deleteContoursAtIndexes(deleted);
        const std::int64_t newC0 = renumbered(c0, deleted), newC1 = renumbered(c1, deleted);
        selectPathPointAtIndex(m, newC0, QMControlPointTypeCentral);
        connectPoint(m, newC0, target, newC1);
        return;
    }

    // On an open contour, two free sides with index 0 in the run mean that both its ends were
    // merged, so it closes at the merged point. A closed contour stays closed.
    if (second && inC0.count(0))
        setContour(c0, true);
    std::set<std::int64_t> deleted;
    for (std::int64_t c : touched)
        if (c != c0)
            deleted.insert(c);
    m_selectedPathPoints.clear();
    deleteContoursAtIndexes(deleted);
    selectPathPointAtIndex(m, renumbered(c0, deleted), QMControlPointTypeCentral);
}
