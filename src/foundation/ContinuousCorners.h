#pragma once

#include "platform/BezierPath.h"

namespace qm {

// Rounded rectangles whose corners meet the edges with continuous curvature. The rectangle is
// y-up; each flag rounds one corner. Each add function appends one closed subpath; the plain
// one picks the construction that the rectangle's proportions call for.
void addIosRoundedRect(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                       bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded);
// Both sides long enough for two full corners.
void addIosRoundedRect1(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                        bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded);
// Wide and low: the left and right ends are rounded from both corners.
void addIosRoundedRect2a(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded);
// Narrow and tall: the top and bottom ends are rounded from both corners.
void addIosRoundedRect2b(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded);
// Both sides short, taller than wide: a capsule standing up.
void addIosRoundedRect3a(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded);
// Both sides short, wider than tall or square: a capsule lying down.
void addIosRoundedRect3b(BezierPath &path, const Rect &rect, double cornerRadius, bool isTopRightRounded,
                         bool isBottomRightRounded, bool isBottomLeftRounded, bool isTopLeftRounded);

BezierPath bezierPathWithIosRoundedRect(const Rect &rect, double cornerRadius, bool isTopRightRounded,
                                        bool isBottomRightRounded, bool isBottomLeftRounded,
                                        bool isTopLeftRounded);
BezierPath bezierPathWithIosRoundedRect(const Rect &rect, double cornerRadius);

} // namespace qm
