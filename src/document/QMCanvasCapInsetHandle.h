#pragma once

// What the canvas reads from a cap-inset handle (the view's QMMoveCapInsetGizmo) to draw the
// line being dragged or hovered.
class QMCanvasCapInsetHandle {
public:
    virtual ~QMCanvasCapInsetHandle() = default;
    // A left or right inset line.
    virtual bool isVertical() const = 0;
    // Model units from the canvas's origin point.
    virtual double positionFromOrigin() const = 0;
};
