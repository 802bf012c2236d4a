#include "import/pdf/QMPDFPaintDrawing.h"

#include <cmath>
#include <functional>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFPaint.h"
#include "platform/DrawingContext.h"

namespace {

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
    double scale = std::max(1.0, std::hypot(unit.width, unit.height) / std::sqrt(2.0));
    double width = std::ceil(area.width() * scale), height = std::ceil(area.height() * scale);
    if (!(width >= 1 && height >= 1) || width * height > double(qm::Image::kMaxPixelCount))
        return;
    std::unique_ptr<qm::DrawingContext> bitmap = qm::DrawingContext::makeBitmap(int(width), int(height));
    if (!bitmap)
        return;
    bitmap->scaleCTM(width / area.width(), height / area.height());
    bitmap->translateCTM(-area.minX(), -area.minY());
    draw(*bitmap);
    context.clipToMask(area, bitmap->takeImage());
}

void drawPatternTiles(qm::DrawingContext &context, const QMPDFPaint &paint, const qm::Rect &area)
{
    const qm::AffineTransform &toPage = paint.patternTransform();
    std::optional<qm::AffineTransform> toPattern = toPage.inverted();
    qm::Rect cell = paint.patternFrame();
    double xStep = std::abs(paint.patternStep().x), yStep = std::abs(paint.patternStep().y);
    if (!toPattern || cell.isNull() || !(xStep > 0) || !(yStep > 0))
        return;
    // The cells whose frames meet the area, in pattern space.
    qm::Rect covered = toPattern->applyToRect(area);
    double i0 = std::floor((covered.minX() - cell.maxX()) / xStep), i1 = std::ceil((covered.maxX() - cell.minX()) / xStep);
    double j0 = std::floor((covered.minY() - cell.maxY()) / yStep), j1 = std::ceil((covered.maxY() - cell.minY()) / yStep);
    if (!((i1 - i0 + 1) * (j1 - j0 + 1) <= QMPDFPaintDrawing::kMaxPatternTiles)) {
        QMPDFLogImportError(QStringLiteral("Pattern of too many tiles is not drawn."));
        return;
    }
    for (double j = j0; j <= j1; ++j) {
        for (double i = i0; i <= i1; ++i) {
            // The cell's layers are in page space already: each tile moves them along the lattice.
            qm::AffineTransform shift = qm::AffineTransform::concat(
                qm::AffineTransform::concat(*toPattern, qm::AffineTransform::translation(i * xStep, j * yStep)), toPage);
            context.saveGState();
            if (context.concatCTM(shift)) {
                qm::BezierPath frame = qm::BezierPath::rect(cell);
                frame.transform(toPage);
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
    std::optional<qm::Color> color = paint.patternColor() ? paint.patternColor()->color() : std::nullopt;
    if (paint.isGradient()) {
        drawGradient(context, paint);
    } else if (color) {
        // Uncoloured patterns: the cell's shapes in the colour given with the pattern.
        clipToDrawing(context, [&](qm::DrawingContext &mask) { drawPatternTiles(mask, paint, path.bounds()); });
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
