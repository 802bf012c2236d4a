#include "foundation/BezierPathInnerShadow.h"

#include "platform/DrawingContext.h"

namespace qm {

void drawInnerShadow(const BezierPath &path, DrawingContext &context, const Shadow *shadow)
{
    if (!shadow)
        return;
    const Color opaque = shadow->color.withAlpha(1);
    context.saveGState();
    context.clipToRect(path.bounds());
    context.clearShadow();
    context.setAlpha(shadow->color.alpha);
    context.beginTransparencyLayer();
    context.setShadow(shadow->offset, shadow->blurRadius, opaque);
    context.setBlendMode(BlendMode::SourceOut);
    // Bounded by the path, the layer also holds what lies past the bitmap's edge (a tile of a
    // larger picture), whose displaced copy still reaches into the bitmap.
    context.beginTransparencyLayer(path.bounds());
    context.setFillColor(opaque);
    context.fillPath(path);
    context.endTransparencyLayer();
    context.endTransparencyLayer();
    context.restoreGState();
}

void drawInnerShadow(const BezierPath &path, DrawingContext &context, const Shadow *shadow, double)
{
    drawInnerShadow(path, context, shadow);
}

} // namespace qm
