/*
 * Gives gestures the pointer and modifier keys, asking the view at each call instead of keeping
 * copies, so a step sees the view's present state. Modifier tests mask the flags, so other keys
 * held at once do not matter.
 */
#include "canvas/view/QMCanvasGesture.h"

#include "canvas/view/QMCanvasView.h"
#include "graphics/handles/QMMagnetController.h"

qm::Point QMCanvasGesture::mousePosition() const
{
    return m_view.mousePosition();
}

unsigned QMCanvasGesture::modifierFlags() const
{
    return m_view.modifierFlags();
}

bool QMCanvasGesture::isShiftPressed() const
{
    return modifierFlags() & QMMagnetController::ShiftKey;
}

bool QMCanvasGesture::isOptionPressed() const
{
    return modifierFlags() & QMMagnetController::OptionKey;
}

bool QMCanvasGesture::isCommandPressed() const
{
    return modifierFlags() & QMMagnetController::CommandKey;
}
