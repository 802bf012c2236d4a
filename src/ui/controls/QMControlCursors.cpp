/*
 * Draws the resize artwork at the screen's pixel ratio and converts it at that same ratio, taking
 * 1 for one that is not finite and positive.
 */
#include "ui/controls/QMControlCursors.h"

#include <cmath>

#include "artwork/QMIcons.h"
#include "ui/controls/QMCursorConversion.h"

QCursor QMControlCursors::resizeCursorWithAngle(double angle, double devicePixelRatio)
{
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
    return cursorFromArtwork(QMIcons::cursorResizeWithAngle(angle, ratio), ratio);
}
