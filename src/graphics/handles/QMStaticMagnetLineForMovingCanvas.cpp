/*
 * Snaps the sides of a moving canvas to lines of other canvases and draws the line used across the
 * whole view. A side flag set at creation decides which offset points the line refuses; the
 * remaining checks are left to the side-line base class. Drawing takes the inherited stretch,
 * sharpens it and then extends it to the view bounds.
 */
#include "graphics/handles/QMStaticMagnetLineForMovingCanvas.h"

#include "graphics/handles/QMDynamicMagnetPointWithOffset.h"
#include "platform/DrawingContext.h"

QMStaticMagnetLineForMovingCanvas::Ptr QMStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine(
    const QMLine &line, bool infinite, std::int32_t type, bool isBottomOrLeft, QMRectangularGraphic *graphic,
    qm::Value userInfo)
{
    auto magnet = makeSideLine<QMStaticMagnetLineForMovingCanvas>(line, infinite, type, graphic, std::move(userInfo));
    magnet->setIsBottomOrLeft(isBottomOrLeft);
    return magnet;
}

// Only offsets of exactly 1 or -1 can be refused here. A vertical bottom-or-left line refuses
// xOffset 1 but lets -1 and 0 through to the base check; with the flag off it refuses -1 instead.
// Horizontal lines treat yOffset the same way, and points without an offset go straight to the
// base.
bool QMStaticMagnetLineForMovingCanvas::isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPointWithOffset>(&magnet)) {
        const std::int32_t type = lineType();
        const bool vertical = type & VerticalSide, horizontal = type & HorizontalSide;
        // A bottom-or-left line faces the moving canvas's left or bottom side, the others its
        // right or top side.
        if (point->xOffset() == 1 && m_isBottomOrLeft && vertical)
            return false;
        if (point->yOffset() == 1 && m_isBottomOrLeft && horizontal)
            return false;
        if (point->xOffset() == -1 && !m_isBottomOrLeft && vertical)
            return false;
        if (point->yOffset() == -1 && !m_isBottomOrLeft && horizontal)
            return false;
    }
    return QMStaticMagnetLineSide::isCurrentlyCompatibleWith(magnet);
}

void QMStaticMagnetLineForMovingCanvas::drawWithTransformer(qm::DrawingContext &context,
                                                            const QMModelViewTransformer &transformer,
                                                            bool usePixelGrid, bool useGuides)
{
    if (!passesGuideGate(usePixelGrid, useGuides, true))
        return;
    const QMLine viewLine = viewLineForDrawingWithTransformer(transformer);
    if (viewLine.start == qm::Point() && viewLine.end == qm::Point())
        return;
    const QMLine sharp = sharpenedLine(viewLine);
    // The extension below needs two distinct points to take a direction from.
    if (sharp.start.isClose(sharp.end))
        return;
    const std::vector<qm::Point> ends = intersectionsOfInfiniteLineWithRect(sharp, transformer.viewBounds());
    if (ends.size() != 2)
        return;
    qm::BezierPath path;
    path.moveTo(ends[0]);
    path.lineTo(ends[1]);
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(qm::Color::rgb(1, 0, 1, 0.8));
    context.strokePath(path);
    context.restoreGState();
}
