/*
 * Draws the list icon of a frame.
 */
#include "canvas/render/QMFrameRenderer.h"

#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace qm;

Image QMFrameRenderer::miniThumbnail() const
{
    return thumbnailImage([](DrawingContext &context) {
        context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
        context.setLineWidth(1);
        context.setLineDash(0.5, {2, 1});
        // Half-point edges make the 1-point line cover whole points, here 3 to 4.
        context.strokeRect(Rect(3.5, 3.5, 9, 9));
    });
}
