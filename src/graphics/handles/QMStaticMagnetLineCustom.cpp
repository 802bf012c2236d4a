/*
 * Draws a user guide as one opaque line from edge to edge of the view, without the end dots and
 * faint extension of the base kind. Snapping, archiving and the choice of the stretch are
 * inherited; the stretch serves here only to give the line's direction.
 */
#include "graphics/handles/QMStaticMagnetLineCustom.h"

#include "platform/DrawingContext.h"

QMStaticMagnetLineCustom::Ptr QMStaticMagnetLineCustom::staticMagnetLineWithLine(const QMLine &line, bool infinite,
                                                                                 QMRectangularGraphic *graphic,
                                                                                 qm::Value userInfo)
{
    return makeLine<QMStaticMagnetLineCustom>(line, infinite, graphic, std::move(userInfo));
}

void QMStaticMagnetLineCustom::drawWithTransformer(qm::DrawingContext &context,
                                                   const QMModelViewTransformer &transformer, bool usePixelGrid,
                                                   bool useGuides)
{
    if (!passesGuideGate(usePixelGrid, useGuides, true))
        return;
    const QMLine viewLine = viewLineForDrawingWithTransformer(transformer);
    // Catches the zero line as well as a stretch too short to give a direction for the extension
    // below.
    if (viewLine.start.isClose(viewLine.end))
        return;
    const std::vector<qm::Point> ends = intersectionsOfInfiniteLineWithRect(viewLine, transformer.viewBounds());
    if (ends.size() != 2)
        return;
    // A used user guide shows across the whole view.
    const QMLine sharp = sharpenedLine({ends[0], ends[1]});
    qm::BezierPath path;
    path.moveTo(sharp.start);
    path.lineTo(sharp.end);
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(qm::Color::rgb(1, 0, 1, 1));
    context.strokePath(path);
    context.restoreGState();
}
