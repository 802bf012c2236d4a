#pragma once

#include "platform/BezierPath.h"

// Corner bits of rounded rectangles in bytecode (y up: the top is the maximum y).
enum QMRectCorner : unsigned {
    QMRectCornerTopLeft = 1,
    QMRectCornerTopRight = 2,
    QMRectCornerBottomRight = 4,
    QMRectCornerBottomLeft = 8,
    QMRectCornerAll = 15,
};

// A rectangle whose corners in the mask are rounded with circular arcs or, with the
// continuous flag, with continuous-curvature corners. The radius is limited to half the
// shorter side (a negative one gives square corners). One closed subpath.
qm::BezierPath QMPathCreateWithRoundedRect(unsigned cornerMask, bool continuous, double radius, const qm::Rect &rect);
// The continuous outline for an already limited radius; the rectangle's proportions against
// 3.0573299 · radius choose how the corner curves share the sides.
void QMPathAddContinuousRoundedRect(qm::BezierPath &path, unsigned cornerMask, double radius, const qm::Rect &rect);
