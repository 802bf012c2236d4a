/*
 * Draws the triangle that shows whether a row is open, in one fixed 16-point layout, and wraps the
 * same drawing in a fresh image for callers that need a picture. The two state flags rank
 * differently for the fill and for the outline.
 */
#include "artwork/QMStylebookExtras.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

using namespace qm;

void QMStylebookExtras::drawDisclosureTriangle(DrawingContext &context, bool open, bool isSelected, bool isActive)
{
    // Corners on half points, so the 1-point outline covers whole pixels.
    const BezierPath triangle = open ? QMArtworkDrawing::polygon({{7.5, 4.5}, {3.5, 11.5}, {11.5, 11.5}})
                                     : QMArtworkDrawing::polygon({{10.5, 8.5}, {3.5, 4.5}, {3.5, 12.5}});
    const Color white = Color::white(1);
    if (isActive)
        QMArtworkDrawing::fill(context, triangle, QMStylebook::tableSelectionColorTop());
    else if (isSelected)
        QMArtworkDrawing::fillWithGradient(context, triangle, QMStylebook::inspectorButtonGradient(), -90);
    else
        QMArtworkDrawing::fill(context, triangle, QMStylebook::lighterStaticTextColor());
    // Selection wins here, while the active state wins in the fill: with both set, the triangle
    // gets the tableSelectionColorTop fill and a white outline.
    const Color &outline = isSelected ? white
                           : isActive ? QMStylebook::tableSelectionColorBottom()
                                      : QMStylebook::staticTextColor();
    QMArtworkDrawing::stroke(context, triangle, outline, 1);
}

Image QMStylebookExtras::imageOfDisclosureTriangle(bool open, bool isSelected, bool isActive, double scale)
{
    return QMArtworkImageCache::newImage(Size(16, 16), scale, [=](DrawingContext &context) {
        drawDisclosureTriangle(context, open, isSelected, isActive);
    });
}
