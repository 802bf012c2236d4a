/*
 * Appends rectangle outlines whose corners are built from tabulated lines and cubic curves. The
 * dispatcher compares both sides with the length two full corners need and hands over to one of
 * five constructions. Each of these caps the radius by the shorter side and sets up a Frame, which
 * maps corner coordinates onto the four corners. The outline runs clockwise in y-up space from a
 * point on the top edge. The helpers draw from wherever the path stands, so each step must leave
 * the pen where the next one begins.
 */
#include "foundation/ContinuousCorners.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Half the length of edge a corner takes, in units of the effective radius.
constexpr double kCornerSpan = 1.52866483;
// Twice kCornerSpan to within a millionth: the side length, in radii, that two full corners fill.
constexpr double kShortSideFactor = 3.0573299;

// Drawing order of the outline. The values index kLongCorners and the rounded arrays, so all three
// must keep the same order.
enum Corner { TopRight, BottomRight, BottomLeft, TopLeft };

struct UV {
    double u, v;
};

// Corner coordinates: u runs back along the edge the outline arrives on, v along the edge it
// leaves on, both in units of the effective radius l.
struct Frame {
    double minX, midX, maxX, minY, midY, maxY, l;

    Frame(const Rect &rect, double l_)
        : minX(rect.minX()), midX(rect.midX()), maxX(rect.maxX()), minY(rect.minY()), midY(rect.midY()),
          maxY(rect.maxY()), l(l_)
    {
    }

    Point at(Corner c, UV p) const
    {
        // x and y swap roles from corner to corner because the arriving edge alternates between
        // horizontal and vertical. In a rectangle from 0 to 100 with l = 10, {1.5, 0.5} is (85,
        // 95) at TopRight and (95, 15) at BottomRight.
        switch (c) {
        case TopRight:
            return {maxX - p.u * l, maxY - p.v * l};
        case BottomRight:
            return {maxX - p.v * l, minY + p.u * l};
        case BottomLeft:
            return {minX + p.u * l, minY + p.v * l};
        case TopLeft:
            break;
        }
        return {minX + p.v * l, maxY - p.u * l};
    }

    Point corner(Corner c) const { return at(c, {0, 0}); }

    void line(BezierPath &path, Corner c, UV p) const { path.lineTo(at(c, p)); }
    void curve(BezierPath &path, Corner c, UV end, UV c1, UV c2) const
    {
        path.curveTo(at(c, end), at(c, c1), at(c, c2));
    }
};

// Radius and rectangle from outside may be anything; a negative or undefined radius would
// throw the corners outside the rectangle.
double sanitizedRadius(double r)
{
    return std::isfinite(r) && r > 0 ? r : 0;
}

double effectiveRadius(const Rect &rect, double r)
{
    // At the cap, two corners use up the shorter side exactly. A 100 by 40 rectangle allows 20 /
    // 1.52866483 = 13.08, so a radius of 20 becomes 13.08 while 10 stays 10.
    return std::min(r, std::min(rect.width(), rect.height()) * 0.5 / kCornerSpan);
}

// Construction 1, per corner: line; curve (end, c1, c2); line; curve; curve.
struct LongCorner {
    UV line1;
    UV curve1[3];
    UV line2;
    UV curve2[3];
    UV curve3[3];
};

// One row per Corner value; the rows agree to within a few millionths. v is 0 where a corner
// starts and u is 0 where it ends, which puts both ends on the edges of the rectangle.
constexpr LongCorner kLongCorners[4] = {
    {{1.52866471, 0},
     {{0.66993427, 0.065496}, {1.08849323, 0}, {0.86840689, 0}},
     {0.63149399, 0.074911},
     {{0.07491176, 0.63149399}, {0.37282392, 0.16905899}, {0.16906013, 0.37282401}},
     {{0, 1.52866483}, {0, 0.86840701}, {0, 1.08849299}}},
    {{1.52866471, 0},
     {{0.66993493, 0.06549569}, {1.08849323, 0}, {0.86840689, 0}},
     {0.63149399, 0.07491111},
     {{0.07491111, 0.63149399}, {0.37282392, 0.16905883}, {0.16905883, 0.37282392}},
     {{0, 1.52866471}, {0, 0.86840689}, {0, 1.08849323}}},
    {{1.52866483, 0},
     {{0.66993397, 0.06549569}, {1.08849299, 0}, {0.86840701, 0}},
     {0.63149399, 0.07491111},
     {{0.074911, 0.63149399}, {0.37282401, 0.16905883}, {0.16906001, 0.37282392}},
     {{0, 1.52866471}, {0, 0.86840689}, {0, 1.08849323}}},
    {{1.52866483, 0},
     {{0.66993397, 0.065496}, {1.08849299, 0}, {0.86840701, 0}},
     {0.63149399, 0.074911},
     {{0.074911, 0.63149399}, {0.37282401, 0.16906001}, {0.16906001, 0.37282401}},
     {{0, 1.52866483}, {0, 0.86840701}, {0, 1.08849299}}},
};

// Constructions 2a and 2b round each short end with two corners that meet in its middle. The
// corner that arrives along a long edge starts after a line on that edge (at 1.52866483 r from
// the corner), and ends where the end's middle begins; the other leaves the end's middle and
// finishes on the next long edge.
void arrivingFromLongEdge(BezierPath &path, const Frame &f, Corner c, bool wide)
{
    // Rounded 2a: 0.99544263, 0.10012127 ... ; rounded 2b uses its own rounding of the same curve.
    if (wide) {
        // The first curve starts at the current point, so the caller must have drawn its line
        // along the long edge before. The last one stops at v = 1.452, short of the middle that
        // capped corners reach at 1.529; the caller covers the gap with curveToPoint.
        f.curve(path, c, {0.99544263, 0.10012127}, {1.63527834, 0}, {1.2988404, 0});
        f.line(path, c, {0.93667978, 0.11451437});
        f.curve(path, c, {0.00000051, 1.45223188}, {0.37430558, 0.31920183}, {0.00000051, 0.85376567});
    } else {
        f.curve(path, c, {0.99544269, 0.10012137}, {1.63527822, 0}, {1.29884028, 0});
        f.line(path, c, {0.93667972, 0.11451442});
        f.curve(path, c, {0, 1.45223165}, {0.37430552, 0.31920189}, {0, 0.85376549});
    }
}

// The pen must stand in the middle of the short end. The arriving corner is drawn in reverse: a
// line to u = 1.452, then two curves, the second running out to 2.308 l along the long edge.
void leavingTowardsLongEdge(BezierPath &path, const Frame &f, Corner c, bool wide)
{
    if (wide) {
        f.line(path, c, {1.45223165, 0});
        f.curve(path, c, {0.11451438, 0.93667978}, {0.85376561, 0}, {0.31920174, 0.37430558});
        f.curve(path, c, {0, 2.30815363}, {0, 1.2988404}, {0, 1.63527834});
    } else {
        f.line(path, c, {1.45223153, 0});
        f.curve(path, c, {0.11451442, 0.93667936}, {0.85376573, 0.00000001}, {0.31920189, 0.37430537});
        f.curve(path, c, {0, 2.30815387}, {0, 1.2988404}, {0, 1.63527822});
    }
}

void curveToPoint(BezierPath &path, Point p)
{
    // With both control points on the end point the segment is straight, yet it stays a curve
    // element.
    path.curveTo(p, p, p);
}

} // namespace

// Picks by the requested radius, before any capping. Radius 10 gives t = 30.57: 100 by 100 takes
// construction 1, 100 by 20 takes 2a, 20 by 100 takes 2b, 20 by 30 takes 3a, and 20 by 20 takes
// 3b. A side of exactly t counts as short.
void addIosRoundedRect(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                       bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded)
{
    const Rect r = rect.standardized();
    const double t = kShortSideFactor * sanitizedRadius(cornerRadius);
    const double w = r.width();
    const double h = r.height();
    auto *construction = &addIosRoundedRect1;
    if (w > t)
        construction = h > t ? &addIosRoundedRect1 : &addIosRoundedRect2a;
    else if (h > t)
        construction = &addIosRoundedRect2b;
    else
        construction = h > w ? &addIosRoundedRect3a : &addIosRoundedRect3b;
    construction(path, r, cornerRadius, isTopRightRounded, isBottomRightRounded, isBottomLeftRounded,
                 isTopLeftRounded);
}

void addIosRoundedRect1(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                        bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded)
{
    const Rect r = rect.standardized();
    const Frame f(r, effectiveRadius(r, sanitizedRadius(cornerRadius)));
    const bool rounded[4] = {isTopRightRounded, isBottomRightRounded, isBottomLeftRounded, isTopLeftRounded};
    // A rounded top-left corner ends here, so closing adds no length; after a square one closePath
    // draws the missing piece of the top edge.
    path.moveTo({f.minX + kCornerSpan * f.l, f.maxY});
    for (int i = 0; i < 4; ++i) {
        const Corner c = Corner(i);
        if (!rounded[i]) {
            path.lineTo(f.corner(c));
            continue;
        }
        const LongCorner &k = kLongCorners[i];
        f.line(path, c, k.line1);
        f.curve(path, c, k.curve1[0], k.curve1[1], k.curve1[2]);
        f.line(path, c, k.line2);
        f.curve(path, c, k.curve2[0], k.curve2[1], k.curve2[2]);
        f.curve(path, c, k.curve3[0], k.curve3[1], k.curve3[2]);
    }
    path.closePath();
}

void addIosRoundedRect2a(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded)
{
    const Rect rr = rect.standardized();
    const double r = sanitizedRadius(cornerRadius);
    const Frame f(rr, effectiveRadius(rr, r));
    // Taken from the requested radius, not the capped one. The dispatcher comes here for widths
    // above twice this inset, so the two insets cannot overlap: 100 by 40 with radius 20 has an
    // inset of 30.57, while l is 13.08.
    const double edgeInset = kCornerSpan * r;
    const Point start(f.minX + 2.00593972 * f.l, f.maxY);
    path.moveTo(start);

    // Right end: top-right arrives along the top edge, bottom-right leaves along the bottom.
    if (isTopRightRounded) {
        path.lineTo({f.maxX - edgeInset, f.maxY});
        arrivingFromLongEdge(path, f, TopRight, true);
        curveToPoint(path, {f.maxX, f.midY});
    } else {
        path.lineTo(f.corner(TopRight));
    }
    // After a rounded corner the pen is already here; after a square one this draws the upper half
    // of the side, so that the next corner can start from the middle.
    path.lineTo({f.maxX, f.midY});
    if (isBottomRightRounded) {
        leavingTowardsLongEdge(path, f, BottomRight, true);
        path.lineTo({f.minX + edgeInset, f.minY});
    } else {
        path.lineTo(f.corner(BottomRight));
    }

    // Left end: the right end turned by 180 degrees.
    if (isBottomLeftRounded) {
        // A rounded bottom-right corner has already drawn the bottom edge up to the inset; after a
        // square one the arriving curve would otherwise start from that corner.
        if (!isBottomRightRounded)
            path.lineTo({f.minX + edgeInset, f.minY});
        arrivingFromLongEdge(path, f, BottomLeft, true);
        curveToPoint(path, {f.minX, f.midY});
    } else {
        path.lineTo(f.corner(BottomLeft));
    }
    path.lineTo({f.minX, f.midY});
    if (isTopLeftRounded) {
        leavingTowardsLongEdge(path, f, TopLeft, true);
        path.lineTo({f.minX + edgeInset, f.maxY});
    } else {
        path.lineTo(f.corner(TopLeft));
    }
    // The top-left corner leaves the pen at the inset or in the corner itself, and this line
    // covers the rest of the top edge.
    path.lineTo(start);
    path.closePath();
}

void addIosRoundedRect2b(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded)
{
    const Rect rr = rect.standardized();
    const double r = sanitizedRadius(cornerRadius);
    const Frame f(rr, effectiveRadius(rr, r));
    const double edgeInset = kCornerSpan * r;
    path.moveTo({f.midX, f.maxY});

    // Top end: top-right leaves along the right edge, bottom-right arrives along it.
    if (isTopRightRounded)
        leavingTowardsLongEdge(path, f, TopRight, false);
    else
        path.lineTo(f.corner(TopRight));
    if (isBottomRightRounded) {
        path.lineTo({f.maxX, f.minY + edgeInset});
        arrivingFromLongEdge(path, f, BottomRight, false);
        curveToPoint(path, {f.midX, f.minY});
    } else {
        path.lineTo(f.corner(BottomRight));
    }
    path.lineTo({f.midX, f.minY});

    // Bottom end: the top end turned by 180 degrees.
    if (isBottomLeftRounded)
        leavingTowardsLongEdge(path, f, BottomLeft, false);
    else
        path.lineTo(f.corner(BottomLeft));
    if (isTopLeftRounded) {
        path.lineTo({f.minX, f.maxY - edgeInset});
        arrivingFromLongEdge(path, f, TopLeft, false);
        curveToPoint(path, {f.midX, f.maxY});
    } else {
        path.lineTo(f.corner(TopLeft));
    }
    // After a rounded top-left corner the pen is back at the start; after a square one closePath
    // draws the left half of the top edge.
    path.closePath();
}

namespace {

// Constructions 3a and 3b: each rounded corner is one curve over half the shorter side.
void capsuleCorner(BezierPath &path, const Frame &f, Corner c, bool rounded, bool standing)
{
    if (!rounded) {
        path.lineTo(f.corner(c));
        return;
    }
    // Both branches join {1.529, 0} to {0, 1.529} with one curve and differ in the last digits.
    // When the radius is capped, 1.529 l is half the shorter side, so neighbouring corners meet in
    // its middle.
    if (standing) {
        f.line(path, c, {kCornerSpan, 0});
        f.curve(path, c, {0, kCornerSpan}, {0.68440646, 0}, {0, 0.68440658});
    } else {
        f.line(path, c, {1.52866495, 0});
        f.curve(path, c, {0, kCornerSpan}, {0.68440676, 0}, {0, 0.68440658});
    }
}

void addCapsule(BezierPath &path, const Rect &rect, double cornerRadius, const bool rounded[4], bool standing)
{
    const Rect r = rect.standardized();
    const Frame f(r, effectiveRadius(r, sanitizedRadius(cornerRadius)));
    path.moveTo({f.midX, f.maxY});
    capsuleCorner(path, f, TopRight, rounded[0], standing);
    // The added midpoints lie on the long sides. For 20 by 30 with radius 10, l is 6.54, the
    // top-right curve ends 10 below the top and this line goes on to 15.
    if (standing)
        path.lineTo({f.maxX, f.midY});
    capsuleCorner(path, f, BottomRight, rounded[1], standing);
    if (!standing)
        path.lineTo({f.midX, f.minY});
    capsuleCorner(path, f, BottomLeft, rounded[2], standing);
    if (standing)
        path.lineTo({f.minX, f.midY});
    capsuleCorner(path, f, TopLeft, rounded[3], standing);
    path.closePath();
}

} // namespace

void addIosRoundedRect3a(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded)
{
    // The array follows the Corner order, which addCapsule indexes by number.
    const bool rounded[4] = {isTopRightRounded, isBottomRightRounded, isBottomLeftRounded, isTopLeftRounded};
    addCapsule(path, rect, cornerRadius, rounded, true);
}

void addIosRoundedRect3b(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded)
{
    const bool rounded[4] = {isTopRightRounded, isBottomRightRounded, isBottomLeftRounded, isTopLeftRounded};
    addCapsule(path, rect, cornerRadius, rounded, false);
}

BezierPath bezierPathWithIosRoundedRect(const Rect &rect, double cornerRadius, bool isTopRightRounded,
                                        bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded)
{
    BezierPath path;
    addIosRoundedRect(path, rect, cornerRadius, isTopRightRounded, isBottomRightRounded, isBottomLeftRounded,
                      isTopLeftRounded);
    return path;
}

BezierPath bezierPathWithIosRoundedRect(const Rect &rect, double cornerRadius)
{
    return bezierPathWithIosRoundedRect(rect, cornerRadius, true, true, true, true);
}

} // namespace qm
