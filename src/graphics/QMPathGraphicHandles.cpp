// Handles of path graphics: the centres and circles of a radial or two-point gradient fill,
// and hit tests against a selection path.

#include <typeinfo>

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "theme/QMStyle.h"
#include "graphics/handles/QMGradientEndpointGizmo.h"
#include "graphics/handles/QMGradientEndpointRadiusGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/QMPathGraphic.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

// Matches the dynamic type exactly, so an instance of a class derived from T gives null, unlike
// dynamic_cast. The null check must come first because typeid on a dereferenced null pointer
// throws; once the types are equal the static_cast is sound.
template <class T>
const T *exactly(const QMGizmo *gizmo)
{
    return gizmo && typeid(*gizmo) == typeid(T) ? static_cast<const T *>(gizmo) : nullptr;
}

} // namespace

bool QMPathGraphic::isStartRadiusGizmo(const QMGizmo *gizmo)
{
    auto *g = exactly<QMGradientEndpointRadiusGizmo>(gizmo);
    return g && g->isStart();
}

// Not the negation of isStartRadiusGizmo: a null gizmo or one of another class answers false to
// both.
bool QMPathGraphic::isEndRadiusGizmo(const QMGizmo *gizmo)
{
    auto *g = exactly<QMGradientEndpointRadiusGizmo>(gizmo);
    return g && !g->isStart();
}

bool QMPathGraphic::isStartCenterGizmo(const QMGizmo *gizmo)
{
    auto *g = exactly<QMGradientEndpointGizmo>(gizmo);
    return g && g->isStart();
}

bool QMPathGraphic::isEndCenterGizmo(const QMGizmo *gizmo)
{
    auto *g = exactly<QMGradientEndpointGizmo>(gizmo);
    return g && !g->isStart();
}

bool QMPathGraphic::isGradientGizmo(const QMGizmo *gizmo)
{
    return exactly<QMGradientEndpointGizmo>(gizmo) || exactly<QMGradientEndpointRadiusGizmo>(gizmo);
}

// Tests the handles in order of priority: rings of a radial fill, then gradient centres, then
// whatever the rectangular graphic offers. The gradient gizmos are obtained from the current
// geometry on each call, and the first one containing the point is returned.
std::shared_ptr<QMGizmo> QMPathGraphic::gizmoAtPoint(Point p, const QMCanvasTransformer &t)
{
    bool radial = hasRadialGradientAsFill();
    if (includeGradientGizmosInHitTesting() && (radial || hasTwoPointGradientAsFill())) {
        // Any modifier reaches past the rings to the centres and the graphic's own handles.
        if (QMMagnetController::currentModifierFlags() == 0 && radial) {
            // The start ring is tried first, so it wins where both rings contain the point.
            for (bool start : {true, false}) {
                auto ring = QMGradientEndpointRadiusGizmo::gizmoAtPosition(
                    start ? fillGradientStartCenterInShape() : fillGradientEndCenterInShape(),
                    start ? fillGradientStartRadius() : fillGradientEndRadius(), start, this);
                if (ring->containsPoint(p, t))
                    return ring;
            }
        }
        // A two-point gradient has no rings and comes straight here. Where the two centres
        // coincide, the start centre is the one picked.
        for (bool start : {true, false}) {
            auto center = QMGradientEndpointGizmo::gizmoAtPosition(
                start ? fillGradientStartCenterInShape() : fillGradientEndCenterInShape(), start, this);
            if (center->containsPoint(p, t))
                return center;
        }
    }
    return QMRectangularGraphic::gizmoAtPoint(p, t);
}

// Angle gradients, colours, images and the null item have no handles here, so nothing is drawn for
// them.
void QMPathGraphic::drawSpecialInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    if (hasRadialGradientAsFill())
        drawRadialGradientInterface(context, t);
    else if (hasTwoPointGradientAsFill())
        drawTwoPointGradientInterface(context, t);
}

// Draws the line between the centres, the two circles when radii is true, and the centre handles
// on top. Geometry is built in shape space and taken through canvas space to view space, so it
// follows the graphic's transform.
void QMPathGraphic::drawGradientInterfaceWithRadii(bool radii, DrawingContext &context, const QMCanvasTransformer &t)
{
    if (!isSelected() || !includeGradientGizmosInHitTesting())
        return;
    const QMGizmo *dragged = draggedGizmo().get();
    // During a modification the handles stay visible only if one of them is what is being dragged;
    // moving or resizing the graphic hides them.
    if (t.isModifyingGraphics() && !isGradientGizmo(dragged))
        return;
    // Hover is ignored while anything is dragged, so only the dragged handle can be highlighted.
    const QMGizmo *hovered = dragged ? nullptr : hoveredGizmo();

    const AffineTransform toCanvas = canvasFromShapeTransform();
    const Point start = fillGradientStartCenterInShape();
    const Point end = fillGradientEndCenterInShape();
    auto toView = [&](const BezierPath &shapePath) {
        return t.viewBezierPathForModelBezierPath(shapePath.transformed(toCanvas));
    };

    context.saveGState();
    context.setShadow({0, 0}, 2, Color::rgb(0, 0, 0));
    BezierPath line;
    line.moveTo(start);
    line.lineTo(end);
    line = toView(line);
    line.setLineWidth(1);
    line.setLineDash({5, 5, 5, 5}, 0);
    context.setStrokeColor(Color::white(1));
    context.strokeWithPathAttributes(line);
    if (radii) {
        for (bool isStart : {true, false}) {
            BezierPath circle;
            circle.appendBezierPathWithArcWithCenter(isStart ? start : end,
                                                     isStart ? fillGradientStartRadius() : fillGradientEndRadius(),
                                                     0, 360);
            circle = toView(circle);
            circle.setLineWidth(1);
            bool active = isStart ? isStartRadiusGizmo(hovered) || isStartRadiusGizmo(dragged)
                                  : isEndRadiusGizmo(hovered) || isEndRadiusGizmo(dragged);
            context.setStrokeColor(active ? QMStyle::selectedControlPointStrokeColor() : Color::white(1));
            context.strokeWithPathAttributes(circle);
        }
    }
    // Ends the shadow set above, so the centre handles drawn next do not take it on.
    context.restoreGState();

    QMGizmo::drawCircularGizmoAtPoint(context, t.viewPointForModelPoint(toCanvas.apply(start)), false,
                                      isStartCenterGizmo(dragged) || isStartCenterGizmo(hovered));
    QMGizmo::drawCircularGizmoAtPoint(context, t.viewPointForModelPoint(toCanvas.apply(end)), false,
                                      isEndCenterGizmo(dragged) || isEndCenterGizmo(hovered));
}

std::optional<QMGraphicContext> QMPathGraphic::beginModificationAtPoint(Point p, bool onlyAllowMoving,
                                                                       const QMCanvasTransformer &t)
{
    // The base class decides whether a modification starts; an empty result is passed on
    // untouched. Otherwise the gradient geometry is recorded as it is at the start, in the form
    // resizeRadialGradientWithOldRect takes.
    auto context = QMRectangularGraphic::beginModificationAtPoint(p, onlyAllowMoving, t);
    if (context)
        context->radialGradientInfo = radialGradientInfo();
    return context;
}

Point QMPathGraphic::modificationStartViewPointForGizmo(const QMGizmo *gizmo, Point p, const QMCanvasTransformer &t)
{
    // A radius handle starts from the pressed point itself; centre handles and all others use the
    // base class's start point.
    if (exactly<QMGradientEndpointRadiusGizmo>(gizmo))
        return p;
    return QMRectangularGraphic::modificationStartViewPointForGizmo(gizmo, p, t);
}

void QMPathGraphic::moveSpecialGizmo(const std::shared_ptr<QMGizmo> &gizmo, Point p, const QMGraphicContext &context,
                                     const QMCanvasTransformer &t)
{
    if (isGradientGizmo(gizmo.get()))
        moveGradientGizmo(gizmo.get(), p, context, t);
    else
        QMRectangularGraphic::moveSpecialGizmo(gizmo, p, context, t);
}

// The point is used in shape space. A centre is converted to canvas space to be snapped and then
// back; a radius handle skips the snapping and goes straight to moveGradientHandle.
void QMPathGraphic::moveGradientGizmo(const QMGizmo *gizmo, Point p, const QMGraphicContext &, const QMCanvasTransformer &t)
{
    if (exactly<QMGradientEndpointGizmo>(gizmo)) {
        // Targets are in canvas space, like the magnet below. A rect from (0, 0) to (100, 50)
        // gives its four corners, the midpoints (50, 0), (100, 25), (50, 50) and (0, 25), and the
        // centre (50, 25).
        Rect r = rectInCanvasSpace();
        QMStaticMagnet::List targets;
        for (Point q : {Point(r.minX(), r.minY()), Point(r.maxX(), r.minY()), Point(r.minX(), r.maxY()),
                        Point(r.maxX(), r.maxY()), Point(r.midX(), r.minY()), Point(r.maxX(), r.midY()),
                        Point(r.midX(), r.maxY()), Point(r.minX(), r.midY()), Point(r.midX(), r.midY())})
            targets.push_back(QMStaticMagnetPoint::staticMagnetPointWithPosition(q, nullptr));
        // Without a canvas only the graphic's own nine points attract; a guide that is not a
        // QMStaticMagnet is skipped.
        if (QMGraphicCanvas *c = canvas()) {
            for (const auto &guide : c->customLineMagnets())
                if (auto line = std::dynamic_pointer_cast<QMStaticMagnet>(guide))
                    targets.push_back(line);
        }
        QMGraphicDocument *doc = document();
        auto magnet = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(canvasFromShapeTransform().apply(p), this);
        // With no magnet aligned, the point stays where the drag put it.
        if (auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, targets, false, doc && doc->useGuides(), t))
            p = shapeFromCanvasTransform().apply(aligned->origin());
    }
    // At most one branch applies, and a gizmo that is none of the four changes nothing.
    if (isStartCenterGizmo(gizmo))
        moveGradientHandle(GradientHandle::StartCenter, p);
    else if (isEndCenterGizmo(gizmo))
        moveGradientHandle(GradientHandle::EndCenter, p);
    else if (isStartRadiusGizmo(gizmo))
        moveGradientHandle(GradientHandle::StartRadius, p);
    else if (isEndRadiusGizmo(gizmo))
        moveGradientHandle(GradientHandle::EndRadius, p);
}

// Goes from cheap to costly: a bounding box comparison in view space, then the outline, then the
// outline of the stroke, which is only built on first use.
bool QMPathGraphic::intersectsWithBezierPath(const BezierPath &viewPath, const QMCanvasTransformer &t)
{
    double half = alignmentBorderWidth() / 2;
    // A negative inset grows the rect by half the border on each side: a border of 4 turns 100 by
    // 50 into 104 by 54. Standardizing keeps each minimum below its maximum, which the comparisons
    // below rely on.
    Rect viewRect = t.viewRectForModelRect(rectInCanvasSpace().insetBy(-half, -half)).standardized();
    Rect bounds = viewPath.bounds();
    // The comparisons are strict, so boxes that merely touch still go on to the exact tests.
    if (bounds.isNull() || viewRect.isNull() || viewRect.maxX() < bounds.minX() || bounds.maxX() < viewRect.minX() ||
        viewRect.maxY() < bounds.minY() || bounds.maxY() < viewRect.minY())
        return false;
    BezierPath modelPath = t.modelBezierPathForViewBezierPath(viewPath);
    if (intersectsWithPath(boundaryInCanvasSpace(), modelPath))
        return true;
    QMGraphicDocument *doc = document();
    // In outlines-only mode the stroke's width does not count, so a path that misses the outline
    // misses the graphic. Without a document the stroke is tested.
    if (doc && doc->drawOutlinesOnly())
        return false;
    return intersectsWithPath(boundaryOfStrokeInCanvasSpace(), modelPath);
}
