#pragma once

#include <memory>

#include "platform/Point.h"

class QMCanvas;
class QMGizmo;
class QMStaticMagnetLine;
class QMVariable;

// Makes the handles that belong to a canvas rather than to a graphic: variable markers, user
// guides, cap-inset lines and the canvas's own resize and move handles. They live with the
// canvas view, above the document, which registers its factory at start-up; until then a
// canvas offers only its graphics' handles.
class QMCanvasGizmoFactory {
public:
    virtual ~QMCanvasGizmoFactory() = default;

    virtual std::shared_ptr<QMGizmo> movePointVariableGizmo(QMVariable &variable, QMCanvas &canvas) = 0;
    virtual std::shared_ptr<QMGizmo> moveRectVariableGizmo(QMVariable &variable, QMCanvas &canvas) = 0;
    virtual std::shared_ptr<QMGizmo> resizeRectVariableGizmo(QMVariable &variable, int xOffset, int yOffset,
                                                             QMCanvas &canvas) = 0;
    virtual std::shared_ptr<QMGizmo> moveCustomLineMagnetGizmo(const std::shared_ptr<QMStaticMagnetLine> &magnet,
                                                               QMCanvas &canvas) = 0;
    virtual std::shared_ptr<QMGizmo> moveCapInsetGizmo(QMCanvas &canvas, bool isVertical,
                                                       double distanceFromOrigin) = 0;
    virtual std::shared_ptr<QMGizmo> resizeCanvasGizmo(qm::Point position, int xOffset, int yOffset,
                                                       QMCanvas &canvas) = 0;
    virtual std::shared_ptr<QMGizmo> moveCanvasGizmo(QMCanvas &canvas) = 0;

    // Not owned; null unregisters.
    static void registerFactory(QMCanvasGizmoFactory *factory);
    static QMCanvasGizmoFactory *registeredFactory();
};
