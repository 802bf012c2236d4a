#pragma once

#include "graphics/QMRectangularGraphic.h"
#include "platform/Rect.h"

namespace qmtest {

// Puts the graphic on that rectangle of its canvas's space (y up from the bottom-left corner,
// as the canvas renderer draws), whatever the canvas's origin and flip.
inline void placeInCanvasSpace(QMRectangularGraphic &graphic, const qm::Rect &wanted)
{
    graphic.setFrame(wanted);
    for (const double sign : {1.0, -1.0}) {
        const qm::Rect now = graphic.rectInCanvasSpace();
        if (now == wanted)
            return;
        const qm::Rect frame = graphic.frame();
        graphic.setFrame(qm::Rect(frame.minX() + wanted.minX() - now.minX(),
                                  frame.minY() + sign * (wanted.minY() - now.minY()), frame.width(), frame.height()));
    }
}

} // namespace qmtest
