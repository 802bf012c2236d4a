/*
 * Draws the export toolbar's format icons from vector shapes on a 32-point square. The
 * single-format icons share one page routine and differ in gradient, label, label rectangle and
 * label shadow, while the source icon stacks two outlined pages. Both kinds paint the page, then
 * its fold, then the label, so the text stays on top. An image is made by passing one of these
 * drawings to the image cache.
 */
#include "artwork/ImageExportFormatIcons.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using D = QMArtworkDrawing;

namespace qm {

namespace {

// The fill is drawn inside the group, so the shadow follows the filled shape.
void fillCastingShadow(DrawingContext &context, const BezierPath &path, const Gradient &gradient, double angle,
                       const Shadow &shadow)
{
    D::drawGroupWithShadow(context, shadow, [&] { D::fillWithGradient(context, path, gradient, angle); });
}

// Without a registered title bar font, a default Font at the same size is used.
void drawFormatLabel(DrawingContext &context, const QString &label, const Rect &rect, double size, const Color &color,
                     bool shadowed)
{
    D::TextStyle style;
    style.font = Font::systemFont(QStringLiteral("titleBarFont")).value_or(Font()).withSize(size);
    style.color = color;
    style.alignment = TextAlignment::Center;
    if (shadowed)
        style.shadow = QMStyle::iconTextShadow();
    D::drawTextFromTop(context, label, rect, style);
}

// The page outline leaves out its top right corner, and the triangle drawn afterwards fills it as
// the fold. State is saved and restored here, so the blend mode does not reach the caller.
void drawSinglePageIcon(DrawingContext &context, const Gradient &gradient, const QString &label, const Rect &labelRect,
                        bool labelShadow)
{
    context.saveGState();
    context.setBlendMode(BlendMode::Normal);
    const BezierPath page = D::polygon({{4, 2}, {26, 2}, {26, 23.5}, {18.5, 23.5}, {18.5, 31}, {4, 31}});
    fillCastingShadow(context, page, gradient, 90, QMStylebook::exportIconShadow());
    D::drawInnerShadow(context, page, Shadow{Size(0, -1), 0, Color::rgb(1, 1, 1, 0.3)});
    fillCastingShadow(context, D::polygon({{19, 23}, {19, 31}, {27, 23}}), QMStyle::pageGradient(), 45,
                      QMStylebook::exportIconShadow());
    drawFormatLabel(context, label, labelRect, D::kMiniSystemFontSize, Color::rgb(1, 1, 1, 0.9), labelShadow);
    context.restoreGState();
}

// The offset moves page and fold together. At (5, 5) the fold reaches x 28 and y 31, still inside
// the 32-point square.
void drawSourcePage(DrawingContext &context, Point offset, const Gradient &gradient, const Color &stroke)
{
    const BezierPath page = D::polygon({{4.5, 1.5}, {22.5, 1.5}, {22.5, 19}, {16, 19}, {16, 25.5}, {4.5, 25.5}}, offset);
    // Fill and outline form one group, so they cast a single shadow; separately, the outline would
    // shade the fill.
    D::drawGroupWithShadow(context, QMStyle::iconShadow(), [&] {
        D::fillWithGradient(context, page, gradient, 90);
        D::stroke(context, page, stroke);
    });
    fillCastingShadow(context, D::polygon({{16, 19}, {16, 26}, {23, 19}}, offset), QMStyle::pageGradient(), 45,
                      QMStyle::iconShadow());
}

} // namespace

void pngToolBarIcon(DrawingContext &context)
{
    drawSinglePageIcon(context, QMStyle::pngGradient(), QStringLiteral("PNG"), Rect(4, 6, 23, 11), false);
}

void svgToolBarIcon(DrawingContext &context)
{
    drawSinglePageIcon(context, QMStyle::svgGradient(), QStringLiteral("SVG"), Rect(4, 5, 23, 12), true);
}

void pdfToolBarIcon(DrawingContext &context)
{
    drawSinglePageIcon(context, QMStyle::pdfGradient(), QStringLiteral("PDF"), Rect(4, 6, 23, 11), true);
}

void tiffToolBarIcon(DrawingContext &context)
{
    drawSinglePageIcon(context, QMStyle::tiffGradient(), QStringLiteral("TIFF"), Rect(4, 5, 23, 12), true);
}

void srcToolBarIcon(DrawingContext &context)
{
    context.saveGState();
    context.setBlendMode(BlendMode::Normal);
    // The back page up and to the right, the front page over it.
    drawSourcePage(context, Point(5, 5), QMStyle::pngGradient(), QMStyle::pngStrokeColor());
    drawSourcePage(context, Point(), QMStyle::srcGradient(), QMStyle::srcStrokeColor());
    // The rectangle runs from x 2 to 25, centred on 13.5 like the front page, which spans 4.5 to
    // 22.5.
    drawFormatLabel(context, QStringLiteral("SRC"), Rect(2, 1, 23, 11), 7, QMStyle::textIconColor(), true);
    context.restoreGState();
}

Image toolbarIconUsingSelector(void (*drawing)(DrawingContext &), double scale)
{
    if (!drawing)
        return Image();
    // The size stays 32 points because the drawings use fixed coordinates; only the scale changes
    // the resolution.
    return QMArtworkImageCache::newImage(Size(32, 32), scale, drawing);
}

} // namespace qm
