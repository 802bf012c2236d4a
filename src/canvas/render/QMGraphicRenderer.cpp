/*
 * Holds what graphic renderers share: copying a graphic's state into the snapshot, culling against
 * the drawn area, entering shape space and working out how far blurs and shadows reach. Subclasses
 * fill the snapshot once through initWithGraphic and then only read it while drawing. The
 * background space is kept apart from the snapshot, per thread, and is set for the length of a
 * scope.
 */
#include "canvas/render/QMGraphicRenderer.h"

#include <cmath>

#include "artwork/QMStylebook.h"
#include "foundation/BezierPathInnerShadow.h"
#include "foundation/ImageAdditions.h"
#include "graphics/QMGraphic.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/DrawingContext.h"

using namespace qm;

QMGraphicRenderer::~QMGraphicRenderer() = default;

void QMGraphicRenderer::initWithGraphic(QMGraphic &graphic)
{
    m_isVisible = graphic.isVisible();
    if (QMGraphicContainer *container = graphic.group())
        if (const QMGroup *group = container->asGroup())
            m_isClip = group->clip() == &graphic;
    // Other graphics keep the default transform and the null drawing rectangle.
    if (QMRectangularGraphic *rectangular = graphic.asRectangularGraphic()) {
        m_groupFromShapeTransform = rectangular->groupFromShapeTransform();
        m_drawingRectInCanvasSpace = rectangular->drawingRectInCanvasSpace();
    }
    if (std::optional<BezierPath> path = graphic.drawingPathInShape()) {
        m_drawingPathInShape = std::move(*path);
        // The rule is read from the member because the local path has just been moved from.
        m_windingRule = m_drawingPathInShape.windingRule();
    }
}

std::optional<Shadow> QMGraphicRenderer::shadow(const Shadow &shadow, double displayScale, double blurRadiusLimit)
{
    return QMGraphic::shadow(shadow, displayScale, blurRadiusLimit);
}

void QMGraphicRenderer::drawInnerShadow(const Shadow &shadow, const BezierPath &path, DrawingContext &context)
{
    qm::drawInnerShadow(path, context, &shadow);
}

void QMGraphicRenderer::renderInRect(DrawingContext &, const Rect &, double) const {}

Image QMGraphicRenderer::miniThumbnail() const
{
    return {};
}

Rect QMGraphicRenderer::withBlurTail(const Rect &rect, double blurRadius)
{
    // Three deviations are 1.5 times the radius, and the rectangle already counts one, so half a
    // radius is missing: a blur of 10 reaches 15 and adds 5 here. The negated comparison below
    // also catches a NaN radius.
    const double tail = std::abs(blurRadius) / 2;
    if (!(tail > 0) || !std::isfinite(tail) || rect.isNull() || rect.isInfinite())
        return rect;
    return rect.insetBy(-tail, -tail);
}

double QMGraphicRenderer::leftOfRowSteppingIn(const Rect &area) const
{
    const Rect reach = reachRectInCanvasSpace();
    return intersectsForDrawing(reach, area) ? reach.minX() : INFINITY;
}

bool QMGraphicRenderer::intersectsForDrawing(const Rect &drawingRect, const Rect &area)
{
    return !drawingRect.intersection(area).isNull();
}

// After true the caller owes one restoreGState; after false it owes none.
bool QMGraphicRenderer::beginShapeSpace(DrawingContext &context) const
{
    context.saveGState();
    if (context.concatCTM(m_groupFromShapeTransform))
        return true;
    // A transform that collapses the shape (a zero scale) leaves nothing to see.
    context.restoreGState();
    return false;
}

Rect QMGraphicRenderer::shadowReachRect(const DrawingContext &context, const std::optional<Shadow> &shadow)
{
    const Rect clip = context.clipBoundingBox();
    if (!shadow || !shadow->castsShadow())
        return clip;
    const AffineTransform ctm = context.ctm();
    // Without an inverse the grown device rectangle cannot be taken back to user space, so the
    // plain clip has to do.
    const std::optional<AffineTransform> inverse = ctm.inverted();
    if (!inverse)
        return clip;
    // The blur spreads three standard deviations (sigma is half the blur radius).
    const double reach = std::abs(shadow->offset.width) + std::abs(shadow->offset.height)
                       + std::ceil(1.5 * shadow->blurRadius) + 1;
    if (!std::isfinite(reach))
        return clip;
    // Adding both offset parts covers the shadow in whichever direction it falls. An offset of (3,
    // -4) with a blur of 10 gives 3 + 4 + 15 + 1 = 23 device pixels on each side.
    return inverse->applyToRect(ctm.applyToRect(clip).insetBy(-reach, -reach));
}

Image QMGraphicRenderer::thumbnailImage(const std::function<void(DrawingContext &)> &draw)
{
    return bitmapImageWithSize(Size(16, 16), draw);
}

Color QMGraphicRenderer::tableTextColor()
{
    return QMStylebook::tableTextColor();
}

// ---- Background space ---------------------------------------------------------------------------

namespace {
AffineTransform &currentBackgroundSpace()
{
    // One per thread, so tiles drawn at once do not change each other's space. A scope must
    // therefore end on the thread that began it.
    thread_local AffineTransform space;
    return space;
}
} // namespace

QMGraphicRenderer::BackgroundSpaceScope::BackgroundSpaceScope(const AffineTransform &deviceFromBackground)
    : m_previous(currentBackgroundSpace())
{
    currentBackgroundSpace() = deviceFromBackground;
}

QMGraphicRenderer::BackgroundSpaceScope::~BackgroundSpaceScope()
{
    // Puts back what was set before, so nested scopes must end in reverse order.
    currentBackgroundSpace() = m_previous;
}

const AffineTransform &QMGraphicRenderer::backgroundSpace()
{
    return currentBackgroundSpace();
}
