// The canvas view's rubber bands: graphics of the selected canvas, canvases of the desk and
// points of the bezier being edited.
#include "canvas/view/QMCanvasSelectCanvasesGesture.h"
#include "canvas/view/QMCanvasSelectGesture.h"
#include "canvas/view/QMCanvasSubselectGesture.h"
#include "canvas/view/QMCanvasView.h"

void QMCanvasView::selectByDragging(qm::Point point)
{
    if (QMCanvas *canvas = singleSelectedCanvas())
        startGesture(std::make_unique<QMCanvasSelectGesture>(*this, *canvas, point));
}

void QMCanvasView::selectCanvasesByDragging(qm::Point point)
{
    if (desk())
        startGesture(std::make_unique<QMCanvasSelectCanvasesGesture>(*this, point));
}

void QMCanvasView::subselectByDragging(qm::Point point)
{
    if (QMBezier *bezier = bezierBeingEdited())
        startGesture(std::make_unique<QMCanvasSubselectGesture>(*this, *bezier, point));
}
