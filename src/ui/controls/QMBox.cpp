/*
 * Fills one thin rectangle from the middle of the height upwards in y: 5 to 5.5 for a height of
 * 10.
 */
#include "ui/controls/QMBox.h"

#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

void QMBox::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    c.setFillColor(QMStyle::separatorColor());
    c.fillRect({b.minX(), b.minY() + b.height() / 2, b.width(), 0.5});
}
