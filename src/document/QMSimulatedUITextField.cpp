/*
 * Draws the image of a single state at the origin and takes its size from the same canvas, keeping
 * no state.
 */
#include "document/QMSimulatedUITextField.h"

qm::Size QMSimulatedUITextField::size() const
{
    return stateControlSize(QStringLiteral("Normal"));
}

void QMSimulatedUITextField::draw(qm::DrawingContext &context)
{
    const qm::Image image = stateImage(QStringLiteral("Normal"), 3);
    const qm::Size imageSize = QMSimulatedControl::imageSize(image);
    drawImage(context, image, qm::Rect(0, 0, imageSize.width, imageSize.height));
}
