/*
 * Small stateless helpers on numbers, geometry and boxed values. The comparisons build on each
 * other: rectangles compare as points and sizes, those as pairs of numbers, and
 * QMFloatEqualWithTolerance decides each pair. The forms without a tolerance argument pass
 * kImportTolerance. The mean scale likewise rests on QMTransformScale.
 */
#include "import/shapes/ImportNumerics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool QMFloatEqualWithTolerance(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

bool QMFloatEqual(double a, double b)
{
    return QMFloatEqualWithTolerance(a, b, kImportTolerance);
}

bool QMPointEqualWithTolerance(qm::Point p, qm::Point q, double tolerance)
{
    return QMFloatEqualWithTolerance(p.x, q.x, tolerance) && QMFloatEqualWithTolerance(p.y, q.y, tolerance);
}

bool QMPointEqual(qm::Point p, qm::Point q)
{
    return QMPointEqualWithTolerance(p, q, kImportTolerance);
}

bool QMSizeEqualWithTolerance(qm::Size s, qm::Size u, double tolerance)
{
    return QMFloatEqualWithTolerance(s.width, u.width, tolerance)
        && QMFloatEqualWithTolerance(s.height, u.height, tolerance);
}

bool QMSizeEqual(qm::Size s, qm::Size u)
{
    return QMSizeEqualWithTolerance(s, u, kImportTolerance);
}

// Compares origin and size, not the far edges, which may lie up to twice the tolerance apart: x 0
// with width 10 equals x 0.01 with width 10.01, though the right edges are 10 and 10.02.
bool QMRectEqualWithTolerance(const qm::Rect &r, const qm::Rect &s, double tolerance)
{
    return QMPointEqualWithTolerance(r.origin, s.origin, tolerance)
        && QMSizeEqualWithTolerance(r.size, s.size, tolerance);
}

bool QMRectEqual(const qm::Rect &r, const qm::Rect &s)
{
    return QMRectEqualWithTolerance(r, s, kImportTolerance);
}

// The step must not be 0, which would give NaN. With step 5, 7.5 becomes 10 and -7.5 becomes -10.
double QMRoundToMultiple(double value, double step)
{
    return std::round(value / step) * step;
}

// Goes towards negative infinity, not towards zero: -7 with step 5 gives -10, where
// QMCeilToMultiple gives -5.
double QMFloorToMultiple(double value, double step)
{
    return std::floor(value / step) * step;
}

double QMCeilToMultiple(double value, double step)
{
    return std::ceil(value / step) * step;
}

// The result is not limited to 0..1: 15 between 10 and 12 gives 2.5. QMInterpolate with the same
// ends undoes it.
double QMFractionBetween(double min, double value, double max)
{
    return max == min ? 0 : (value - min) / (max - min);
}

double QMInterpolate(double from, double t, double to)
{
    return from + (to - from) * t;
}

double QMClamp(double min, double value, double max)
{
    // Unlike std::clamp, this order of calls stays defined when min exceeds max.
    return std::min(std::max(value, min), max);
}

double QMDegreesToRadians(double degrees)
{
    return degrees / 180 * std::numbers::pi;
}

double QMRadiansToDegrees(double radians)
{
    return radians / std::numbers::pi * 180;
}

double QMTransformRotation(const qm::AffineTransform &t)
{
    return std::atan2(t.b, t.a);
}

qm::Size QMTransformScale(const qm::AffineTransform &t)
{
    const double sx = std::hypot(t.a, t.b);
    // Dividing the determinant by the x scale leaves the y scale without any shear: a 0, b 2, c
    // -3, d 0 gives 6 / 2, so the scale is (2, 3). When a and b are both 0 the height is 0 / 0,
    // NaN.
    return {sx, (t.a * t.d - t.c * t.b) / sx};
}

double QMTransformMeanScale(const qm::AffineTransform &t)
{
    const qm::Size scale = QMTransformScale(t);
    const double product = scale.width * scale.height;
    // Catches the NaN height of a transform whose a and b are 0, so that a collapsed transform has
    // mean scale 0.
    if (product == 0 || std::isnan(product))
        return 0;
    // The root is taken of the absolute value and the sign put back after: scales 2 and -8 give
    // -4.
    return std::copysign(std::sqrt(std::fabs(product)), product);
}

qm::Point QMTransformTranslation(const qm::AffineTransform &t)
{
    return {t.tx, t.ty};
}

qm::Rect QMTransformEnclosingRect(const qm::AffineTransform &t, const qm::Rect &rect)
{
    if (rect.isNull() || rect.isInfinite())
        return rect;
    return t.applyToRect(rect);
}

qm::Value QMValueWithPoint(qm::Point point)
{
    return qm::Value(point);
}

qm::Value QMValueWithSize(qm::Size size)
{
    return qm::Value(size);
}

qm::Value QMValueWithRect(const qm::Rect &rect)
{
    return qm::Value(rect);
}

qm::Point QMPointFromValue(const qm::Value &value, qm::Point defaultPoint)
{
    return value.type() == qm::Value::Type::Point ? value.toPoint() : defaultPoint;
}

qm::Size QMSizeFromValue(const qm::Value &value, qm::Size defaultSize)
{
    return value.type() == qm::Value::Type::Size ? value.toSize() : defaultSize;
}

qm::Rect QMRectFromValue(const qm::Value &value, const qm::Rect &defaultRect)
{
    return value.type() == qm::Value::Type::Rect ? value.toRect() : defaultRect;
}
