/*
 * Fills a separator-coloured strip over the view's full height, from x 2 to x 3.
 */
#include "ui/controls/QMDarkVerticalLine.h"

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

void QMDarkVerticalLine::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    c.setFillColor(QMStylebook::separatorColor());
    c.fillRect({b.minX() + 2, b.minY(), 1, b.height()});
}
