#pragma once

#include "document/QMCanvas.h"
#include "graphics/handles/QMGizmo.h"

class QMVariable;

// The on-canvas handle of a point variable of the library: its marker and its name label.
class QMMovePointVariableGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMMovePointVariableGizmo> gizmoWithVariable(QMVariable *variable, QMCanvas *canvas)
    {
        return std::make_shared<QMMovePointVariableGizmo>(variable, canvas);
    }
    QMMovePointVariableGizmo(QMVariable *variable, QMCanvas *canvas);

    QMCanvas *canvas() const override { return m_canvas; }
    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;

    QMVariable *variable() const { return m_variable; }
    // The variable's point in canvas space, measured from the canvas's origin.
    static qm::Point pointPosition(const QMVariable &variable, const QMCanvas &canvas);
    // The variable's rectangle in canvas space, measured from the canvas's origin.
    static qm::Rect originAwareRect(const QMVariable &variable, const QMCanvas &canvas);
    // The view rectangle of the name label hanging from the view point.
    static qm::Rect labelRect(const QMVariable &variable, qm::Point anchor);

private:
    QMVariable *m_variable;
    QMCanvas *m_canvas;
};
