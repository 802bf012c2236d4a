#pragma once

#include <QCursor>

// Platform cursors of the controls, made from the artwork's cursor pictures.
class QMControlCursors {
public:
    QMControlCursors() = delete;

    // The artwork's resize cursor turned by the angle (degrees; 0 resizes up and down), for a
    // screen of that many pixels per point.
    static QCursor resizeCursorWithAngle(double angle, double devicePixelRatio);
};
