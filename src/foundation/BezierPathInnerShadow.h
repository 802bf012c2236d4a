#pragma once

#include "platform/BezierPath.h"
#include "platform/Shadow.h"

namespace qm {

class DrawingContext;

// Draws the shadow inside the path: the fill knocked out by its own shadow leaves the
// colour along the edges that face away from the offset. Nothing without a shadow.
void drawInnerShadow(const BezierPath &path, DrawingContext &context, const Shadow *shadow);
// The same; the display scale does not change the drawing.
void drawInnerShadow(const BezierPath &path, DrawingContext &context, const Shadow *shadow, double displayScale);

} // namespace qm
