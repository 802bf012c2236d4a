/*
 * Shows a canvas's centre cross in place of the snap line itself. The canvas comes from userInfo
 * and its bounds from a reader function shared by all lines of this kind, which must be registered
 * before drawing has any effect.
 */
#include "graphics/handles/QMStaticMagnetLineForSquaringCanvas.h"

namespace {

// A function-local static is built on first use, so a reader can be registered even during static
// initialisation. It starts out empty.
QMStaticMagnetLineForSquaringCanvas::CanvasBoundsReader &canvasBoundsReader()
{
    static QMStaticMagnetLineForSquaringCanvas::CanvasBoundsReader reader;
    return reader;
}

} // namespace

QMStaticMagnetLineForSquaringCanvas::Ptr QMStaticMagnetLineForSquaringCanvas::staticMagnetLineWithLine(
    const QMLine &line, bool infinite, QMRectangularGraphic *graphic, qm::Value userInfo)
{
    return makeLine<QMStaticMagnetLineForSquaringCanvas>(line, infinite, graphic, std::move(userInfo));
}

QMStaticMagnetLineForSquaringCanvas::CanvasBoundsReader
QMStaticMagnetLineForSquaringCanvas::setCanvasBoundsReader(CanvasBoundsReader reader)
{
    // The old reader is handed back so that a caller can put it back later.
    CanvasBoundsReader previous = std::move(canvasBoundsReader());
    canvasBoundsReader() = std::move(reader);
    return previous;
}

void QMStaticMagnetLineForSquaringCanvas::drawWithTransformer(qm::DrawingContext &context,
                                                              const QMModelViewTransformer &transformer,
                                                              bool usePixelGrid, bool useGuides)
{
    if (!passesGuideGate(usePixelGrid, useGuides, true))
        return;
    const CanvasBoundsReader &reader = canvasBoundsReader();
    const std::shared_ptr<qm::Object> canvas = userInfo().toObject();
    if (!reader || !canvas)
        return;
    const std::optional<qm::Rect> bounds = reader(*canvas);
    if (!bounds)
        return;
    // Read now, so after the snap it is the square canvas's centre cross.
    const qm::Rect r = transformer.viewRectForModelRect(*bounds);
    const qm::Rect viewBounds = transformer.viewBounds();
    // The lines join the midpoints of opposite sides: for a view rectangle of 100 by 60 at the
    // origin, (50,0)-(50,60) and (0,30)-(100,30). Passing false leaves out the faint extension, so
    // the cross stays within the canvas.
    drawLine(context, {{r.midX(), r.minY()}, {r.midX(), r.maxY()}}, false, viewBounds);
    drawLine(context, {{r.minX(), r.midY()}, {r.maxX(), r.midY()}}, false, viewBounds);
}
