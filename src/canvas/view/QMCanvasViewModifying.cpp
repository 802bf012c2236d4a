// Dragging graphics: one graphic or its handles, a multiselection as a block, and the points
// of the bezier being edited.
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasEditGesture.h"
#include "canvas/view/QMCanvasModifyGesture.h"
#include "canvas/view/QMCanvasMoveSelectionGesture.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "platform/Logger.h"

// Walks the graphics and the contents of nested groups with an explicit stack, working on a copy
// so that the caller's list is untouched. One symbol with an unsuitable provider rejects the whole
// set; null entries and symbols without a provider are passed over, and an empty list is accepted.
bool QMCanvasView::canvasAcceptsSymbolsOfGraphics(const QMCanvas *canvas, const std::vector<QMGraphic *> &graphics) const
{
    std::vector<QMGraphic *> waiting = graphics;
    while (!waiting.empty()) {
        QMGraphic *graphic = waiting.back();
        waiting.pop_back();
        if (!graphic)
            continue;
        if (QMSymbol *symbol = graphic->asSymbol()) {
            if (symbol->symbolProvider() && !isValidSymbolProviderForCanvas(symbol->symbolProvider(), canvas))
                return false;
        } else if (QMGroup *group = graphic->asGroup()) {
            for (const auto &member : group->shapesAndGroupsAndFrames())
                waiting.push_back(member.get());
        }
    }
    return true;
}

void QMCanvasView::modifyGraphic(bool allowSelectionChange, bool onlyAllowMoving, qm::Point point,
                                 const std::shared_ptr<QMGizmo> &gizmo)
{
    QMCanvas *canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    // The handle's graphic takes precedence over the selection, whose first graphic is the
    // fallback. The cast is unchecked, so a handle that reaches this point must belong to a
    // QMGraphic.
    QMGraphic *graphic = gizmo && gizmo->graphic() ? static_cast<QMGraphic *>(gizmo->graphic())
                         : canvas->selection().empty() ? nullptr
                                                       : canvas->selection().front().get();
    if (!graphic) {
        qm::Logger::assertFailed(QStringLiteral("Graphic shouldn't be nil when attempting to modify it."));
        return;
    }
    // The root group is not dragged as a graphic, even if a handle names it.
    if (graphic == canvas->rootGroup())
        return;
    startGesture(std::make_unique<QMCanvasModifyGesture>(
        *this, *canvas, std::static_pointer_cast<QMGraphic>(graphic->shared_from_this()), allowSelectionChange,
        onlyAllowMoving, point));
}

// Takes no graphic, since the gesture works from the canvas; without a single selected canvas
// nothing starts.
void QMCanvasView::modifyMultiselection(qm::Point point)
{
    if (QMCanvas *canvas = singleSelectedCanvas())
        startGesture(std::make_unique<QMCanvasMoveSelectionGesture>(*this, *canvas, point));
}

void QMCanvasView::editGraphic(qm::Point point, int clickCount)
{
    // The stored bezier is preferred, and bezierBeingEdited is asked only when there is none. The
    // local shared pointer keeps the bezier alive for the whole call.
    std::shared_ptr<QMBezier> bezier = m_editedBezier;
    if (!bezier)
        if (QMBezier *edited = bezierBeingEdited())
            bezier = std::dynamic_pointer_cast<QMBezier>(edited->shared_from_this());
    const auto transformer = selectedCanvasTransformer();
    if (!bezier || !transformer)
        return;
    // Shift on a point adds it to the selected points or takes it out, and moves nothing.
    if (modifierFlags() & QMMagnetController::ShiftKey) {
        const std::shared_ptr<QMGizmo> gizmo = bezier->gizmoAtPoint(point, *transformer);
        // With Shift held over anything but a control point, control falls through and the press
        // starts a gesture as usual. The check must come first, because the cast below it is
        // unchecked.
        if (QMBezier::isPathControlPointGizmo(gizmo.get())) {
            const auto *handle = static_cast<const QMBezierControlPointGizmo *>(gizmo.get());
            QMCanvas *canvas = transformer->canvas().get();
            // beginChanges and endChanges must stay paired, so nothing may return between them.
            canvas->beginChanges();
            // The point is identified by the handle's position, index, contour and type, not by
            // the handle object.
            bezier->toggleSelectionOfControlPointGizmo(QMControlPoint::controlPointAtPosition(
                handle->position(), handle->index(), handle->contourIndex(), handle->type()));
            canvas->endChanges();
            refresh();
            return;
        }
    }
    // The gesture decides from the point and click count whether there is anything to do; a null
    // result starts nothing.
    if (auto gesture = QMCanvasEditGesture::start(*this, bezier, point, clickCount))
        startGesture(std::move(gesture));
}
