#pragma once

#include <memory>

#include "graphics/handles/QMGizmoCursor.h"
#include "platform/Object.h"
#include "platform/Point.h"

namespace qm {
class DrawingContext;
}
class QMGraphicCanvas;
class QMModelViewTransformer;
class QMRectangularGraphic;

// An on-canvas handle: where it lies, whether a view point hits it and which cursor the view
// shows over it. Graphics make new ones for every hit test; a gizmo never changes the model.
// Graphic handles lie in their graphic's shape space; handles without a graphic lie in canvas
// space. Gizmos are objects so that snap targets can carry them as their user info.
class QMGizmo : public qm::Object {
public:
    using Ptr = std::shared_ptr<QMGizmo>;

    QMGizmo(qm::Point position, QMRectangularGraphic *graphic) : m_position(position), m_graphic(graphic) {}
    ~QMGizmo() override = default;

    // The graphic's canvas; none without a graphic.
    virtual QMGraphicCanvas *canvas() const;
    // Never, for the base.
    virtual bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const;
    virtual QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const;
    virtual QMGizmoCursor dragCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const;

    // Handles drawn centred on the middle of the pixel under a view point.
    static void drawSquareGizmoAtPoint(qm::DrawingContext &context, qm::Point viewPoint, bool hovered);
    static void drawCircularGizmoAtPoint(qm::DrawingContext &context, qm::Point viewPoint, bool selected,
                                         bool hovered, bool ghost);
    static void drawCircularGizmoAtPoint(qm::DrawingContext &context, qm::Point viewPoint, bool selected,
                                         bool hovered)
    {
        drawCircularGizmoAtPoint(context, viewPoint, selected, hovered, false);
    }

    QMRectangularGraphic *graphic() const { return m_graphic; }
    void setGraphic(QMRectangularGraphic *graphic) { m_graphic = graphic; }
    qm::Point position() const { return m_position; }
    void setPosition(qm::Point position) { m_position = position; }

    // A shape-space point of the graphic in view coordinates (canvas space without a graphic).
    qm::Point viewPointForShapePoint(qm::Point shapePoint, const QMModelViewTransformer &transformer) const;
    qm::Point viewPosition(const QMModelViewTransformer &transformer) const
    {
        return viewPointForShapePoint(m_position, transformer);
    }

private:
    qm::Point m_position;
    QMRectangularGraphic *m_graphic;
};
