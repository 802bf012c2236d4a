/*
 * Supplies the draggable handles of a canvas through the abstract factory type, so code that asks
 * the registered factory needs no concrete gizmo class. Each creation method forwards to one gizmo
 * class's static constructor and passes its references on as plain pointers; the factory itself
 * keeps no state. install has to run before requests reach this class, and uninstall takes it out
 * of the registry again.
 */
#include "canvas/tiles/QMCanvasGizmos.h"

#include "canvas/tiles/QMMoveCanvasGizmo.h"
#include "canvas/tiles/QMMoveCapInsetGizmo.h"
#include "canvas/tiles/QMMoveCustomLineMagnetGizmo.h"
#include "canvas/tiles/QMResizeCanvasGizmo.h"
#include "canvas/tiles/QMResizeRectVariableGizmo.h"

namespace {

// Built on the first call and kept until the program's static objects are destroyed, so the
// pointer held by the registry outlasts install. Its fixed address also lets uninstall recognise
// it.
QMCanvasGizmos &sharedCanvasGizmos()
{
    static QMCanvasGizmos gizmos;
    return gizmos;
}

} // namespace

std::shared_ptr<QMGizmo> QMCanvasGizmos::movePointVariableGizmo(QMVariable &variable, QMCanvas &canvas)
{
    return QMMovePointVariableGizmo::gizmoWithVariable(&variable, &canvas);
}

std::shared_ptr<QMGizmo> QMCanvasGizmos::moveRectVariableGizmo(QMVariable &variable, QMCanvas &canvas)
{
    return QMMoveRectVariableGizmo::gizmoWithVariable(&variable, &canvas);
}

std::shared_ptr<QMGizmo> QMCanvasGizmos::resizeRectVariableGizmo(QMVariable &variable, int xOffset, int yOffset,
                                                                 QMCanvas &canvas)
{
    return QMResizeRectVariableGizmo::gizmoWithVariable(&variable, xOffset, yOffset, &canvas);
}

std::shared_ptr<QMGizmo> QMCanvasGizmos::moveCustomLineMagnetGizmo(const std::shared_ptr<QMStaticMagnetLine> &magnet,
                                                                   QMCanvas &canvas)
{
    return QMMoveCustomLineMagnetGizmo::gizmoWithMagnet(magnet, &canvas);
}

std::shared_ptr<QMGizmo> QMCanvasGizmos::moveCapInsetGizmo(QMCanvas &canvas, bool isVertical,
                                                           double distanceFromOrigin)
{
    return QMMoveCapInsetGizmo::gizmoWithCanvas(&canvas, isVertical, distanceFromOrigin);
}

std::shared_ptr<QMGizmo> QMCanvasGizmos::resizeCanvasGizmo(qm::Point position, int xOffset, int yOffset,
                                                           QMCanvas &canvas)
{
    return QMResizeCanvasGizmo::gizmoAtPosition(position, xOffset, yOffset, &canvas);
}

// The gizmo stores the bare canvas pointer without owning it, so the canvas must outlive the
// gizmo.
std::shared_ptr<QMGizmo> QMCanvasGizmos::moveCanvasGizmo(QMCanvas &canvas)
{
    return QMMoveCanvasGizmo::gizmoWithCanvas(&canvas);
}

void QMCanvasGizmos::install()
{
    QMCanvasGizmoFactory::registerFactory(&sharedCanvasGizmos());
}

void QMCanvasGizmos::uninstall()
{
    // A different factory registered after install stays in place; the registry is cleared just
    // when it still points to this instance.
    if (QMCanvasGizmoFactory::registeredFactory() == &sharedCanvasGizmos())
        QMCanvasGizmoFactory::registerFactory(nullptr);
}
