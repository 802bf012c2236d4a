#pragma once

#include <QCursor>

struct QMArtworkCursor;

// Platform cursors of the controls, made from the artwork's cursor pictures.
class QMControlCursors {
public:
    QMControlCursors() = delete;

    // The artwork's resize cursor turned by the angle (degrees; 0 resizes up and down), for a
    // screen of that many pixels per point.
    static QCursor resizeCursorWithAngle(double angle, double devicePixelRatio);
    // The picture drawn at the pixel ratio, hot spot in points from its top-left corner; the
    // arrow for a null picture.
    static QCursor cursorFromArtwork(const QMArtworkCursor &cursor, double devicePixelRatio);
};
