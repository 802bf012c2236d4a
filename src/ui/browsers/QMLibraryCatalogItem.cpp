/*
 * Draws one catalogue entry: a swatch chosen by the dynamic type of the library item, then the
 * title below it. All four swatches share one geometry of nested squares, given by the constants,
 * and end with the selection ring. The steps run from back to front, so their order decides what
 * stays visible. Clips are undone before the edges are stroked, because those reach beyond the
 * swatch.
 */
#include "ui/browsers/QMLibraryCatalogItem.h"

#include <algorithm>
#include <cmath>

#include "foundation/ImageAdditions.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMShadow.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

namespace {

// With 3 point lines centred on their paths, the shade covers 9 to 12 and the ring 0 to 3. The
// shade thus hides the swatch's edge at 9.5, and the selected ring ends exactly at 0 and 100.
const qm::Rect kSwatch(9.5, 9.5, 81, 81);
const qm::Rect kShade(10.5, 10.5, 79, 79);
const qm::Rect kRing(1.5, 1.5, 97, 97);

// The clip is confined to this call; left in place, it would cut off the shade's outer half point
// and the whole ring.
void fillWithCheckerboard(qm::DrawingContext &c, const qm::BezierPath &path)
{
    c.saveGState();
    c.clipToPath(path);
    const qm::Image board = qm::checkerboardImageWithSize(10);
    c.drawTiledImage({0, 0, 10, 10}, board);
    c.restoreGState();
}

// Colour and width stay set in the context afterwards, so later strokes must set their own.
void stroke(qm::DrawingContext &c, const qm::BezierPath &path, const qm::Color &color, double width)
{
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath(path);
}

} // namespace

void QMLibraryCatalogItem::draw(qm::DrawingContext &c) const
{
    const QMLibraryItem *item = object().libraryItem.get();
    // An item of none of these types, or no item, gets just its title.
    if (dynamic_cast<const QMColor *>(item))
        drawColor(c);
    else if (dynamic_cast<const QMGradient *>(item))
        drawGradient(c);
    else if (dynamic_cast<const QMShadow *>(item))
        drawShadow(c);
    else if (dynamic_cast<const QMImage *>(item))
        drawImage(c);
    const qm::Size s = size();
    drawTitle(c, title(), {0, s.height - 38, s.width, 40},
              isSelected() ? QMStyle::symbolHighlightColor() : QMStyle::dropBaseColor());
}

void QMLibraryCatalogItem::drawRing(qm::DrawingContext &c, const qm::BezierPath &ring) const
{
    if (isSelected())
        stroke(c, ring, QMStyle::symbolHighlightColor(), 3);
}

void QMLibraryCatalogItem::drawColor(qm::DrawingContext &c) const
{
    const auto *color = static_cast<const QMColor *>(object().libraryItem.get());
    const qm::BezierPath swatch = qm::BezierPath::oval(kSwatch);
    // Lies under the colour so that a translucent one shows the squares through it.
    fillWithCheckerboard(c, swatch);
    c.setFillColor(color->nsColor());
    c.fillPath(swatch);
    stroke(c, qm::BezierPath::oval(kShade), shadeColor(), 3);
    drawRing(c, qm::BezierPath::oval(kRing));
}

void QMLibraryCatalogItem::drawGradient(qm::DrawingContext &c) const
{
    const auto *gradient = static_cast<const QMGradient *>(object().libraryItem.get());
    const qm::BezierPath swatch = qm::BezierPath::roundedRect(kSwatch, 7, 7);
    fillWithCheckerboard(c, swatch);
    // Without a gradient the checkerboard and the shade still appear.
    if (gradient->nsGradient()) {
        c.saveGState();
        c.clipToPath(swatch);
        c.drawLinearGradient(*gradient->nsGradient(), {kSwatch.minX(), kSwatch.midY()}, {kSwatch.maxX(), kSwatch.midY()}, 0);
        c.restoreGState();
    }
    stroke(c, qm::BezierPath::roundedRect(kShade, 5, 5), shadeColor(), 3);
    drawRing(c, qm::BezierPath::roundedRect(kRing, 12, 12));
}

// Shows the shadow as a round blot that fades outwards over a paler checkerboard.
void QMLibraryCatalogItem::drawShadow(qm::DrawingContext &c) const
{
    const auto *shadow = static_cast<const QMShadow *>(object().libraryItem.get());
    const auto *color = dynamic_cast<const QMColor *>(shadow->color().get());
    // A shadow whose colour is not a QMColor is drawn in black. The colour's own alpha is replaced
    // by the shadow's opacity, and both ends share one hue so that only the alpha fades.
    const qm::Color base = color ? color->nsColor() : qm::Color::white(0);
    qm::Color from = base, to = base;
    from.alpha = shadow->opacity();
    to.alpha = 0;
    const qm::BezierPath swatch = qm::BezierPath::oval(kSwatch);
    c.saveGState();
    c.setAlpha(0.8);
    // The layer applies the 0.8 to the finished board as a whole. The inner save and restore must
    // stay nested inside it.
    c.beginTransparencyLayer();
    c.saveGState();
    c.clipToPath(swatch);
    c.drawTiledImage({151, 145, 10, 10}, qm::checkerboardImageWithSize(10));
    c.restoreGState();
    c.endTransparencyLayer();
    c.restoreGState();
    c.saveGState();
    c.clipToPath(swatch);
    // Full opacity up to radius 3, half of it at 21.5, nothing from 40 on.
    c.drawRadialGradient(qm::Gradient{{from, to}, {0, 1}}, {51, 51}, 3, {51, 51}, 40, qm::GradientDrawsBeyondBothEnds);
    c.restoreGState();
    drawRing(c, qm::BezierPath::oval(kRing));
}

// Shrinks to fit but never enlarges: 164 × 100 is halved to 82 × 50 and lands at (9, 25), while 20
// × 10 keeps its size at (40, 45).
qm::Rect QMLibraryCatalogItem::imageRectForSize(qm::Size size)
{
    double w = size.width, h = size.height;
    if (w > 82 || h > 82) {
        const double factor = w > h ? 82 / w : 82 / h;
        w *= factor;
        h *= factor;
    }
    // A very flat image keeps at least one point: 1000 × 2 would otherwise be 0.164 high. An empty
    // size becomes 1 × 1.
    w = std::clamp(w, 1.0, 82.0);
    h = std::clamp(h, 1.0, 82.0);
    return {std::round(9 + (82 - w) / 2), std::round(9 + (82 - h) / 2), w, h};
}

void QMLibraryCatalogItem::drawImage(qm::DrawingContext &c) const
{
    const auto *image = static_cast<const QMImage *>(object().libraryItem.get());
    // Without a usable bitmap only the ring and the title are drawn.
    if (const auto resource = image->imageResourceWithScale(1, false); resource && !resource->bitmapImage().isNull()) {
        const qm::Rect r = imageRectForSize(image->size());
        // Upright in the flipped view.
        QMControlDrawing::drawUpright(c, r, [&] { c.drawImage(r, resource->bitmapImage()); });
    }
    drawRing(c, qm::BezierPath::roundedRect(kRing, 12, 12));
}
