#pragma once

#include <optional>
#include <vector>

#include "platform/Point.h"

namespace qm {

// De Casteljau evaluation of a Bezier control polygon of the given degree at t. When given,
// left receives the degree + 1 control points of the part before t, right those after it.
Point QMEvaluateBezier(const Point *controlPoints, int degree, double t, Point *left = nullptr,
                       Point *right = nullptr);

// Parameters where a degree-5 Bezier function (x = k / 5, y = value) crosses zero, found by
// recursive subdivision down to at most 64 levels.
std::vector<double> QMFindBezierRoots(const Point controlPoints[6], int depth = 0);

// Whether the point of the cubic (start, control1, control2, end) nearest to point lies closer
// than tolerance; with rejectHitsTooCloseToEndPoints, hits within 3 x tolerance of either end
// are refused. On a hit the curve parameter of the nearest point goes to closestPositionParameter.
bool curveHit(Point point, Point startPoint, Point endPoint, Point controlPoint1, Point controlPoint2,
              double *closestPositionParameter, double tolerance, bool rejectHitsTooCloseToEndPoints);

// The parameter of the point of the cubic nearest to point (0 or 1 at the ends).
double nearestParameterOnCurve(Point point, Point startPoint, Point endPoint, Point controlPoint1,
                               Point controlPoint2);

// The parameter curveHit (ends not rejected) answers when it hits and the parameter lies
// inside, farther than margin from 0 and from 1; none otherwise. Cheaper than curveHit for a
// point that is the curve's end.
std::optional<double> curveHitInside(Point point, Point startPoint, Point endPoint, Point controlPoint1,
                                     Point controlPoint2, double tolerance, double margin);

} // namespace qm
