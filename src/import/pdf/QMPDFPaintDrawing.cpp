/*
 * Draws the parts of a paint that are not one solid colour by narrowing the context's clip and
 * then painting into it. A path fill clips to the path first and then sends the paint to the
 * gradient drawing or to the tile loop. Coloured patterns are drawn straight into the context,
 * while an uncoloured pattern becomes an alpha mask through which one colour is poured. Soft masks
 * use the same bitmap step, but the clip they set stays in the context, so the caller has to save
 * and restore the graphics state around it.
 */
#include "import/pdf/QMPDFPaintDrawing.h"

#include <cmath>
#include <functional>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFTilingPattern.h"
#include "platform/DrawingContext.h"

namespace {

// The paint must hold a gradient, since it is dereferenced unchecked. The start point decides
// between radial and linear, and an end radius that is not a number is drawn as 0.
void drawGradient(qm::DrawingContext &context, const QMPDFPaint &paint)
{
    const QMPDFGradientEndpoint &start = *paint.gradientStart(), &end = *paint.gradientEnd();
    unsigned options = (start.extends() ? qm::GradientDrawsBeforeStartLocation : 0u) |
                       (end.extends() ? qm::GradientDrawsAfterEndLocation : 0u);
    if (start.isRadial())
        context.drawRadialGradient(*paint.gradient(), start.point(), start.radius(), end.point(),
                                   std::isnan(end.radius()) ? 0 : end.radius(), options);
    else
        context.drawLinearGradient(*paint.gradient(), start.point(), end.point(), options);
}

// Clips to the alpha of what draw paints over the context's clip, at the device's resolution.
void clipToDrawing(qm::DrawingContext &context, const std::function<void(qm::DrawingContext &)> &draw)
{
    qm::Rect area = context.clipBoundingBox();
    qm::Size unit = context.ctm().applyToSize({1, 1});
    // The length of a mapped (1, 1) over the square root of 2 is the scale of a uniform matrix: at
    // double size (2, 2) gives 2.83 / 1.41 = 2. It does not drop below one pixel per unit.
    double scale = std::max(1.0, std::hypot(unit.width, unit.height) / std::sqrt(2.0));
    double width = std::ceil(area.width() * scale), height = std::ceil(area.height() * scale);
    // Written negated so that a size that is not a number also leaves here, before the conversions
    // to int.
    if (!(width >= 1 && height >= 1) || width * height > double(qm::Image::kMaxPixelCount))
        return;
    std::unique_ptr<qm::DrawingContext> bitmap = qm::DrawingContext::makeBitmap(int(width), int(height));
    if (!bitmap)
        return;
    // The axes scale separately because the sizes were rounded up: an area 10.3 wide at scale 2
    // takes 21 pixels, so x is scaled by 21 / 10.3 and the area fills the bitmap exactly.
    bitmap->scaleCTM(width / area.width(), height / area.height());
    bitmap->translateCTM(-area.minX(), -area.minY());
    draw(*bitmap);
    context.clipToMask(area, bitmap->takeImage());
}

void drawPatternTiles(qm::DrawingContext &context, const QMPDFPaint &paint, const qm::Rect &area)
{
    std::optional<QMPDFTilingPattern::Tiles> tiles = QMPDFTilingPattern::tilesCovering(paint, area);
    if (!tiles)
        return;
    // A count that is not a number fails this test too.
    if (!(tiles->count() <= QMPDFPaintDrawing::kMaxPatternTiles)) {
        QMPDFLogImportError(QStringLiteral("Pattern of too many tiles is not drawn."));
        return;
    }
    for (double j = tiles->j0; j <= tiles->j1; ++j) {
        for (double i = tiles->i0; i <= tiles->i1; ++i) {
            // The cell's layers are in page space already: each tile moves them along the lattice.
            context.saveGState();
            // A shift that cannot be applied skips its tile, while the restore below still
            // balances the save.
            if (context.concatCTM(tiles->shift(i, j))) {
                qm::BezierPath frame = qm::BezierPath::rect(paint.patternFrame());
                frame.transform(tiles->toPage);
                context.clipToPath(frame);
                paint.patternLayer()->draw(context);
            }
            context.restoreGState();
        }
    }
}

} // namespace

bool QMPDFPaintDrawing::fillPath(qm::DrawingContext &context, const QMPDFPaint &paint, const qm::BezierPath &path,
                                 qm::WindingRule rule)
{
    if (!paint.isGradient() && !paint.isPattern())
        return false;
    context.saveGState();
    context.clipToPath(path, rule);
    // Has a value for an uncoloured pattern whose colour can be converted; it chooses the masked
    // branch below.
    std::optional<qm::Color> color = paint.patternColor() ? paint.patternColor()->color() : std::nullopt;
    if (paint.isGradient()) {
        drawGradient(context, paint);
    } else if (color) {
        // Uncoloured patterns: the cell's shapes in the colour given with the pattern.
        clipToDrawing(context, [&](qm::DrawingContext &mask) { drawPatternTiles(mask, paint, path.bounds()); });
        // The bounds are enough here, since the clip has been narrowed to the path and to the
        // tiles' alpha.
        context.setFillColor(*color);
        context.fillRect(path.bounds());
    } else {
        drawPatternTiles(context, paint, path.bounds());
    }
    context.restoreGState();
    return true;
}

void QMPDFPaintDrawing::clipToMask(qm::DrawingContext &context, const QMPDFGroupLayer &mask)
{
    clipToDrawing(context, [&](qm::DrawingContext &bitmap) { mask.draw(bitmap); });
}
