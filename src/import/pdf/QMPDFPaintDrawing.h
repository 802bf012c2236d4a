#pragma once

#include "platform/BezierPath.h"

class QMPDFGroupLayer;
class QMPDFPaint;
namespace qm {
class DrawingContext;
}

// Drawing what a paint holds besides a solid colour: gradients and tiling patterns filling an
// area, and soft masks of groups.
class QMPDFPaintDrawing {
public:
    // Tiles drawn for one pattern fill at most; finer patterns draw nothing.
    static constexpr int kMaxPatternTiles = 10'000;

    // Fills the area with the gradient or pattern; false when the paint holds neither.
    static bool fillPath(qm::DrawingContext &context, const QMPDFPaint &paint, const qm::BezierPath &path,
                         qm::WindingRule rule);
    // Clips to the mask group's alpha over the context's clip.
    static void clipToMask(qm::DrawingContext &context, const QMPDFGroupLayer &mask);
};
