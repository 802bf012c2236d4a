#pragma once

// What a control-point handle answers when a magnet carries it as its user info: a moving
// point and a target that stand for the same bezier control point never snap to each other.
// The bezier control-point handle adopts it (next to qm::Object, so a qm::Value can hold it).
class QMControlPointRepresenting {
public:
    virtual ~QMControlPointRepresenting() = default;
    // Same point index, contour index and handle type.
    virtual bool representsSameControlPointAsGizmo(const QMControlPointRepresenting &other) const = 0;
};
