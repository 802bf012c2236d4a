// The graphic's rendering caches and its editing interface: hover and selection outlines.
#include "graphics/QMGraphic.h"

#include "foundation/BezierPathGeometry.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/QMGraphicRendererRegistry.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace qm;

// Rendering caches ----------------------------------------------------------------------------

std::shared_ptr<QMGraphicRenderer> QMGraphic::renderer()
{
    if (!m_cachedRenderer)
        m_cachedRenderer = QMGraphicRendererRegistry::rendererWithGraphic(rendererClass(), *this);
    return m_cachedRenderer;
}

Image QMGraphic::miniThumbnail()
{
    if (m_cachedMiniThumbnail)
        return *m_cachedMiniThumbnail;
    auto r = renderer();
    if (!r)
        return {};
    m_cachedMiniThumbnail = std::make_unique<Image>(QMGraphicRendererRegistry::miniThumbnail(rendererClass(), *r));
    return *m_cachedMiniThumbnail;
}

// Editing interface ---------------------------------------------------------------------------

void QMGraphic::drawInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &transformer)
{
    (void)context, (void)transformer;
}

namespace {

// A rectangle traced clockwise (y up), against BezierPath::rect: under the non-zero rule it
// cuts a hole into a rectangle traced the other way.
BezierPath reversedRect(const Rect &rect)
{
    const Rect r = rect.standardized();
    BezierPath path;
    path.moveTo({r.minX(), r.minY()});
    path.lineTo({r.minX(), r.maxY()});
    path.lineTo({r.maxX(), r.maxY()});
    path.lineTo({r.maxX(), r.minY()});
    path.closePath();
    return path;
}

} // namespace

void QMGraphic::drawOutlineWithTransformer(DrawingContext &context, const QMCanvasTransformer &transformer)
{
    if (!isTransitivelyVisible())
        return;
    const QMGraphic *hoveredGraphic = transformer.hoveredGraphic();
    bool hovered = hoveredGraphic == this && !transformer.isModifyingGraphics();
    // Hovering a group outlines its members, also while graphics are being modified.
    for (const QMGraphic *g = m_group; g && !hovered && hoveredGraphic; g = g->group())
        hovered = g == hoveredGraphic;
    const bool uniquelySelected = m_canvas && m_canvas->isUniquelySelected();
    const bool modified = transformer.isModifyingGraphics() && isTransitivelySelected() && uniquelySelected;
    const QMGraphicDocument *doc = document();
    const bool outlinesOnly = doc && doc->drawOutlinesOnly();
    if (!outlinesOnly && !hovered && !modified)
        return;
    // In outline mode the selection handles show a selected graphic.
    if (outlinesOnly && isSelected() && uniquelySelected && !transformer.isModifyingGraphics())
        return;

    BezierPath path = transformer.viewBezierPathForModelBezierPath(boundaryInCanvasSpace());
    sharpen(path);
    const bool clipToOutsideOfCanvas = isTransitivelySelected() && m_canvas && m_canvas->isInSelection()
        && !outlinesOnly;
    context.saveGState();
    if (clipToOutsideOfCanvas) {
        // Inside the canvas the artwork shows the selection; only what sticks out is outlined.
        const Rect canvasRect{Point{0, 0}, m_canvas->size()};
        BezierPath clip = reversedRect(transformer.viewRectForModelRect(canvasRect));
        clip.append(BezierPath::rect(transformer.visibleViewRect().standardized()));
        clip.setWindingRule(WindingRule::NonZero);
        context.clipToPath(clip);
    }
    context.setStrokeColor(hovered || modified ? QMStyle::selectedGraphicOutlineColor() : Color::rgb(0, 0, 0));
    context.setLineWidth(1);
    context.strokePath(path);
    context.restoreGState();
}
