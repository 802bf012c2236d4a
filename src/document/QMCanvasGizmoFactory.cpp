#include "document/QMCanvasGizmoFactory.h"

namespace {
QMCanvasGizmoFactory *&factorySlot()
{
    static QMCanvasGizmoFactory *factory = nullptr;
    return factory;
}
} // namespace

void QMCanvasGizmoFactory::registerFactory(QMCanvasGizmoFactory *factory)
{
    factorySlot() = factory;
}

QMCanvasGizmoFactory *QMCanvasGizmoFactory::registeredFactory()
{
    return factorySlot();
}
