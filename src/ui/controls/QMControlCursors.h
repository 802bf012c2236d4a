#pragma once

#include <QCursor>

struct QMArtworkCursor;

// Platform cursors of the controls, made from the artwork's cursor pictures.
class QMControlCursors {
public:
    QMControlCursors() = delete;

    // The resize cursor turned by the angle (degrees; 0 resizes up and down).
    static QCursor resizeCursorWithAngle(double angle);
    // A platform cursor of the picture at its scale, hot spot in points from the top-left.
    static QCursor cursorFromArtwork(const QMArtworkCursor &cursor);
};
