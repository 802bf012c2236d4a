#pragma once

#include "ui/controls/QMSegmentedControl.h"

// A segmented control of text-alignment glyphs: five lines per segment, the second and fourth
// shaped by the segment (left, centre, right, justified).
class QMAlignmentSegmentedControl : public QMSegmentedControl {

public:
    using QMSegmentedControl::QMSegmentedControl;

    // The glyph's lines of a segment rectangle, in drawing order: (from x, to x, y).
    struct GlyphLine {
        double fromX, toX, y;
    };
    static std::vector<GlyphLine> glyphLines(int segment, const qm::Rect &rect);

protected:
    void drawSegment(qm::DrawingContext &context, int index, const qm::Rect &frame) const override;
};
