/*
 * Fills just the dirty rectangle; the saved graphics state keeps the fill colour from later
 * drawing.
 */
#include "ui/controls/QMFlippedView.h"

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

void QMFlippedView::drawControl(qm::DrawingContext &c, const qm::Rect &dirty) const
{
    c.saveGState();
    c.setFillColor(QMStylebook::inspectorBoxBottomColor());
    c.fillRect(dirty);
    c.restoreGState();
}
