// Handles of rectangular graphics: hit testing, the modification protocol of a mouse drag
// (move, resize, rotate, move the anchor), creation by dragging, snap targets and the
// editing interface.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/handles/QMAnchorPositionGizmo.h"
#include "graphics/handles/QMDynamicMagnetPointSide.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "theme/QMStyle.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMResizeGizmo.h"
#include "graphics/handles/QMRotationGizmo.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetIndex.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/DrawingContext.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {

// The distance is compared between view positions, so it is measured in view coordinates whatever
// the scale of the canvas. A handle exactly 10 away stays visible, because the comparison in
// visibleResizeGizmos is strict.
constexpr double kAnchorClearance = 10;

Point map(const std::optional<AffineTransform> &t, Point p)
{
    return QMGraphicContext::map(t, p);
}

// Canvases may hand out empty slots; the snap engine takes targets only.
QMStaticMagnet::List withoutEmpty(QMStaticMagnet::List magnets)
{
    // The list arrives by value, so dropping the empty slots leaves the caller's own list as it
    // was.
    std::erase(magnets, nullptr);
    return magnets;
}

// Point in and point out share one space, the one the targets live in; both callers pass canvas
// points. When the controller finds no alignment the point comes back unchanged, so a caller can
// use the result without a check.
Point snapPointSide(QMRectangularGraphic *graphic, Point p, const QMStaticMagnet::List &targets, bool pixelGrid,
                    bool guides, const QMCanvasTransformer &t)
{
    auto magnet = QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition(p, QMDynamicMagnetPointSide::Corner, graphic);
    auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, withoutEmpty(targets), pixelGrid, guides, t);
    return aligned ? aligned->origin() : p;
}

Point snapPoint(QMRectangularGraphic *graphic, Point p, const QMStaticMagnet::List &targets, bool pixelGrid,
                bool guides, const QMCanvasTransformer &t)
{
    auto magnet = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(p, graphic);
    auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, withoutEmpty(targets), pixelGrid, guides, t);
    return aligned ? aligned->origin() : p;
}

// Rounded to five decimals, floored, plus a half: the middle of the pixel under the point.
Point pixelCenter(Point p)
{
    // The rounding keeps a value a hair below a whole number from falling into the pixel before
    // it: 12.999999 becomes 13 and gives 13.5, where a plain floor would give 12.5. Negative
    // values floor downwards as well, so -0.3 gives -0.5.
    auto c = [](double v) { return std::floor(std::floor(v * 100000 + 0.5) / 100000) + 0.5; };
    return {c(p.x), c(p.y)};
}

} // namespace

// Hit testing ---------------------------------------------------------------------------------

bool QMRectangularGraphic::isAnchorPositionGizmo(const QMGizmo *gizmo)
{
    // The typeid comparison rejects subclasses, which a dynamic_cast would let through. Null gives
    // false, so callers can pass an empty handle's pointer unchecked.
    return gizmo && typeid(*gizmo) == typeid(QMAnchorPositionGizmo);
}

bool QMRectangularGraphic::isRotationGizmo(const QMGizmo *gizmo)
{
    return gizmo && typeid(*gizmo) == typeid(QMRotationGizmo);
}

// A true answer is what permits the static_cast to QMResizeGizmo in makeModificationAtPoint.
bool QMRectangularGraphic::isResizeGizmo(const QMGizmo *gizmo)
{
    return gizmo && typeid(*gizmo) == typeid(QMResizeGizmo);
}

// Makes new handle objects on each call from the current rectangle. Handles from two calls
// therefore have to be compared by their offsets, not by address.
std::vector<std::shared_ptr<QMResizeGizmo>> QMRectangularGraphic::resizeGizmos()
{
    Rect r = rectInShapeSpace();
    std::vector<std::shared_ptr<QMResizeGizmo>> gizmos;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            if (ox == 0 && oy == 0)
                continue;
            // Each offset steps half the size away from the centre. For an origin of 10 and a
            // width of 100, the offsets -1, 0 and 1 give x = 10, 60 and 110.
            Point p(r.origin.x + r.size.width / 2 + ox * r.size.width / 2,
                    r.origin.y + r.size.height / 2 + oy * r.size.height / 2);
            gizmos.push_back(QMResizeGizmo::gizmoAtPosition(p, ox, oy, this));
        }
    }
    return gizmos;
}

// Hit testing and drawing both take their handles from here, so a handle that gives way to the
// anchor disappears from the view and from the mouse at once. With both anchor switches off, all
// eight remain.
std::vector<std::shared_ptr<QMResizeGizmo>> QMRectangularGraphic::visibleResizeGizmos(const QMCanvasTransformer &t)
{
    auto gizmos = resizeGizmos();
    if (!includeAnchorPositionInHitTesting() && !includeAnchorRotationInHitTesting())
        return gizmos;
    // The anchor is stored in group space, unlike the handle positions, so it needs the group
    // transform rather than the shape transform.
    Point anchorView = t.viewPointForModelPoint(canvasFromGroupTransform().apply(anchor()));
    std::erase_if(gizmos, [&](const auto &g) { return g->viewPosition(t).distanceTo(anchorView) < kAnchorClearance; });
    return gizmos;
}

// The order of the tests is the priority where handles overlap: the anchor first, then the
// rotation ring, then the resize handles. The base class is asked only when none of them is hit.
std::shared_ptr<QMGizmo> QMRectangularGraphic::gizmoAtPoint(Point p, const QMCanvasTransformer &t)
{
    if (includeAnchorPositionInHitTesting() || includeAnchorRotationInHitTesting()) {
        // The anchor is the shape point (0, 0) by definition of the shape space, so both transform
        // handles are placed there whatever the rectangle's origin is.
        auto anchorGizmo = QMAnchorPositionGizmo::gizmoAtPosition({0, 0}, this);
        if (anchorGizmo->containsPoint(p, t))
            return anchorGizmo;
    }
    if (includeAnchorRotationInHitTesting()) {
        auto rotationGizmo = QMRotationGizmo::gizmoAtPosition({0, 0}, this);
        if (rotationGizmo->containsPoint(p, t))
            return rotationGizmo;
    }
    if (includeResizeGizmosInHitTesting()) {
        for (const auto &g : visibleResizeGizmos(t)) {
            if (!g->containsPoint(p, t))
                continue;
            // With Command held, a resize handle acts as a grip for rotating. The pivot is the
            // anchor when the transforms interface is shown and the rectangle's centre otherwise;
            // in the second case beginModificationAtPoint moves the anchor to that centre before
            // the drag starts.
            if ((QMMagnetController::currentModifierFlags() & QMMagnetController::CommandKey) && supportsRotation()) {
                Point pivot = showTransformsInterface() ? Point() : rectInShapeSpace().center();
                return QMRotationGizmo::gizmoAtPosition(pivot, this);
            }
            return g;
        }
    }
    return QMGraphic::gizmoAtPoint(p, t);
}

// Modification ---------------------------------------------------------------------------------

Point QMRectangularGraphic::modificationStartViewPointForGizmo(const QMGizmo *gizmo, Point p,
                                                               const QMCanvasTransformer &t)
{
    // A rotation or an anchor drag uses only the difference from its start point, so it can start
    // wherever the mouse went down. A special handle of a subclass starts at its own centre, like
    // a resize handle.
    if (!gizmo || isRotationGizmo(gizmo) || isAnchorPositionGizmo(gizmo))
        return p;
    // A resize drag starts exactly at the handle's centre.
    return gizmo->viewPosition(t);
}

// Records the state at mouse down. The drag steps compute their result from this context and not
// from the previous step, so rounding and snapping do not add up during a drag. The pivot has to
// be settled before the context is filled.
std::optional<QMGraphicContext> QMRectangularGraphic::beginModificationAtPoint(Point p, bool onlyAllowMoving,
                                                                              const QMCanvasTransformer &t)
{
    // A null handle stands for a move, whether moving was demanded or nothing was hit.
    std::shared_ptr<QMGizmo> h = onlyAllowMoving ? nullptr : gizmoAtPoint(p, t);
    if (QMGraphicCanvas *c = canvas())
        c->updateStaticMagnetsWithGraphicWhenAsked(this);
    Point start = h ? modificationStartViewPointForGizmo(h.get(), p, t) : p;
    setDraggedGizmo(h);
    if (h && isRotationGizmo(h.get()) && !showTransformsInterface()) {
        // The first rotation of a graphic whose pivot was hidden turns it about its centre.
        setIsKeepingAnchorAtDefaultPosition(false);
        // Anchors are set in group space, so the centre is mapped there first. The handle still
        // holds the old centre in shape coordinates; since the pivot is now the shape origin, its
        // position is reset to (0, 0) below.
        setAnchorWithoutMovingCanvasShapeTo(groupFromShapeTransform().apply(rectInShapeSpace().center()));
        h->setPosition({0, 0});
        setShowTransformsInterface(true);
    }
    // Everything from here on must be read after the pivot change above: moving the anchor changes
    // the rectangle in shape space and the transforms, and a context with older values would make
    // the first drag step jump.
    QMGraphicContext context;
    context.startViewPoint = start;
    context.rectInShapeSpace = rectInShapeSpace();
    // The detour through float rounds the start angle to single precision.
    context.rotation = double(float(rotation()));
    // Set even when there is no handle: an optional that holds a null pointer marks a move, which
    // isContextForMoving relies on.
    context.activeGizmo = h;
    context.shapeFromCanvasTransform = shapeFromCanvasTransform();
    context.canvasFromShapeTransform = canvasFromShapeTransform();
    context.groupFromCanvasTransform = groupFromCanvasTransform();
    context.canvasFromGroupTransform = canvasFromGroupTransform();
    context.anchor = anchor();
    return context;
}

bool QMRectangularGraphic::isContextForMoving(const QMGraphicContext &context) const
{
    // A context whose handle was never set does not count as a move here, although
    // makeModificationAtPoint treats it like one.
    return context.activeGizmo && !*context.activeGizmo;
}

// One step of a drag, chosen by the handle in the context. Pointer positions are converted with
// the transforms saved at the start, because the live ones change as soon as a step alters the
// anchor, rotation or scale.
void QMRectangularGraphic::makeModificationAtPoint(Point p, const QMGraphicContext &context,
                                                   const QMCanvasTransformer &t)
{
    QMGraphicCanvas *c = canvas();
    std::shared_ptr<QMGizmo> gizmo = context.activeGizmo.value_or(nullptr);
    // A move snaps through the canvas's index of the targets: only those near the moved
    // rectangle are asked, and the targets are not copied on each step.
    const QMStaticMagnetIndex *index = !gizmo && c ? c->indexedStaticMagnets() : nullptr;
    // The full list is fetched only when no index is used, that is for handle drags or when the
    // canvas has no index to give.
    std::vector<std::shared_ptr<QMStaticMagnet>> statics = c && !index ? c->staticMagnets() : decltype(statics)();
    // The used marks are cleared before snapping, so marks from an earlier step do not linger.
    // With an index, only the magnets at its made positions are visited.
    if (index) {
        for (std::size_t position : index->madePositions())
            index->magnets()[position]->setIsUsed(false);
    } else {
        for (const auto &m : statics)
            if (m)
                m->setIsUsed(false);
    }
    QMGraphicDocument *doc = document();
    bool pixelGrid = doc && doc->usePixelGrid();
    bool guides = doc && doc->useGuides();

    // The batch lives until the function returns, so the setters called in all branches run inside
    // it.
    ChangeBatch batch(this);
    if (c)
        c->clearInvalidGraphics();
    const Rect sr = context.shapeRect();
    // Without a recorded start point the current point is taken, which makes the offset zero.
    const Point s = map(context.shapeFromCanvasTransform, t.modelPointForViewPoint(context.startViewPoint.value_or(p)));
    const Point pp = map(context.shapeFromCanvasTransform, t.modelPointForViewPoint(p));

    if (!gizmo) {
        // The start origin plus the distance dragged: with an origin of 10, a drag from 15 to 40
        // gives 40 - 15 + 10 = 35.
        Point o = pp - s + sr.origin;
        Rect moved = context.canvasFromShapeTransform
                         ? context.canvasFromShapeTransform->applyToRect({o, sr.size})
                         : Rect();
        // Starting from the unsnapped origin makes the correction below zero when there is no
        // magnet or no alignment.
        Point snapped = moved.origin;
        if (auto magnet = dynamicMagnetForModificationWithRect(moved)) {
            auto aligned = index ? QMMagnetController::alignedDynamicMagnet(magnet, *index, pixelGrid, guides, t)
                                 : QMMagnetController::alignedDynamicMagnet(magnet, withoutEmpty(statics), pixelGrid, guides, t);
            if (aligned)
                snapped = aligned->origin();
        }
        // The correction is a difference between two canvas points, not a position, so it goes
        // through mapSize instead of map before it is added to the shape origin.
        Size d = QMGraphicContext::mapSize(context.shapeFromCanvasTransform,
                                           {snapped.x - moved.origin.x, snapped.y - moved.origin.y});
        o = o + Point(d.width, d.height);
        setXYWidthHeight(o.x, o.y, sr.size.width, sr.size.height, QMAnchorHandlingMoveWithShape, context);
        if (UndoManager *undo = undoManager())
            undo->setActionName(QStringLiteral("Move Graphic"));
    } else if (isAnchorPositionGizmo(gizmo.get())) {
        setIsKeepingAnchorAtDefaultPosition(false);
        setAnchorPositionWithModelPoint(pp, context, t);
        // An anchor dropped back on the default corner keeps following it.
        setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
    } else if (isRotationGizmo(gizmo.get())) {
        setRotationWithModelPoint(pp, context, t);
    } else if (isResizeGizmo(gizmo.get())) {
        auto *handle = static_cast<QMResizeGizmo *>(gizmo.get());
        const double ox = double(handle->xOffset());
        const double oy = double(handle->yOffset());
        // Snap targets lie in canvas space, so the pointer goes there for snapping and the result
        // comes back to the start shape space.
        Point j = map(context.canvasFromShapeTransform, pp);
        std::vector<std::shared_ptr<QMStaticMagnet>> targets = statics;
        if (ox != 0 && oy != 0) {
            // The diagonal through the handle and the opposite corner keeps the proportions.
            Point center = sr.center();
            // This vector leads from the centre to the dragged corner, so adding it gives the
            // handle and subtracting it the opposite corner. Edge handles get no such line, as
            // they change one dimension only.
            Point half(ox * sr.size.width / 2, oy * sr.size.height / 2);
            QMLine diagonal{map(context.canvasFromShapeTransform, center + half),
                            map(context.canvasFromShapeTransform, center - half)};
            targets.insert(targets.begin(),
                           QMStaticMagnetLineProportional::staticMagnetLineWithLine(diagonal, true, nullptr));
        }
        Point a = map(context.shapeFromCanvasTransform, snapPointSide(this, j, targets, pixelGrid, guides, t));
        double dx = a.x - s.x;
        double dy = a.y - s.y;
        // Only a handle on the minimum side moves the origin.
        auto k = [](double offset) { return offset < 0 ? -1.0 : 0.0; };
        // An offset of 0 leaves its dimension alone. With x = 10 and width 100, the left handle
        // (ox = -1) dragged by 20 gives width 80 and x = 30, so the right edge stays at 110; the
        // right handle gives width 120 and x = 10. Dragging past the opposite edge makes the size
        // negative, and it is passed on with its sign.
        double w = sr.size.width + ox * dx;
        double h = sr.size.height + oy * dy;
        double x = sr.origin.x - k(ox) * dx;
        double y = sr.origin.y - k(oy) * dy;
        setXYWidthHeight(x, y, w, h,
                         shouldIgnoreAnchorBecauseOfConnectedVariables() ? QMAnchorHandlingKeep
                                                                         : QMAnchorHandlingProportional,
                         context);
    } else {
        moveSpecialGizmo(gizmo, pp, context, t);
    }
}

// Ends what beginModificationAtPoint set up: the handle is released and the canvas drops its snap
// targets.
void QMRectangularGraphic::endModificationAtPoint(Point, const QMCanvasTransformer &)
{
    setDraggedGizmo(nullptr);
    if (QMGraphicCanvas *c = canvas())
        c->clearStaticMagnets();
}

void QMRectangularGraphic::setAnchorPositionWithModelPoint(Point p, const QMGraphicContext &context,
                                                           const QMCanvasTransformer &t)
{
    Point e = map(context.shapeFromCanvasTransform, t.modelPointForViewPoint(context.startViewPoint.value_or(Point())));
    // The drag offset in shape space, read as a shape point, is the old anchor moved by that
    // offset, because the anchor is the shape origin. The anchor therefore does not jump to the
    // pointer when its marker is grabbed off centre.
    Point f = map(context.canvasFromShapeTransform, p - e);
    QMGraphicDocument *doc = document();
    // The pixel grid flag is off here because the list of targets built below ends with a
    // sharpening grid of its own.
    Point snapped = snapPointSide(this, f, staticMagnetsForAnchorPositionWithContext(context), false,
                                  doc && doc->useGuides(), t);
    setAnchorWithoutMovingCanvasShapeTo(map(context.shapeFromCanvasTransform, snapped), context);
}

// Collects canvas-space targets for the anchor: corners and centres of rectangles, anchors, custom
// guides and a grid. It runs again on each step of an anchor drag and goes through all shapes of
// the canvas.
std::vector<std::shared_ptr<QMStaticMagnet>> QMRectangularGraphic::staticMagnetsForAnchorPositionWithContext(
    const QMGraphicContext &context)
{
    QMStaticMagnet::List magnets;
    auto addPoint = [&](Point p) { magnets.push_back(QMStaticMagnetPoint::staticMagnetPointWithPosition(p, nullptr)); };
    auto addRectPoints = [&](const Rect &r, const std::optional<AffineTransform> &toCanvas, bool diagonalFirst) {
        std::vector<Point> corners =
            diagonalFirst ? std::vector<Point>{{r.minX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()},
                                               {r.maxX(), r.minY()}}
                          : std::vector<Point>{{r.minX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.minY()},
                                               {r.maxX(), r.maxY()}};
        for (Point p : corners)
            addPoint(map(toCanvas, p));
        addPoint(map(toCanvas, r.center()));
    };
    // The graphic's own points come from the context, so they stay where they were at the start of
    // the drag while the anchor moves.
    addRectPoints(context.shapeRect(), context.canvasFromShapeTransform, true);
    QMGraphicCanvas *c = canvas();
    if (c) {
        // The cast also filters: empty entries and guides that are not static magnets are skipped.
        for (const auto &guide : c->customLineMagnets())
            if (auto line = std::dynamic_pointer_cast<QMStaticMagnet>(guide))
                magnets.push_back(line);
        // The root group's anchor is used as a canvas point directly, without a transform.
        if (QMGraphicContainer *root = c->rootGroup())
            addPoint(root->anchor());
        // This graphic is left out because its points were added above.
        for (const auto &shape : c->allShapes()) {
            if (!shape || shape.get() == this)
                continue;
            QMGraphicContext other = shape->autoresizingContext();
            // The anchor belongs to the group space and the rectangle to the shape space, so the
            // two need different transforms from the same context.
            addPoint(map(other.canvasFromGroupTransform, other.anchorPoint()));
            addRectPoints(other.shapeRect(), other.canvasFromShapeTransform, false);
        }
    }
    magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(0, {0, 0}, nullptr));
    return magnets;
}

// Turns the graphic by the angle the pointer has swept around the anchor since the start, added to
// the start rotation. A ring grabbed anywhere thus follows without a jump.
void QMRectangularGraphic::setRotationWithModelPoint(Point p, const QMGraphicContext &context,
                                                     const QMCanvasTransformer &t)
{
    // The stored rotation is relative to the group, so the angles are measured in group space; in
    // canvas space a transformed group would distort them.
    auto toGroup = [&](Point canvasPoint) { return map(context.groupFromCanvasTransform, canvasPoint); };
    Point s = toGroup(t.modelPointForViewPoint(context.startViewPoint.value_or(Point())));
    Point c = toGroup(map(context.canvasFromShapeTransform, {0, 0}));
    Point q = toGroup(map(context.canvasFromShapeTransform, p));
    // Both angles run from the point to the pivot. That turns each by 180 degrees against the
    // usual direction, which cancels in the difference.
    double a0 = degreesFromRadians(std::atan2(c.y - s.y, c.x - s.x));
    double a1 = degreesFromRadians(std::atan2(c.y - q.y, c.x - q.x));
    // With a start rotation of 30, a0 = 10 and a1 = 55 the result is 75 degrees. When the pointer
    // crosses the cut of atan2, from 170 to -170, the difference is -340 instead of 20; taking
    // cosine and sine next makes the two equal.
    double angle = (context.rotation.value_or(0) + a1 - a0) * std::numbers::pi / 180;
    // The angle is snapped as a point on the unit circle against a cross at its centre.
    QMStaticMagnet::List targets{QMStaticMagnetCross::staticMagnetCrossWithCenter({0, 0}, nullptr)};
    QMGraphicDocument *doc = document();
    Point snapped = snapPoint(this, {std::cos(angle), std::sin(angle)}, targets, doc && doc->usePixelGrid(),
                              doc && doc->useGuides(), t);
    // Only the direction of the snapped point counts, so it may have left the unit circle. The
    // stored angle lies between -180 and 180 degrees; full turns are not kept.
    setRotation(degreesFromRadians(std::atan2(snapped.y, snapped.x)));
}

void QMRectangularGraphic::createFromPoint(Point from, Point to, bool square, const QMCanvasTransformer &t,
                                           const QMGraphicContext &context)
{
    double b = alignmentBorderWidth();
    // The border snap is applied between the two mappings because it works on canvas coordinates;
    // after the mapping into shape space a scale or rotation would shift its grid.
    auto modelPoint = [&](Point viewPoint) {
        Point m = t.modelPointForViewPoint(viewPoint);
        return map(context.shapeFromCanvasTransform, {borderWidthSnap(m.x, b), borderWidthSnap(m.y, b)});
    };
    Point a = modelPoint(from);
    Point e = modelPoint(to);
    double w = e.x - a.x;
    double h = e.y - a.y;
    // The height decides the side length and the width keeps its own direction: w = -30 and h = 50
    // give w = -50.
    if (square && w != h)
        w = std::copysign(std::abs(h), w);
    // The origin stays at the first point, and a drag to the left or towards smaller y passes on a
    // negative size.
    setXYWidthHeight(a.x, a.y, w, h, QMAnchorHandlingDefault, context);
}

std::shared_ptr<QMDynamicMagnet> QMRectangularGraphic::dynamicMagnetForModificationWithRect(const Rect &rect)
{
    return QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(rect, this);
}

std::vector<std::shared_ptr<QMStaticMagnet>> QMRectangularGraphic::staticMagnets()
{
    if (!isTransitivelyVisible())
        return {};
    QMStaticMagnet::List lines;
    // The lines come from the rectangle in canvas space, so they can be compared with those of
    // graphics in other groups. Each carries its side type and this graphic.
    for (const auto &side : QMStaticMagnetLineSide::sideLinesOfRect(rectInCanvasSpace()))
        lines.push_back(QMStaticMagnetLineSide::staticMagnetLineWithLine(side.line, true, side.type, this));
    return lines;
}

// Editing interface ----------------------------------------------------------------------------

std::optional<BezierPath> QMRectangularGraphic::viewOutlineWithTransformer(const QMCanvasTransformer &t)
{
    std::optional<BezierPath> path = drawingPathInShape();
    if (!path)
        return std::nullopt;
    // Sharpening has to follow both mappings, since pixel boundaries exist only in view
    // coordinates. The line width is set last, so the canvas scale does not affect it.
    BezierPath view = t.viewBezierPathForModelBezierPath(path->transformed(canvasFromShapeTransform()));
    qm::sharpen(view);
    view.setLineWidth(1);
    return view;
}

void QMRectangularGraphic::drawInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    // This comes before the selection test so that an invalid graphic gets its red outline while
    // unselected too, matching drawsInterfaceWhileUnselected.
    if (isInvalid()) {
        if (auto outline = viewOutlineWithTransformer(t)) {
            context.setStrokeColor(Color::rgb(1, 0, 0));
            context.strokeWithPathAttributes(*outline);
        }
    }
    drawSpecialInterfaceWithTransformer(context, t);
    if (!isSelected())
        return;
    // Outline and resize handles are hidden during a modification so they do not cover the result.
    // They stay while a graphic is being created, while the anchor is dragged, or when a subclass
    // asks for its bounds.
    if (!t.isModifyingGraphics() || t.isCreatingGraphics() || showBoundsWhenIsBeingModified() ||
        isAnchorPositionGizmo(draggedGizmo().get())) {
        drawSelectionPathInterfaceWithTransformer(context, t);
        drawResizeInterfaceWithTransformer(context, t);
    }
    if (includeAnchorRotationInHitTesting())
        drawAnchorForRotation(true, context, t);
}

void QMRectangularGraphic::drawSelectionPathInterfaceWithTransformer(DrawingContext &context,
                                                                     const QMCanvasTransformer &t)
{
    context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
    // A graphic that serves as the clip of its group gets no selection outline here; its resize
    // handles are drawn all the same.
    auto *enclosing = dynamic_cast<QMGroup *>(group());
    if (enclosing && enclosing->clip() == this)
        return;
    if (auto outline = viewOutlineWithTransformer(t))
        context.strokeWithPathAttributes(*outline);
}

void QMRectangularGraphic::drawResizeInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    // The cast lets subclasses of the resize handle through, so the exact test after it clears
    // them; otherwise a special handle could highlight a plain one with equal offsets.
    const auto *hovered = dynamic_cast<const QMResizeGizmo *>(hoveredGizmo());
    if (!isResizeGizmo(hovered))
        hovered = nullptr;
    for (const auto &g : visibleResizeGizmos(t)) {
        bool isHovered = hovered && hovered->xOffset() == g->xOffset() && hovered->yOffset() == g->yOffset();
        QMGizmo::drawSquareGizmoAtPoint(context, g->viewPosition(t), isHovered);
    }
}

void QMRectangularGraphic::drawAnchorForRotation(bool rotation, DrawingContext &context, const QMCanvasTransformer &t)
{
    const QMGizmo *hovered = hoveredGizmo();
    Point anchorView = t.viewPointForModelPoint(canvasFromGroupTransform().apply(anchor()));
    // Centring the marker on a pixel keeps its thin lines crisp. The fade below measures from the
    // exact anchor instead.
    Point center = pixelCenter(anchorView);
    context.saveGState();
    context.translateCTM(center.x, center.y);
    // The global rotation includes that of the groups, so the marker turns with the shape as seen
    // in the view.
    context.rotateCTM(globalRotation() * std::numbers::pi / 180);
    if (rotation) {
        context.setStrokeColor(QMStyle::rotationStrokeColor());
        BezierPath pivot = BezierPath::oval({-5, -5, 10, 10});
        pivot.setLineWidth(isAnchorPositionGizmo(hovered) ? 2 : 1);
        context.strokeWithPathAttributes(pivot);
        BezierPath cross;
        cross.moveTo({0, 7});
        cross.lineTo({0, -7});
        cross.moveTo({-7, 0});
        cross.lineTo({7, 0});
        context.strokeWithPathAttributes(cross);

        // The ring stays fully transparent when several graphics are selected, unless this one's
        // rotation handle is being dragged.
        double opacity = 0;
        if (isRotationGizmo(draggedGizmo().get())) {
            opacity = 1;
        } else if (!canvas() || canvas()->selectionCount() < 2) {
            double d = t.viewPointForMouse().distanceTo(anchorView);
            // The ring fades with the mouse's distance from the anchor: opaque up to 18, half
            // visible at 26 and gone from 34 on.
            opacity = std::clamp(1 - (d - 18) / 16, 0.0, 1.0);
        }
        double r = QMRotationGizmo::rotationRadius();
        BezierPath ring = BezierPath::oval({-r, -r, 2 * r, 2 * r});
        ring.setLineWidth(isRotationGizmo(hovered) ? 2 : 1);
        context.setStrokeColor(QMStyle::rotationStrokeColor().withAlpha(opacity));
        context.strokeWithPathAttributes(ring);
    } else {
        // The axes of the shape space: y pointing up in the view unless the canvas is flipped.
        double s = isFlippedCanvas() ? 1 : -1;
        BezierPath arrows;
        // On an unflipped canvas s is -1, so the shaft runs from -5 to 15 with the head's base at
        // 10, the same lengths as on the x axis.
        arrows.moveTo({0, 5 * s});
        arrows.lineTo({0, -15 * s});
        arrows.moveTo({0, -15 * s});
        arrows.lineTo({2, -10 * s});
        arrows.lineTo({-2, -10 * s});
        arrows.closePath();
        arrows.moveTo({-5, 0});
        arrows.lineTo({15, 0});
        arrows.moveTo({15, 0});
        arrows.lineTo({10, 2});
        arrows.lineTo({10, -2});
        arrows.closePath();
        context.setStrokeColor(QMStyle::originStrokeColor());
        context.setFillColor(QMStyle::originStrokeColor());
        context.strokeWithPathAttributes(arrows);
        context.fillPath(arrows);
        // The dot is drawn after the arrows so that its fill covers the point where they cross.
        BezierPath dot = BezierPath::oval({-2, -2, 4, 4});
        context.setFillColor(isAnchorPositionGizmo(hovered) ? QMStyle::originStrokeColor()
                                                             : QMStyle::originFillColor());
        context.fillPath(dot);
        context.strokeWithPathAttributes(dot);
    }
    // Undoes the translation and rotation, so whatever is drawn next starts from plain view
    // coordinates again.
    context.restoreGState();
}

void QMRectangularGraphic::drawDrawingRectWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    // This frames the area the graphic draws in, which a subclass may make different from its
    // shape rectangle. The box is upright in the view and does not turn with the graphic.
    BezierPath r = BezierPath::rect(t.viewRectForModelRect(drawingRectInCanvasSpace()));
    r.setLineWidth(1);
    context.setStrokeColor(Color::rgb(0, 1, 1));
    context.strokeWithPathAttributes(r);
}
