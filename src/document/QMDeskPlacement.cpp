// Where new canvases go on a desk and how selected canvases are arranged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMMenuItemCanvasAlignment.h"
#include "document/QMMenuItemCanvasSize.h"

namespace {


// Carries one rectangle side or any straight stretch from a to b. The order of the ends doesn't
// affect the distance and crossing results, since both ends count as part of the segment.
struct Segment {
    qm::Point a;
    qm::Point b;
};

// hypot avoids the overflow or underflow that squaring very large or very small differences by
// hand could cause.
double distance(qm::Point p, qm::Point q)
{
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Distance from p to the segment: the projection clamped to the segment's ends.
double distanceToSegment(qm::Point p, const Segment &s)
{
    const double dx = s.b.x - s.a.x;
    const double dy = s.b.y - s.a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // A segment whose ends coincide has no direction to project on, so t stays 0 and the result is
    // the distance to a. For a segment from (0,0) to (10,0) and p (14,3), t is 1.4, gets clamped
    // to 1, and the distance is 5, measured to the end (10,0).
    double t = lengthSquared > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, qm::Point(s.a.x + t * dx, s.a.y + t * dy));
}

// The outline of a blocking rectangle: left, right, top, bottom.
std::vector<Segment> edges(const qm::Rect &r)
{
    // The order is part of the contract: bestPositionForNewCanvasOfSizeNearToPoint picks indices 0
    // and 1 as the vertical sides and 2 and 3 as the horizontal ones. Reordering the list would
    // make it pair parallel sides and lose their crossings.
    return {{{r.minX(), r.minY()}, {r.minX(), r.maxY()}},
            {{r.maxX(), r.maxY()}, {r.maxX(), r.minY()}},
            {{r.minX(), r.maxY()}, {r.maxX(), r.maxY()}},
            {{r.maxX(), r.minY()}, {r.minX(), r.minY()}}};
}

// Where the infinite line through p with the direction meets the rectangle's outline: both
// crossings, or none when the line misses or only grazes one point.
std::vector<qm::Point> lineCrossings(const qm::Rect &r, qm::Point p, qm::Point direction)
{
    std::vector<qm::Point> found;
    int index = 0;
    for (const Segment &edge : edges(r)) {
        ++index;
        const double ex = edge.b.x - edge.a.x;
        const double ey = edge.b.y - edge.a.y;
        const double cross = direction.x * ey - direction.y * ex;
        // A zero cross product means the edge runs parallel to the line, and dividing by it would
        // give no usable s. With the vertical and horizontal directions passed here, this drops
        // one pair of sides and leaves the opposite pair to supply both crossings.
        if (std::fabs(cross) < qm::kGeometryTolerance)
            continue;
        // p + s·direction = edge.a + u·(edge.b - edge.a), solved for s.
        const double s = ((edge.a.x - p.x) * ey - (edge.a.y - p.y) * ex) / cross;
        // s may be negative, so crossings behind p count too. With a rectangle from (0,0) to
        // (10,10), p (4,20) and direction (0,1), the top edge gives s = -10 and the crossing
        // (4,10).
        const qm::Point crossing(p.x + s * direction.x, p.y + s * direction.y);
        // The solution lies on the endless extension of the edge, so crossings beyond the edge's
        // ends have to be dropped.
        if (distanceToSegment(crossing, edge) >= qm::kGeometryTolerance)
            continue;
        if (found.size() == 1 && (index == 2 || index == 3) && std::fabs(crossing.x - found[0].x) < qm::kGeometryTolerance
            && std::fabs(crossing.y - found[0].y) < qm::kGeometryTolerance)
            continue;
        found.push_back(crossing);
        if (found.size() == 2)
            break;
    }
    // A lone crossing means the line merely touched the outline, so callers get either two points
    // or an empty list.
    if (found.size() != 2)
        found.clear();
    return found;
}

// Crossings of two segments, ends included, without tolerance.
bool segmentCrossing(const Segment &s1, const Segment &s2, qm::Point &result)
{
    const double rx = s1.b.x - s1.a.x, ry = s1.b.y - s1.a.y;
    const double sx = s2.b.x - s2.a.x, sy = s2.b.y - s2.a.y;
    const double cross = rx * sy - ry * sx;
    if (cross == 0)
        return false;
    const double qpx = s2.a.x - s1.a.x, qpy = s2.a.y - s1.a.y;
    const double t = (qpx * sy - qpy * sx) / cross;
    const double u = (qpx * ry - qpy * rx) / cross;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return false;
    result = qm::Point(s1.a.x + t * rx, s1.a.y + t * ry);
    return true;
}

// Keeps the first occurrence, so the list stays in the order of insertion. That order decides
// between equally near candidates later on.
void addCandidate(std::vector<qm::Point> &candidates, qm::Point p)
{
    if (std::find(candidates.begin(), candidates.end(), p) == candidates.end())
        candidates.push_back(p);
}

// Strictly inside: within by the point-in-rectangle rule and off every edge.
bool isStrictlyInside(const qm::Rect &r, qm::Point p)
{
    if (!r.contains(p))
        return false;
    // Candidates are corners or crossings and so lie on the outline of at least one rectangle.
    // Points on an outline must pass as free, or the search would throw away its own results.
    for (const Segment &edge : edges(r))
        if (distanceToSegment(p, edge) < qm::kGeometryTolerance)
            return false;
    return true;
}

bool isFinitePoint(qm::Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The members that lie on the desk; others are not the desk's to move.
std::vector<std::shared_ptr<QMCanvas>> deskCanvases(const QMDesk *desk, const QMDesk::CanvasSet &canvases)
{
    // Keeps the set's iteration order, which the stable sorts later fall back on for ties. Null
    // entries are dropped here, so the arranging code can dereference without checking.
    std::vector<std::shared_ptr<QMCanvas>> result;
    for (const auto &canvas : canvases)
        if (canvas && canvas->desk() == desk)
            result.push_back(canvas);
    return result;
}

qm::Rect unionOfBounds(const std::vector<std::shared_ptr<QMCanvas>> &canvases)
{
    // Starting from the null rectangle rather than a default one keeps the origin from being drawn
    // into the union. Empty canvases are skipped, and if none is left the caller gets a default
    // rectangle instead of the null one.
    qm::Rect united = qm::Rect::null();
    for (const auto &canvas : canvases)
        if (!canvas->bounds().isEmpty())
            united = united.unionWith(canvas->bounds());
    return united.isNull() ? qm::Rect() : united;
}

qm::Point centre(const QMCanvas &canvas)
{
    const qm::Rect b = canvas.bounds();
    return qm::Point(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
}

// A distance as the whole number the grid's nearest-canvas search compares.
std::int64_t wholeDistance(double d)
{
    // The negated comparison also catches NaN and infinity. Converting such values, or ones beyond
    // the 64-bit range, to an integer would be undefined behaviour.
    if (!(d < 9.2e18))
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(d);
}

} // namespace

// Places the canvas one gap to the right of everything on the desk with the top edges level.
// Positions are lower left corners with y growing upwards: for bounds at (0,0) of 400 × 300, a 100
// × 200 canvas gets y = 100.
qm::Point QMDesk::bestPositionForNewCanvasOfSize(qm::Size size) const
{
    const qm::Rect b = bounds();
    return qm::Point(b.origin.x + b.size.width + kHorizontalCanvasGap, b.origin.y + b.size.height - size.height);
}

// Treats point as the wished centre of the new canvas. Each existing canvas is grown by the gap
// plus half the new size, which reduces the question of overlap to whether a single point lies
// inside a grown rectangle. If the point is free it is used as is; otherwise the nearest free
// candidate on the grown outlines replaces it.
qm::Point QMDesk::bestPositionForNewCanvasOfSizeNearToPoint(qm::Size size, qm::Point point) const
{
    const double w = size.width, h = size.height;
    // NaN or infinite input would spoil the distance comparisons below, so it goes to the
    // placement beside the existing canvases.
    if (!isFinitePoint(point) || !std::isfinite(w) || !std::isfinite(h))
        return bestPositionForNewCanvasOfSize(size);
    const double mx = std::floor(kHorizontalCanvasGap + w / 2);
    const double my = std::floor(kVerticalCanvasGap + h / 2);
    std::vector<qm::Rect> blocking;
    for (const auto &canvas : m_canvases) {
        const qm::Rect r = canvas->bounds();
        blocking.emplace_back(r.origin.x - mx, r.origin.y - my, r.size.width + 2 * mx, r.size.height + 2 * my);
    }
    const bool blocked = std::any_of(blocking.begin(), blocking.end(), [&](const qm::Rect &e) { return e.contains(point); });
    qm::Point chosen = point;
    if (blocked) {
        // The nearest free point on a union of upright rectangles is either straight across or
        // straight up or down from the point, at a corner, or where two outlines cross. The three
        // loops collect these kinds in turn.
        std::vector<qm::Point> candidates;
        for (const qm::Rect &e : blocking)
            for (qm::Point corner : {qm::Point(e.minX(), e.minY()), qm::Point(e.maxX(), e.minY()),
                                     qm::Point(e.minX(), e.maxY()), qm::Point(e.maxX(), e.maxY())})
                addCandidate(candidates, corner);
        for (const qm::Rect &e : blocking)
            for (qm::Point direction : {qm::Point(0, 1), qm::Point(1, 0)})
                for (qm::Point crossing : lineCrossings(e, point, direction))
                    addCandidate(candidates, crossing);
        // Starting j at i + 1 visits each pair once. Both assignments of horizontal and vertical
        // sides are tried, because either rectangle's top or bottom may cut the other's left or
        // right side.
        for (std::size_t i = 0; i < blocking.size(); ++i) {
            for (std::size_t j = i + 1; j < blocking.size(); ++j) {
                const std::vector<Segment> first = edges(blocking[i]);
                const std::vector<Segment> second = edges(blocking[j]);
                // Left and right edges are vertical, top and bottom horizontal.
                for (const auto &[horizontal, vertical] : {std::pair{&first, &second}, std::pair{&second, &first}})
                    for (int hi : {2, 3})
                        for (int vi : {0, 1}) {
                            qm::Point crossing;
                            if (segmentCrossing((*horizontal)[hi], (*vertical)[vi], crossing))
                                addCandidate(candidates, crossing);
                        }
            }
        }
        // A corner or crossing of one rectangle may be buried in another, where the new canvas
        // would come too close to that other canvas.
        std::erase_if(candidates, [&](qm::Point p) {
            return std::any_of(blocking.begin(), blocking.end(), [&](const qm::Rect &e) { return isStrictlyInside(e, p); });
        });
        // Never empty in theory (the top right corner of the rightmost rectangle is free);
        // the fallback keeps odd geometry from producing nothing.
        if (candidates.empty())
            return bestPositionForNewCanvasOfSize(size);
        chosen = candidates.front();
        double best = distance(chosen, point);
        for (qm::Point candidate : candidates) {
            const double d = distance(candidate, point);
            // The strict comparison keeps the earlier candidate on a tie, so corners win over
            // straight crossings, and those over crossings of two outlines. For one grown
            // rectangle from (0,0) to (100,100) and the point (30,50), the choice is (0,50) at
            // distance 30.
            if (d < best) {
                best = d;
                chosen = candidate;
            }
        }
    }
    // Turns the centre back into the lower left corner: a 200 × 100 canvas centred on (300,300) is
    // placed at (200,250). Rounding the halves down adds no fraction to the position for odd
    // sizes.
    return qm::Point(chosen.x - std::floor(w / 2), chosen.y - std::floor(h / 2));
}

// ---- Menus ---------------------------------------------------------------------------------

namespace {

// Adds nothing to an empty menu or after another separator, so a group can ask for one without
// checking what precedes it.
void addSeparatorItemIfNeeded(qm::MenuItem &menu)
{
    if (!menu.submenu.empty() && !menu.submenu.back()->isSeparator)
        menu.submenu.push_back(qm::MenuItem::separator());
}

// The disabled item serves as a caption that can't be chosen.
void addHeader(qm::MenuItem &menu, const QString &title)
{
    auto header = qm::MenuItem::make(title);
    header->enabled = false;
    menu.submenu.push_back(header);
}

} // namespace

// Offers one item for the selected canvas's size, or a default size without a selection, followed
// by the fixed table of device and icon sizes. Each size item carries the given point, so the
// place asked for travels with the choice.
std::shared_ptr<qm::MenuItem> QMDesk::menuForCanvasCreationAtPoint(qm::Point point)
{
    auto menu = qm::MenuItem::make(QStringLiteral("Add Canvas Menu"));
    const auto add = [&](const QString &label, double width, double height, bool icon) {
        // Whole numbers in the title as in the size; a damaged size must not overflow.
        const auto whole = [](double v) { return std::isfinite(v) ? qint64(std::clamp(v, -1e15, 1e15)) : qint64(0); };
        auto item = QMMenuItemCanvasSize::make(
            QStringLiteral("(%1 \u00d7 %2) %3").arg(whole(width)).arg(whole(height)).arg(label), width, height, icon);
        item->position = point;
        item->hasPosition = true;
        // Size items are sent to the document, while the items of the alignment menu are sent to
        // the desk itself.
        item->target = m_document;
        menu->submenu.push_back(item);
    };
    if (!m_selectedCanvases.empty()) {
        // With several canvases selected, only the first in the set's order lends its size.
        const auto &canvas = *m_selectedCanvases.begin();
        // Fractions are cut off, so a canvas 199.7 wide offers 199.
        add(QStringLiteral("Size of ") + canvas->name(), std::trunc(canvas->width()), std::trunc(canvas->height()), false);
    } else {
        add(QStringLiteral("Default"), 200, 200, false);
    }
    struct Entry {
        // A null header continues the current group, an empty string starts a group with just a
        // separator, and other text adds a separator and a caption. The null test therefore has to
        // come before the first character is read.
        const char *header; // starts a group
        const char *label;
        double width, height;
        bool icon;
    };
    static const Entry entries[] = {
        {"iPhone 6 Plus", "Portrait", 414, 736, false},
        {nullptr, "Landscape", 736, 414, false},
        {"iPhone 6", "Portrait", 375, 667, false},
        {nullptr, "Landscape", 667, 375, false},
        {"iPhone 5/5s", "Portrait", 320, 568, false},
        {nullptr, "Landscape", 568, 320, false},
        {"iPhone 4/4s", "Portrait", 320, 480, false},
        {nullptr, "Landscape", 480, 320, false},
        {"iPad", "Portrait", 768, 1024, false},
        {nullptr, "Landscape", 1024, 768, false},
        {"Apple Watch", "Smaller", 136, 170, false},
        {nullptr, "Bigger", 156, 195, false},
        {"iOS Icons", "iPhone", 60, 60, true},
        {nullptr, "iPad", 76, 76, true},
        {nullptr, "iOS Settings", 29, 29, true},
        {nullptr, "iOS Spotlight Search", 40, 40, true},
        {"", "Mac Icon", 512, 512, true}, // after a separator, without a header
    };
    for (const Entry &entry : entries) {
        if (entry.header) {
            addSeparatorItemIfNeeded(*menu);
            if (*entry.header)
                addHeader(*menu, QString::fromUtf8(entry.header));
        }
        add(QString::fromUtf8(entry.label), entry.width, entry.height, entry.icon);
    }
    return menu;
}

std::shared_ptr<qm::MenuItem> QMDesk::menuForAlignmentOfCanvases(const CanvasSet &canvases, qm::Point point)
{
    (void)point;
    auto menu = qm::MenuItem::make(QStringLiteral("Align Canvases"));
    // Titles, images and alignmentType share one index: 0 is row, 1 is column, 2 is grid.
    // alignCanvasesType interprets the same numbers, so a new entry must be added in all of these
    // places.
    const QString titles[] = {QStringLiteral("Arrange Canvases into Row"), QStringLiteral("Arrange Canvases into Column"),
                              QStringLiteral("Arrange Canvases into Grid")};
    qm::Image (*const images[])(double) = {QMStylebook::imageOfIconArrangeInRow, QMStylebook::imageOfIconArrangeInColumn,
                                           QMStylebook::imageOfIconArrangeInGrid};
    // Sharp on screens of two pixels a point and above; the menu shows it at its size in points.
    constexpr double kMenuImageScale = 2;
    for (std::uint64_t type = 0; type < 3; ++type) {
        auto item = std::make_shared<QMMenuItemCanvasAlignment>();
        item->title = titles[type];
        item->image = images[type](kMenuImageScale);
        item->action = QStringLiteral("alignCanvases:");
        item->canvases = canvases;
        item->alignmentType = type;
        item->target = this;
        menu->submenu.push_back(item);
    }
    return menu;
}

// ---- Arrangement -----------------------------------------------------------------------------

void QMDesk::alignCanvases(const QMMenuItemCanvasAlignment &item)
{
    alignCanvasesType(item.canvases, item.alignmentType);
}

// Lines the canvases up in a row with level tops or a column with level left edges, centred on the
// area they occupied before. Type 2 goes to the grid, larger values do nothing, and canvases of
// other desks are ignored.
void QMDesk::alignCanvasesType(const CanvasSet &set, std::uint64_t type)
{
    if (type == 2) {
        alignCanvasesToGrid(set);
        return;
    }
    std::vector<std::shared_ptr<QMCanvas>> canvases = deskCanvases(this, set);
    if (canvases.empty() || type > 1)
        return;
    // Taken before the first setPosition, because moving canvases changes the bounds that the
    // centring relies on.
    const qm::Rect united = unionOfBounds(canvases);
    double width = 0, height = 0;
    for (const auto &canvas : canvases) {
        if (type == 0) {
            width += canvas->width();
            height = std::max(height, canvas->height());
        } else {
            width = std::max(width, canvas->width());
            height += canvas->height();
        }
    }
    // The empty case has returned already, so the unsigned subtraction can't wrap; a single canvas
    // gets no gap.
    const double gaps = double(canvases.size() - 1);
    if (type == 0)
        width += kHorizontalCanvasGap * gaps;
    else
        height += kVerticalCanvasGap * gaps;
    const double x0 = united.origin.x + united.size.width / 2 - width / 2;
    const double top = united.origin.y + united.size.height / 2 + height / 2;
    // Exact positions give the order; canvases of (nearly) equal position keep the set's order.
    if (type == 0) {
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const auto &a, const auto &b) { return a->position().x < b->position().x; });
        double x = x0;
        for (const auto &canvas : canvases) {
            // Subtracting the height turns the common top into a lower left corner: with top at
            // 300, canvases 300 and 200 high get y = 0 and y = 100.
            canvas->setPosition(qm::Point(x, top - canvas->height()));
            x += canvas->width() + kHorizontalCanvasGap;
        }
    } else {
        // Descending, because y grows upwards and the column is filled from the top down.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const auto &a, const auto &b) { return a->position().y > b->position().y; });
        double y = top;
        for (const auto &canvas : canvases) {
            canvas->setPosition(qm::Point(x0, y - canvas->height()));
            y -= canvas->height() + kVerticalCanvasGap;
        }
    }
}

// Derives guide points from the present layout, gives each cell the nearest canvas still unplaced,
// then sizes columns and rows to their largest members. This keeps canvases roughly where they
// were relative to each other.
void QMDesk::alignCanvasesToGrid(const CanvasSet &set)
{
    const std::vector<std::shared_ptr<QMCanvas>> canvases = deskCanvases(this, set);
    const std::size_t n = canvases.size();
    if (n == 0)
        return;
    const qm::Rect united = unionOfBounds(canvases);
    // Gives the smallest square-like grid that is at least as wide as it is high in cells. Five
    // canvases yield 3 columns and, rounded up, 2 rows, so there are enough cells for all.
    const auto cols = std::size_t(std::ceil(std::sqrt(double(n))));
    const std::size_t rows = (n + cols - 1) / cols;

    std::vector<std::shared_ptr<QMCanvas>> byX = canvases, byY = canvases;
    std::stable_sort(byX.begin(), byX.end(), [](const auto &a, const auto &b) { return centre(*a).x < centre(*b).x; });
    std::stable_sort(byY.begin(), byY.end(), [](const auto &a, const auto &b) { return centre(*a).y > centre(*b).y; });
    std::vector<double> guideX(cols), guideY(rows);
    // Samples the sorted centres at steps of one column's worth of canvases. With 5 canvases in 2
    // rows, the guides come from ranks 0, 2 and 4; for the rows, steps of 3 give ranks 0 and 3.
    // The min keeps the index within the list.
    for (std::size_t c = 0; c < cols; ++c)
        guideX[c] = centre(*byX[std::min(c * rows, n - 1)]).x;
    for (std::size_t r = 0; r < rows; ++r)
        guideY[r] = centre(*byY[std::min(r * cols, n - 1)]).y;

    std::vector<std::shared_ptr<QMCanvas>> remaining = canvases, ordered;
    for (std::size_t r = 0; r < rows && !remaining.empty(); ++r) {
        for (std::size_t c = 0; c < cols && !remaining.empty(); ++c) {
            const qm::Point guide(guideX[c], guideY[r]);
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            // If no distance compares as smaller, for instance because of NaN, the first remaining
            // canvas is taken, so the cell is still filled.
            std::size_t chosen = 0;
            for (std::size_t i = 0; i < remaining.size(); ++i) {
                const double d = distance(centre(*remaining[i]), guide);
                // best holds a whole number, so small differences don't displace an earlier
                // canvas: after 10.7 is stored as 10, a later 10.2 is not less and the first one
                // stays.
                if (d < double(best)) {
                    best = wholeDistance(d);
                    chosen = i;
                }
            }
            ordered.push_back(remaining[chosen]);
            // Removing the canvas prevents a second placement. The order of ordered is now the
            // cell order, row by row from the top left.
            remaining.erase(remaining.begin() + std::ptrdiff_t(chosen));
        }
    }

    std::vector<double> colWidth(cols, 0), rowHeight(rows, 0);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        // The index alone gives the cell: with 3 columns, index 4 is column 1 of row 1, counted
        // from zero.
        colWidth[i % cols] = std::max(colWidth[i % cols], ordered[i]->width());
        rowHeight[i / cols] = std::max(rowHeight[i / cols], ordered[i]->height());
    }
    double width = kHorizontalCanvasGap * double(cols - 1), height = kVerticalCanvasGap * double(rows - 1);
    for (double w : colWidth)
        width += w;
    for (double h : rowHeight)
        height += h;

    // Half the difference goes to each side. If the grid is larger than the old area, the
    // difference is negative and the grid spreads evenly beyond it.
    const double x0 = united.origin.x + (united.size.width - width) / 2;
    double top = united.origin.y + united.size.height - (united.size.height - height) / 2;
    for (std::size_t r = 0; r < rows; ++r) {
        const double bottom = top - rowHeight[r];
        double x = x0;
        for (std::size_t c = 0; c < cols; ++c) {
            const std::size_t index = r * cols + c;
            // The last row may be short: 5 canvases in 3 columns leave index 5 without one.
            if (index < ordered.size()) {
                QMCanvas &canvas = *ordered[index];
                // Centres the canvas in its cell both ways: a canvas 200 wide in a column 300 wide
                // is set 50 in from the column's left edge.
                canvas.setPosition(qm::Point(x + (colWidth[c] - canvas.width()) / 2,
                                             bottom + (rowHeight[r] - canvas.height()) / 2));
            }
            x += colWidth[c] + kHorizontalCanvasGap;
        }
        top = bottom - kVerticalCanvasGap;
    }
}
