// Guides, cap-inset lines and variables dragged on the selected canvas.
#include "canvas/tiles/QMMoveCapInsetGizmo.h"
#include "canvas/tiles/QMMoveCustomLineMagnetGizmo.h"
#include "canvas/tiles/QMResizeRectVariableGizmo.h"
#include "canvas/view/QMCanvasCapInsetGesture.h"
#include "canvas/view/QMCanvasGuideGesture.h"
#include "canvas/view/QMCanvasVariableGesture.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "graphics/handles/QMStaticMagnetLine.h"

// Starts a guide drag only if the handle is a guide handle, its canvas is a QMCanvas and it still
// has a magnet; otherwise the press does nothing here.
void QMCanvasView::moveCustomLineMagnet(const std::shared_ptr<QMGizmo> &gizmo)
{
    auto handle = std::dynamic_pointer_cast<QMMoveCustomLineMagnetGizmo>(gizmo);
    // The canvas is read out before the handle is moved into the gesture, because the moved-from
    // pointer is empty afterwards.
    auto *canvas = handle ? dynamic_cast<QMCanvas *>(handle->canvas()) : nullptr;
    if (canvas && handle->magnet())
        startGesture(std::make_unique<QMCanvasGuideGesture>(*this, *canvas, std::move(handle)));
}

void QMCanvasView::moveCapInset(const std::shared_ptr<QMGizmo> &gizmo)
{
    auto handle = std::dynamic_pointer_cast<QMMoveCapInsetGizmo>(gizmo);
    if (auto *canvas = handle ? dynamic_cast<QMCanvas *>(handle->canvas()) : nullptr)
        startGesture(std::make_unique<QMCanvasCapInsetGesture>(*this, *canvas, std::move(handle)));
}

// A handle of another type reaches the factory as null, and a null gesture back means no drag
// starts. The press point is not used for moving.
void QMCanvasView::moveVariable(const std::shared_ptr<QMGizmo> &gizmo, qm::Point)
{
    if (auto gesture = QMCanvasVariableGesture::moving(*this, std::dynamic_pointer_cast<QMMovePointVariableGizmo>(gizmo)))
        startGesture(std::move(gesture));
}

// Works as moveVariable does, but the factory also needs the press point.
void QMCanvasView::resizeVariable(const std::shared_ptr<QMGizmo> &gizmo, qm::Point point)
{
    if (auto gesture =
            QMCanvasVariableGesture::resizing(*this, std::dynamic_pointer_cast<QMResizeRectVariableGizmo>(gizmo), point))
        startGesture(std::move(gesture));
}
