#include "document/QMRendererFactory.h"

namespace {
QMRendererFactory *&factorySlot()
{
    static QMRendererFactory *factory = nullptr;
    return factory;
}
} // namespace

void QMRendererFactory::registerFactory(QMRendererFactory *factory)
{
    factorySlot() = factory;
}

QMRendererFactory *QMRendererFactory::registeredFactory()
{
    return factorySlot();
}
