/*
 * Draws each segment as a glyph of five lines, a darker overlay when it is selected, and a divider
 * to its right. The line positions are worked out in glyphLines, apart from the drawing, and
 * depend only on the segment number and its rectangle.
 */
#include "ui/controls/QMAlignmentSegmentedControl.h"

#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

std::vector<QMAlignmentSegmentedControl::GlyphLine> QMAlignmentSegmentedControl::glyphLines(int segment,
                                                                                             const qm::Rect &rect)
{
    const qm::Rect r = rect.integral();
    // The half pixel centres one-pixel strokes on a pixel row. A rectangle 40 by 20 at the origin
    // gives y0 = 6.5, so the lines lie at 6.5, 8.5, 10.5, 12.5 and 14.5, and a plain line runs
    // from 11 to 29.
    const double y0 = std::trunc(r.minY() + r.height() / 2 - 4) + 0.5;
    const double mid = r.midX();
    std::vector<GlyphLine> lines;
    for (int i = 0; i < 5; ++i) {
        double from = mid - 9, to = mid + 9;
        // In that rectangle the second and fourth lines run 11 to 32 for segment 0, 14 to 26 for
        // segment 1 and 8 to 29 for segment 2. Other segments keep five equal lines.
        if (i == 1 || i == 3) {
            if (segment == 0)
                to = mid + 12;
            else if (segment == 1)
                from = mid - 6, to = mid + 6;
            else if (segment == 2)
                from = mid - 12;
        }
        lines.push_back({from, to, y0 + 2 * i});
    }
    return lines;
}

void QMAlignmentSegmentedControl::drawSegment(qm::DrawingContext &c, int index, const qm::Rect &frame) const
{
    const qm::Rect s = frameForSegment(index, frame);
    const bool selected = segments()[size_t(index)].selected;
    const qm::Color &color = selected ? QMStyle::controlWhiteColor() : QMStyle::controlHighliteOutlineColor();
    for (const GlyphLine &line : glyphLines(index, s))
        QMArtworkDrawing::strokeLine(c, {line.fromX, line.y}, {line.toX, line.y}, color);
    // Filled after the lines, so the translucent black darkens the glyph along with the segment.
    if (selected)
        QMArtworkDrawing::fill(c, qm::BezierPath::rect(s.insetBy(0, 2.5).offsetBy(0.5, -1)), qm::Color::rgb(0, 0, 0, 0.2));
    if (index != segmentCount() - 1) {
        const double x = s.maxX() + 0.5;
        QMArtworkDrawing::strokeLine(c, {x, s.minY() + 2}, {x, s.maxY() - 4}, QMStylebook::borderColor());
    }
}
