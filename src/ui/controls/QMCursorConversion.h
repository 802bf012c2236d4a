#pragma once

#include <QCursor>

#include "artwork/QMArtworkCursor.h"

// The platform cursor of an artwork cursor for a screen of that many pixels per point: its
// picture as a pixmap of that pixel ratio (resampled when drawn at another scale) and its hot
// spot, which lands on the picture's hot spot in points: the QCursor carries it in points, or
// on X11 in the pixmap's pixels, as Qt's X11 platform passes it on unscaled. A null picture
// gives the arrow.
QCursor cursorFromArtwork(const QMArtworkCursor &cursor, double devicePixelRatio);
