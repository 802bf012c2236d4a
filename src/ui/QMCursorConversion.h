#pragma once

#include <QCursor>

#include "artwork/QMArtworkCursor.h"

// The platform cursor of an artwork cursor for a screen of that many pixels per point: its
// picture as a pixmap of that pixel ratio (resampled when drawn at another scale) and its hot
// spot in points. A null picture gives the arrow.
QCursor cursorFromArtwork(const QMArtworkCursor &cursor, double devicePixelRatio);
