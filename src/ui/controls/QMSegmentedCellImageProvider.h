#pragma once

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// Draws the picture of one segment of a segmented control (the inspectors' alignment, cap,
// join and scissors glyphs) into the current context, in the segment's interior rectangle.
class QMSegmentedCellImageProvider {
public:
    virtual ~QMSegmentedCellImageProvider() = default;
    virtual void drawImageForSegment(qm::DrawingContext &context, int segment, bool selected,
                                     const qm::Rect &frame) = 0;
};
