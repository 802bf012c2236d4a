#pragma once

#include "document/QMCanvasGizmoFactory.h"

// The canvas view's handles for what belongs to a canvas: its resize handles and move band,
// cap-inset lines, user guides and the handles of point and rectangle variables.
class QMCanvasGizmos : public QMCanvasGizmoFactory {
public:
    std::shared_ptr<QMGizmo> movePointVariableGizmo(QMVariable &variable, QMCanvas &canvas) override;
    std::shared_ptr<QMGizmo> moveRectVariableGizmo(QMVariable &variable, QMCanvas &canvas) override;
    std::shared_ptr<QMGizmo> resizeRectVariableGizmo(QMVariable &variable, int xOffset, int yOffset,
                                                     QMCanvas &canvas) override;
    std::shared_ptr<QMGizmo> moveCustomLineMagnetGizmo(const std::shared_ptr<QMStaticMagnetLine> &magnet,
                                                       QMCanvas &canvas) override;
    std::shared_ptr<QMGizmo> moveCapInsetGizmo(QMCanvas &canvas, bool isVertical, double distanceFromOrigin) override;
    std::shared_ptr<QMGizmo> resizeCanvasGizmo(qm::Point position, int xOffset, int yOffset, QMCanvas &canvas) override;
    std::shared_ptr<QMGizmo> moveCanvasGizmo(QMCanvas &canvas) override;

    // Registers one shared instance as the document's factory; uninstall unregisters it.
    static void install();
    static void uninstall();
};
