#pragma once

// The cursor a handle asks the canvas view to show: a kind and, for the turning cursors, an
// angle in degrees (0 is a vertical resize or up-down arrow). The view maps it onto its own
// cursors. The disappearing item tells that releasing removes what is dragged.
struct QMGizmoCursor {
    enum class Kind { OpenHand, ClosedHand, Resize, Rotate, Pen, PenAdd, PenClose, UpDown, DisappearingItem, NoSymbol };
    Kind kind = Kind::OpenHand;
    double angle = 0;

    static QMGizmoCursor openHand() { return {Kind::OpenHand, 0}; }
    static QMGizmoCursor closedHand() { return {Kind::ClosedHand, 0}; }
    static QMGizmoCursor resizeWithAngle(double angle) { return {Kind::Resize, angle}; }
    static QMGizmoCursor rotateWithAngle(double angle) { return {Kind::Rotate, angle}; }
    static QMGizmoCursor pen() { return {Kind::Pen, 0}; }
    // The pen where a click adds a point, and where it closes the contour.
    static QMGizmoCursor penAdd() { return {Kind::PenAdd, 0}; }
    static QMGizmoCursor penClose() { return {Kind::PenClose, 0}; }
    static QMGizmoCursor upDownWithAngle(double angle) { return {Kind::UpDown, angle}; }
    static QMGizmoCursor disappearingItem() { return {Kind::DisappearingItem, 0}; }
    // Over a canvas where the chosen symbol may not go.
    static QMGizmoCursor noSymbol() { return {Kind::NoSymbol, 0}; }
    friend bool operator==(const QMGizmoCursor &, const QMGizmoCursor &) = default;
};
