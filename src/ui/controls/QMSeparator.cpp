/*
 * Strokes a horizontal line half a unit short of the bounds' height, inside a saved graphics state
 * so that its shadow does not affect later drawing.
 */
#include "ui/controls/QMSeparator.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

void QMSeparator::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    c.saveGState();
    QMArtworkDrawing::setShadow(c, QMStyle::verticalSeparatorShadow());
    QMArtworkDrawing::strokeLine(c, {b.minX(), b.height() - 0.5}, {b.width(), b.height() - 0.5},
                                 QMStyle::verticalSeparator());
    c.restoreGState();
}
