/*
 * Converts positions to and from canvas orientation by negating y when the canvas is flipped.
 */
#include "graphics/QMGraphicContainer.h"

#include "graphics/QMGraphicCanvas.h"

qm::Point QMGraphicContainer::originAwareOriginOfRect(const qm::Rect &rect) const
{
    // With y 10 and height 20 the result is -30: negation makes the far edge the origin.
    if (isFlippedCanvas())
        return {rect.origin.x, -(rect.origin.y + rect.size.height)};
    return rect.origin;
}

qm::Point QMGraphicContainer::originAwarePointForPoint(qm::Point p) const
{
    return isFlippedCanvas() ? qm::Point(p.x, -p.y) : p;
}

qm::Point QMGraphicContainer::pointForOriginAwarePoint(qm::Point p) const
{
    return isFlippedCanvas() ? qm::Point(p.x, -p.y) : p;
}
