/*
 * Keeps one factory pointer for the whole program; a later registration replaces it, and before
 * the first it is null.
 */
#include "document/QMCanvasGizmoFactory.h"

namespace {
QMCanvasGizmoFactory *&gizmoFactorySlot()
{
    static QMCanvasGizmoFactory *factory = nullptr;
    return factory;
}
} // namespace

void QMCanvasGizmoFactory::registerFactory(QMCanvasGizmoFactory *factory)
{
    gizmoFactorySlot() = factory;
}

QMCanvasGizmoFactory *QMCanvasGizmoFactory::registeredFactory()
{
    return gizmoFactorySlot();
}
