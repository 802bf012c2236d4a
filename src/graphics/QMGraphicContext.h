#pragma once

#include <memory>
#include <optional>

#include "platform/AffineTransform.h"
#include "platform/Rect.h"

class QMGizmo;
class QMGraphic;

// A path graphic's gradient centres (relative to its shape rectangle's centre) and radii.
struct QMRadialGradientInfo {
    qm::Point startCenter, endCenter;
    double startRadius = 0, endRadius = 0;
};

// The snapshot a graphic hands out when an edit begins (a modification context) or when
// autoresizing is locked (an autoresizing context). Missing rectangles read as the zero
// rectangle, missing points as the zero point, and mapping through a missing transform
// gives the zero point.
class QMPath;

struct QMGraphicContext {
    // Present only in autoresizing contexts.
    bool isAutoresizing = false;
    std::optional<qm::Rect> rectInShapeSpace;
    std::optional<qm::Rect> rectInGroupSpace;
    std::optional<qm::Point> anchor;
    std::optional<qm::AffineTransform> canvasFromShapeTransform;
    std::optional<qm::AffineTransform> shapeFromCanvasTransform;
    std::optional<qm::AffineTransform> canvasFromGroupTransform;
    std::optional<qm::AffineTransform> groupFromCanvasTransform;
    // The frame (or group) the graphic follows; not owned.
    QMGraphic *frame = nullptr;
    std::optional<int> frameCompatibility;

    // Present only in modification contexts (the start of a mouse drag).
    std::optional<qm::Point> startViewPoint;
    // Bezier point editing: the press point after snapping, where an extension starts.
    std::optional<qm::Point> alignedStartViewPoint;
    // The rotation at the start, kept at single precision.
    std::optional<double> rotation;
    // The dragged handle; present and empty when the whole graphic is moved.
    std::optional<std::shared_ptr<QMGizmo>> activeGizmo;
    // Path graphics: the gradient geometry at the start, which resizing scales from.
    std::optional<QMRadialGradientInfo> radialGradientInfo;
    // Beziers: the path at the start; every step of the drag changes a copy of it.
    std::shared_ptr<QMPath> path;

    qm::Rect shapeRect() const { return rectInShapeSpace.value_or(qm::Rect()); }
    qm::Point anchorPoint() const { return anchor.value_or(qm::Point()); }
    static qm::Point map(const std::optional<qm::AffineTransform> &t, qm::Point p)
    {
        return t ? t->apply(p) : qm::Point();
    }
    static qm::Size mapSize(const std::optional<qm::AffineTransform> &t, qm::Size s)
    {
        return t ? t->applyToSize(s) : qm::Size();
    }
};
