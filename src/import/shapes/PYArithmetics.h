#pragma once

#include <QString>

#include "platform/Rect.h"

struct PYMatrix;

// Plane geometry of shape recognition: vectors, angles in radians (counter-clockwise, y up),
// the right- and straight-angle tests with the shared tolerance, the folding of a rotation
// into [−π/4, π/4), rounding to a step and the texts of the shapes' descriptions.

struct PYSegment {
    qm::Point start;
    qm::Point end;
};

qm::Point PYPointAdd(qm::Point a, qm::Point b);
qm::Point PYPointSubtract(qm::Point a, qm::Point b);
qm::Point PYPointMultiply(qm::Point p, double s);
qm::Point PYPointDivide(qm::Point p, double s);
qm::Size PYSizeMultiply(qm::Size size, double s);
qm::Size PYSizeDivide(qm::Size size, double s);
qm::Point PYSegmentVector(const PYSegment &segment);
qm::Point PYVectorBetween(qm::Point a, qm::Point b);
double PYPointLength(qm::Point v);
// A zero vector gives NaN coordinates.
qm::Point PYPointNormalize(qm::Point v);
double PYPointDot(qm::Point a, qm::Point b);
double PYPointCross(qm::Point a, qm::Point b);
double PYPointDistance(qm::Point a, qm::Point b);
qm::Point PYPointMidpoint(qm::Point a, qm::Point b);
qm::Point PYPointInterpolate(qm::Point a, double t, qm::Point b);
// The infinite lines ab and cd; NaN coordinates when they are parallel.
qm::Point PYLinesIntersection(qm::Point a, qm::Point b, qm::Point c, qm::Point d);
qm::Point PYSegmentsIntersection(const PYSegment &s, const PYSegment &t);
struct PYQuadraticRoots {
    double first;
    double second;
};
// ((√Δ − b) / 2a, (−b − √Δ) / 2a); both NaN when Δ < 0.
PYQuadraticRoots PYSolveQuadratic(double a, double b, double c);
// v turned by −θ.
qm::Point PYRotateVector(qm::Point v, double angle);

// atan2 of the vector in [0, 2π).
double PYVectorAngle(qm::Point v);
// Counter-clockwise from the ray c→a to the ray c→e, in [0, 2π).
double PYAngleAtPoint(qm::Point a, qm::Point c, qm::Point e);
double PYAngleBetweenVectors(qm::Point u, qm::Point v);
// Into [0, period); within the tolerance below the period counts as 0.
double PYNormalizeAngle(double angle, double period);
double PYNormalizeFullAngle(double angle);
double PYAngleMagnitude(double angle);
bool PYIsRightAngle(double angle);
bool PYIsRightVectorAngle(qm::Point v);
bool PYAreVectorsPerpendicular(qm::Point u, qm::Point v);
bool PYIsRightAngleAtPoint(qm::Point a, qm::Point c, qm::Point e);
// |π − angle| within the tolerance, without normalising.
bool PYIsStraightAngle(double angle);
bool PYIsStraightVectorAngle(qm::Point v);
bool PYAreVectorsOpposite(qm::Point u, qm::Point v);
bool PYIsStraightAngleAtPoint(qm::Point a, qm::Point c, qm::Point e);
// c coincides with a or e, or lies straight between them.
bool PYIsPointBetween(qm::Point a, qm::Point c, qm::Point e);
bool PYIsCubicStraight(qm::Point p0, qm::Point p1, qm::Point p2, qm::Point p3);
// The same rectangle or ellipse with its rotation folded into [−π/4, π/4): the angle is
// replaced, and the size comes back with width and height exchanged on a quarter turn.
qm::Size PYRotate(qm::Size size, double &angle);

double PYRoundToStep(double x, double step);
qm::Point PYRoundPointToStep(qm::Point p, double step);
qm::Size PYRoundSizeToStep(qm::Size s, double step);
qm::Rect PYRoundRectToStep(const qm::Rect &r, double step);
double PYFloorToStep(double x, double step);
qm::Point PYFloorPointToStep(qm::Point p, double step);
qm::Size PYFloorSizeToStep(qm::Size s, double step);
qm::Rect PYFloorRectToStep(const qm::Rect &r, double step);
double PYCeilToStep(double x, double step);
qm::Point PYCeilPointToStep(qm::Point p, double step);
qm::Size PYCeilSizeToStep(qm::Size s, double step);
qm::Rect PYCeilRectToStep(const qm::Rect &r, double step);
// The step is in degrees.
double PYRoundAngleToStep(double angle, double stepInDegrees);
double PYFloorAngleToStep(double angle, double stepInDegrees);
double PYCeilAngleToStep(double angle, double stepInDegrees);

// Numbers are first rounded to a multiple of the tolerance, so 5 reads "4.995".
QString PYDescribeNumber(double x);
QString PYDescribePoint(qm::Point p);
QString PYDescribeSize(qm::Size s);
QString PYDescribeRect(const qm::Rect &r);
QString PYDescribeAngle(double angle);
QString PYDescribeMatrix(const PYMatrix &matrix);
