/*
 * Supplies the plane vectors, angle tests and rounding that shape recognition builds on, as free
 * functions without shared state. Angles come from atan2 and are lifted into a single turn; the
 * right-angle tests then fold them to at most π, while the straight-angle tests compare them with
 * π directly. A missing intersection, direction or root is reported as NaN, so callers have to
 * test for it. The rounding functions share one set of snapping helpers, and the describing
 * functions round each number before printing it.
 */
#include "import/shapes/PYArithmetics.h"

#include <cmath>
#include <numbers>

#include <QStringList>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYMatrix.h"
#include "platform/NumberFormatter.h"

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

qm::Point PYPointAdd(qm::Point a, qm::Point b)
{
    return {a.x + b.x, a.y + b.y};
}

qm::Point PYPointSubtract(qm::Point a, qm::Point b)
{
    return {a.x - b.x, a.y - b.y};
}

qm::Point PYPointMultiply(qm::Point p, double s)
{
    return {p.x * s, p.y * s};
}

// Multiplies by the reciprocal, so s must not be zero: the coordinates would come out infinite or
// NaN.
qm::Point PYPointDivide(qm::Point p, double s)
{
    return PYPointMultiply(p, 1 / s);
}

qm::Size PYSizeMultiply(qm::Size size, double s)
{
    return {size.width * s, size.height * s};
}

qm::Size PYSizeDivide(qm::Size size, double s)
{
    return PYSizeMultiply(size, 1 / s);
}

qm::Point PYSegmentVector(const PYSegment &segment)
{
    return PYPointSubtract(segment.end, segment.start);
}

qm::Point PYVectorBetween(qm::Point a, qm::Point b)
{
    return PYPointSubtract(b, a);
}

double PYPointLength(qm::Point v)
{
    return std::hypot(v.x, v.y);
}

qm::Point PYPointNormalize(qm::Point v)
{
    const double length = PYPointLength(v);
    if (length == 0)
        return {NAN, NAN};
    return PYPointMultiply(v, 1 / length);
}

double PYPointDot(qm::Point a, qm::Point b)
{
    return a.x * b.x + a.y * b.y;
}

double PYPointCross(qm::Point a, qm::Point b)
{
    return a.x * b.y - a.y * b.x;
}

double PYPointDistance(qm::Point a, qm::Point b)
{
    return PYPointLength(PYPointSubtract(b, a));
}

qm::Point PYPointMidpoint(qm::Point a, qm::Point b)
{
    return PYPointInterpolate(a, 0.5, b);
}

qm::Point PYPointInterpolate(qm::Point a, double t, qm::Point b)
{
    return PYPointAdd(a, PYPointMultiply(PYPointSubtract(b, a), t));
}

// Writes the first line as a + t·r and solves for the t where it meets the second. For a = (0, 0),
// b = (2, 0), c = (1, −1), d = (1, 1): den = 4, t = 2 / 4 and the result is (1, 0). Only an
// exactly zero den counts as parallel, so nearly parallel lines can give a very distant point.
qm::Point PYLinesIntersection(qm::Point a, qm::Point b, qm::Point c, qm::Point d)
{
    const qm::Point r = PYPointSubtract(b, a), s = PYPointSubtract(d, c);
    const double den = r.x * s.y - r.y * s.x;
    if (den == 0)
        return {NAN, NAN};
    const double t = ((c.x - a.x) * s.y - (c.y - a.y) * s.x) / den;
    return PYPointAdd(a, PYPointMultiply(r, t));
}

// Extends both segments to infinite lines, so the point can lie outside either of them.
qm::Point PYSegmentsIntersection(const PYSegment &s, const PYSegment &t)
{
    return PYLinesIntersection(s.start, s.end, t.start, t.end);
}

// Needs a non-zero a. For 1, −5, 6 delta is 1 and the result is (3, 2); first is the larger root
// only while a is positive, since a negative one reverses the order.
PYQuadraticRoots PYSolveQuadratic(double a, double b, double c)
{
    const double delta = b * b - 4 * a * c;
    if (delta < 0)
        return {NAN, NAN};
    const double root = std::sqrt(delta);
    return {(root - b) / (2 * a), (-b - root) / (2 * a)};
}

qm::Point PYRotateVector(qm::Point v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

double PYVectorAngle(qm::Point v)
{
    const double angle = std::atan2(v.y, v.x);
    return angle < 0 ? angle + 2 * kPi : angle;
}

double PYAngleAtPoint(qm::Point a, qm::Point c, qm::Point e)
{
    // Both vectors point towards c instead of away from it; the two sign changes cancel in the
    // cross and dot products, so the angle is the same.
    const qm::Point u = PYPointSubtract(c, a), v = PYPointSubtract(c, e);
    const double angle = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
    return angle < 0 ? angle + 2 * kPi : angle;
}

double PYAngleBetweenVectors(qm::Point u, qm::Point v)
{
    return PYAngleAtPoint(u, qm::Point(), v);
}

double PYNormalizeAngle(double angle, double period)
{
    // An infinite or NaN angle, or a period that is not positive, comes back unchanged because it
    // cannot be reduced.
    if (!std::isfinite(angle) || !(period > 0))
        return angle;
    // Whole periods at once, so a huge angle does not loop for long.
    if (angle > period || angle < 0)
        angle -= std::floor(angle / period) * period;
    // Rounding in the subtraction above can leave the angle slightly outside the range, which
    // these loops correct. An angle equal to the period passes through both and becomes 0 in the
    // last line.
    while (angle > period)
        angle -= period;
    while (angle < 0)
        angle += period;
    return QMFloatEqual(angle, period) ? 0 : angle;
}

double PYNormalizeFullAngle(double angle)
{
    return PYNormalizeAngle(angle, 2 * kPi);
}

double PYAngleMagnitude(double angle)
{
    const double a = PYNormalizeFullAngle(angle);
    // Folds a reflex angle back, so 270° gives 90° and a right angle is recognised in either
    // direction.
    return a > kPi ? 2 * kPi - a : a;
}

bool PYIsRightAngle(double angle)
{
    return QMFloatEqual(PYAngleMagnitude(angle), kPi / 2);
}

bool PYIsRightVectorAngle(qm::Point v)
{
    return PYIsRightAngle(PYVectorAngle(v));
}

bool PYAreVectorsPerpendicular(qm::Point u, qm::Point v)
{
    return PYIsRightAngle(PYAngleBetweenVectors(u, v));
}

bool PYIsRightAngleAtPoint(qm::Point a, qm::Point c, qm::Point e)
{
    return PYIsRightAngle(PYAngleAtPoint(a, c, e));
}

// Expects an angle between 0 and 2π, where the straight angle sits in the middle and needs no
// wrap-around; −π would fail. NaN gives false.
bool PYIsStraightAngle(double angle)
{
    return std::fabs(kPi - angle) <= kImportTolerance;
}

bool PYIsStraightVectorAngle(qm::Point v)
{
    return PYIsStraightAngle(PYVectorAngle(v));
}

bool PYAreVectorsOpposite(qm::Point u, qm::Point v)
{
    return PYIsStraightAngle(PYAngleBetweenVectors(u, v));
}

bool PYIsStraightAngleAtPoint(qm::Point a, qm::Point c, qm::Point e)
{
    return PYIsStraightAngle(PYAngleAtPoint(a, c, e));
}

bool PYIsPointBetween(qm::Point a, qm::Point c, qm::Point e)
{
    // Coincidence is tested first because a ray of zero length has no direction for the angle
    // test.
    return QMPointEqual(c, a) || QMPointEqual(c, e) || PYIsStraightAngleAtPoint(a, c, e);
}

// Each control point has to lie between its neighbours, so controls that overshoot an end or come
// in reverse order fail. Controls placed on the ends pass, as for a plain line.
bool PYIsCubicStraight(qm::Point p0, qm::Point p1, qm::Point p2, qm::Point p3)
{
    return PYIsPointBetween(p0, p1, p2) && PYIsPointBetween(p1, p2, p3);
}

qm::Size PYRotate(qm::Size size, double &angle)
{
    // A half turn maps the shape onto itself, so the angle is first reduced by π. 100° then
    // becomes 10° with the sides exchanged, and 170° becomes −10° with the sides kept.
    const double a = PYNormalizeAngle(angle, kPi);
    if (a < kPi / 4) {
        angle = a;
        return size;
    }
    if (a < 3 * kPi / 4) {
        angle = a - kPi / 2;
        return {size.height, size.width};
    }
    angle = a - kPi;
    return size;
}

// The rounding family: one snapping function applied to numbers, pairs, edges and angles.
namespace {

using Snap = double (*)(double value, double step);

qm::Point snapPoint(qm::Point p, double step, Snap snap)
{
    return {snap(p.x, step), snap(p.y, step)};
}

qm::Size snapSize(qm::Size s, double step, Snap snap)
{
    return {snap(s.width, step), snap(s.height, step)};
}

// Snaps both edges and derives the size from them, so that an edge shared by two rectangles stays
// shared. With floor and a step of 1, a span from 0.6 to 2.2 becomes 0 to 2, and the width goes
// from 1.6 to 2.
qm::Rect snapEdges(const qm::Rect &r, double step, Snap snap)
{
    const double minX = snap(r.minX(), step), minY = snap(r.minY(), step);
    return {minX, minY, snap(r.maxX(), step) - minX, snap(r.maxY(), step) - minY};
}

// Only the snapping happens in degrees; the angle comes in and goes out in radians. Flooring 50°
// with a step of 15 gives 45°.
double snapAngle(double angle, double stepInDegrees, Snap snap)
{
    return QMDegreesToRadians(snap(QMRadiansToDegrees(angle), stepInDegrees));
}

} // namespace

double PYRoundToStep(double x, double step) { return QMRoundToMultiple(x, step); }
qm::Point PYRoundPointToStep(qm::Point p, double step) { return snapPoint(p, step, PYRoundToStep); }
qm::Size PYRoundSizeToStep(qm::Size s, double step) { return snapSize(s, step, PYRoundToStep); }
qm::Rect PYRoundRectToStep(const qm::Rect &r, double step) { return snapEdges(r, step, PYRoundToStep); }
double PYFloorToStep(double x, double step) { return QMFloorToMultiple(x, step); }
qm::Point PYFloorPointToStep(qm::Point p, double step) { return snapPoint(p, step, PYFloorToStep); }
qm::Size PYFloorSizeToStep(qm::Size s, double step) { return snapSize(s, step, PYFloorToStep); }
qm::Rect PYFloorRectToStep(const qm::Rect &r, double step) { return snapEdges(r, step, PYFloorToStep); }
double PYCeilToStep(double x, double step) { return QMCeilToMultiple(x, step); }
qm::Point PYCeilPointToStep(qm::Point p, double step) { return snapPoint(p, step, PYCeilToStep); }
qm::Size PYCeilSizeToStep(qm::Size s, double step) { return snapSize(s, step, PYCeilToStep); }
qm::Rect PYCeilRectToStep(const qm::Rect &r, double step) { return snapEdges(r, step, PYCeilToStep); }
double PYRoundAngleToStep(double angle, double stepInDegrees) { return snapAngle(angle, stepInDegrees, PYRoundToStep); }
double PYFloorAngleToStep(double angle, double stepInDegrees) { return snapAngle(angle, stepInDegrees, PYFloorToStep); }
double PYCeilAngleToStep(double angle, double stepInDegrees) { return snapAngle(angle, stepInDegrees, PYCeilToStep); }

QString PYDescribeNumber(double x)
{
    return QString::fromStdString(qm::NumberFormatter::g(PYRoundToStep(x, kImportTolerance)));
}

QString PYDescribePoint(qm::Point p)
{
    return QStringLiteral("{%1, %2}").arg(PYDescribeNumber(p.x), PYDescribeNumber(p.y));
}

QString PYDescribeSize(qm::Size s)
{
    return QStringLiteral("%1\u00D7%2").arg(PYDescribeNumber(s.width), PYDescribeNumber(s.height));
}

QString PYDescribeRect(const qm::Rect &r)
{
    return QStringLiteral("%1 %2").arg(PYDescribePoint(r.origin), PYDescribeSize(r.size));
}

QString PYDescribeAngle(double angle)
{
    return PYDescribeNumber(QMRadiansToDegrees(angle)) + QStringLiteral("\u00B0");
}

QString PYDescribeMatrix(const PYMatrix &matrix)
{
    QString text;
    for (std::size_t row = 0; row < matrix.rows; ++row) {
        QStringList elements;
        // Storage is by column, so the column index comes first although the text runs row by row.
        for (std::size_t col = 0; col < matrix.cols; ++col)
            elements << PYDescribeNumber(matrix.elements[col][row]);
        text += QStringLiteral("[%1]\n").arg(elements.join(QStringLiteral(", ")));
    }
    return text;
}
