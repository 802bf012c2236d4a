#pragma once

#include "platform/AffineTransform.h"
#include "platform/Value.h"

// Numbers shared by the importers and shape recognition: tolerant comparisons (equal when
// every difference is at most the tolerance; NaN is never equal), snapping to a step,
// interpolation, angle conversion, the decomposition of an affine transform and the boxing
// of points, sizes and rectangles.

inline constexpr double kImportTolerance = 0.015;

bool QMFloatEqual(double a, double b);
bool QMFloatEqualWithTolerance(double a, double b, double tolerance);
bool QMPointEqual(qm::Point p, qm::Point q);
bool QMPointEqualWithTolerance(qm::Point p, qm::Point q, double tolerance);
bool QMSizeEqual(qm::Size s, qm::Size u);
bool QMSizeEqualWithTolerance(qm::Size s, qm::Size u, double tolerance);
bool QMRectEqual(const qm::Rect &r, const qm::Rect &s);
bool QMRectEqualWithTolerance(const qm::Rect &r, const qm::Rect &s, double tolerance);

// round(v / step) · step with halves away from zero; floor and ceiling likewise.
double QMRoundToMultiple(double value, double step);
double QMFloorToMultiple(double value, double step);
double QMCeilToMultiple(double value, double step);
// (v − min) / (max − min); 0 when max equals min.
double QMFractionBetween(double min, double value, double max);
double QMInterpolate(double from, double t, double to);
// Raised to min, then lowered to max (max wins when min > max).
double QMClamp(double min, double value, double max);

double QMDegreesToRadians(double degrees);
double QMRadiansToDegrees(double radians);

// The decomposition of a transform (a, b, c, d, tx, ty): rotation atan2(b, a); scale
// (√(a² + b²), det / √(a² + b²)), negative height for a mirroring transform; the mean scale
// √|sx·sy| with the sign of sx·sy; the translation (tx, ty).
double QMTransformRotation(const qm::AffineTransform &transform);
qm::Size QMTransformScale(const qm::AffineTransform &transform);
double QMTransformMeanScale(const qm::AffineTransform &transform);
qm::Point QMTransformTranslation(const qm::AffineTransform &transform);
// The bounding box of the transformed corners; the null and the infinite rect unchanged.
qm::Rect QMTransformEnclosingRect(const qm::AffineTransform &transform, const qm::Rect &rect);

// Boxing; unboxing answers the default for a value of another type.
qm::Value QMValueWithPoint(qm::Point point);
qm::Value QMValueWithSize(qm::Size size);
qm::Value QMValueWithRect(const qm::Rect &rect);
qm::Point QMPointFromValue(const qm::Value &value, qm::Point defaultPoint);
qm::Size QMSizeFromValue(const qm::Value &value, qm::Size defaultSize);
qm::Rect QMRectFromValue(const qm::Value &value, const qm::Rect &defaultRect);
