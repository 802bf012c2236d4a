#include "foundation/BezierCurveNearestPoint.h"

#include <algorithm>
#include <optional>
#include <cmath>

namespace qm {

namespace {

constexpr int kDegree = 5;
constexpr int kMaxDepth = 64;
constexpr int kStayAwayBoxes = 64;
const double kFlatEpsilon = std::ldexp(1.0, -65);

double dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

double squaredDistance(Point a, Point b)
{
    return dot(a - b, a - b);
}

int crossingCount(const Point *w)
{
    int count = 0;
    bool negative = w[0].y < 0;
    for (int i = 1; i <= kDegree; ++i) {
        const bool n = w[i].y < 0;
        if (n != negative)
            ++count;
        negative = n;
    }
    return count;
}

bool isControlPolygonFlat(const Point *w)
{
    const double a = w[0].y - w[kDegree].y;
    const double b = w[kDegree].x - w[0].x;
    const double c = w[0].x * w[kDegree].y - w[kDegree].x * w[0].y;
    const double norm = a * a + b * b;
    double maxAbove = 0;
    double maxBelow = 0;
    for (int i = 1; i < kDegree; ++i) {
        const double value = a * w[i].x + b * w[i].y + c;
        double distance = value * value / norm;
        if (value < 0)
            distance = -distance;
        maxAbove = std::max(maxAbove, distance);
        maxBelow = std::min(maxBelow, distance);
    }
    // Where the two lines parallel to the chord, through the extreme points, meet the x axis.
    const double intercept1 = -(c + maxAbove) / a;
    const double intercept2 = -(c + maxBelow) / a;
    const double error = 0.5 * std::fabs(intercept1 - intercept2);
    return error < kFlatEpsilon;
}

double chordXIntercept(const Point *w)
{
    const double dx = w[kDegree].x - w[0].x;
    const double dy = w[kDegree].y - w[0].y;
    return w[0].x - w[0].y * dx / dy;
}

} // namespace

Point QMEvaluateBezier(const Point *controlPoints, int degree, double t, Point *left, Point *right)
{
    Point level[kDegree + 1];
    degree = std::clamp(degree, 0, kDegree);
    std::copy(controlPoints, controlPoints + degree + 1, level);
    if (left)
        left[0] = level[0];
    if (right)
        right[degree] = level[degree];
    for (int i = 1; i <= degree; ++i) {
        for (int j = 0; j <= degree - i; ++j)
            level[j] = level[j] * (1 - t) + level[j + 1] * t;
        if (left)
            left[i] = level[0];
        if (right)
            right[degree - i] = level[degree - i];
    }
    return level[0];
}

namespace {

// QMEvaluateBezier's split of a degree-5 polygon at 0.5, with the same arithmetic, unrolled
// for the root search that splits some sixty times per root.
void halve(const Point *w, Point *left, Point *right)
{
    Point level[kDegree + 1];
    std::copy(w, w + kDegree + 1, level);
    left[0] = level[0];
    right[kDegree] = level[kDegree];
    for (int i = 1; i <= kDegree; ++i) {
        for (int j = 0; j <= kDegree - i; ++j)
            level[j] = level[j] * 0.5 + level[j + 1] * 0.5;
        left[i] = level[0];
        right[kDegree - i] = level[kDegree - i];
    }
}

// QMFindBezierRoots appending to one list: a root costs some sixty levels of subdivision, which
// should not each make a list of their own. Parts of the polygon that begin at or beyond
// skipFrom (in x, the curve parameter) are not searched.
void findRoots(const Point controlPoints[6], int depth, std::vector<double> &roots, double skipFrom)
{
    if (controlPoints[0].x >= skipFrom)
        return;
    switch (crossingCount(controlPoints)) {
    case 0:
        return;
    case 1:
        if (depth >= kMaxDepth) {
            roots.push_back((controlPoints[0].x + controlPoints[kDegree].x) / 2);
            return;
        }
        if (isControlPolygonFlat(controlPoints)) {
            roots.push_back(chordXIntercept(controlPoints));
            return;
        }
        break;
    default:
        // Only a multiple root keeps several crossings this deep; its middle stands for it.
        if (depth >= kMaxDepth) {
            roots.push_back((controlPoints[0].x + controlPoints[kDegree].x) / 2);
            return;
        }
        break;
    }
    Point left[kDegree + 1];
    Point right[kDegree + 1];
    halve(controlPoints, left, right);
    findRoots(left, depth + 1, roots, skipFrom);
    findRoots(right, depth + 1, roots, skipFrom);
}

} // namespace

std::vector<double> QMFindBezierRoots(const Point controlPoints[6], int depth)
{
    std::vector<double> roots;
    findRoots(controlPoints, depth, roots, INFINITY);
    return roots;
}

namespace {

// nearestParameterOnCurve, with the roots from skipFrom on left out.
double nearestParameter(Point point, Point startPoint, Point endPoint, Point controlPoint1, Point controlPoint2,
                        double skipFrom)
{
    // Schneider's table of the products of the Bernstein coefficients of a cubic and its derivative.
    static constexpr double z[3][4] = {
        {1.0, 0.6, 0.3, 0.1},
        {0.4, 0.6, 0.6, 0.4},
        {0.1, 0.3, 0.6, 1.0},
    };
    double t = 0;
    double best = squaredDistance(point, startPoint);
    // Nothing is nearer than the start when that is no distance at all.
    if (best == 0)
        return t;
    const Point v[4] = {startPoint, controlPoint1, controlPoint2, endPoint};
    Point c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = v[i] - point;
    Point d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = (v[i + 1] - v[i]) * 3.0;
    Point w[kDegree + 1];
    for (int k = 0; k <= kDegree; ++k)
        w[k] = Point(double(k) / kDegree, 0);
    for (int k = 0; k <= kDegree; ++k) {
        const int lb = std::max(0, k - 2);
        const int ub = std::min(k, 3);
        for (int i = lb; i <= ub; ++i) {
            const int j = k - i;
            w[i + j].y += dot(d[j], c[i]) * z[j][i];
        }
    }

    std::vector<double> roots;
    roots.reserve(kDegree);
    findRoots(w, 0, roots, skipFrom);
    for (double root : roots) {
        const double distance = squaredDistance(point, QMEvaluateBezier(v, 3, root));
        if (distance < best) {
            best = distance;
            t = root;
        }
    }
    if (squaredDistance(point, endPoint) < best)
        t = 1;
    return t;
}

} // namespace

double nearestParameterOnCurve(Point point, Point startPoint, Point endPoint, Point controlPoint1,
                               Point controlPoint2)
{
    return nearestParameter(point, startPoint, endPoint, controlPoint1, controlPoint2, INFINITY);
}

namespace {

// Whether every point of the cubic lies farther than clearance from p: its control box, and
// those of its halves where the box comes near, keep p out. False, too, once the budget of
// boxes is spent (a curve that stays near p everywhere).
bool staysAway(Point p, const Point *v, double clearance, int &budget)
{
    const double minX = std::min({v[0].x, v[1].x, v[2].x, v[3].x}), maxX = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
    const double minY = std::min({v[0].y, v[1].y, v[2].y, v[3].y}), maxY = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
    if (p.x < minX - clearance || p.x > maxX + clearance || p.y < minY - clearance || p.y > maxY + clearance)
        return true;
    if (--budget <= 0)
        return false;
    Point left[4], right[4];
    QMEvaluateBezier(v, 3, 0.5, left, right);
    return staysAway(p, left, clearance, budget) && staysAway(p, right, clearance, budget);
}

} // namespace

std::optional<double> curveHitInside(Point point, Point startPoint, Point endPoint, Point controlPoint1,
                                     Point controlPoint2, double tolerance, double margin)
{
    const Point v[4] = {startPoint, controlPoint1, controlPoint2, endPoint};
    // For the end point itself only a root at no distance at all, before the end, lies inside:
    // any other loses to the end. Where the curve up to there keeps clear of the end, the
    // evaluation at a root could not come out as the end, and there is nothing to search for.
    // Otherwise roots near the end, which would lose or lie outside anyway, are not pinned
    // down by the deep search.
    if (point == endPoint) {
        Point upToMargin[4];
        QMEvaluateBezier(v, 3, 1 - margin / 2, upToMargin);
        double largest = 0;
        for (const Point &q : v)
            largest = std::max({largest, std::fabs(q.x), std::fabs(q.y)});
        int budget = kStayAwayBoxes;
        if (staysAway(point, upToMargin, 1e-9 * (largest + 1), budget))
            return std::nullopt;
    }
    const double skipFrom = point == endPoint ? 1 - margin / 2 : INFINITY;
    const double t = nearestParameter(point, startPoint, endPoint, controlPoint1, controlPoint2, skipFrom);
    if (!(tolerance > QMEvaluateBezier(v, 3, t).distanceTo(point)) || !(margin < t && margin < 1 - t))
        return std::nullopt;
    return t;
}

bool curveHit(Point point, Point startPoint, Point endPoint, Point controlPoint1, Point controlPoint2,
              double *closestPositionParameter, double tolerance, bool rejectHitsTooCloseToEndPoints)
{
    const double t = nearestParameterOnCurve(point, startPoint, endPoint, controlPoint1, controlPoint2);
    const Point v[4] = {startPoint, controlPoint1, controlPoint2, endPoint};
    const Point nearest = QMEvaluateBezier(v, 3, t);
    if (rejectHitsTooCloseToEndPoints && (3 * tolerance > nearest.distanceTo(startPoint) ||
                                          3 * tolerance > nearest.distanceTo(endPoint)))
        return false;
    if (!(tolerance > nearest.distanceTo(point)))
        return false;
    if (closestPositionParameter)
        *closestPositionParameter = t;
    return true;
}

} // namespace qm
