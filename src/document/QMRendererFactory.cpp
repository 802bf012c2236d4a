/*
 * Holds the registered factory and fills the callers' cache slots through it on first request.
 * Both cachedRenderer() overloads share one template and differ in the owner's type and the
 * factory method.
 */
#include "document/QMRendererFactory.h"

namespace {
QMRendererFactory *&rendererFactorySlot()
{
    static QMRendererFactory *factory = nullptr;
    return factory;
}

template <class Owner, class Make>
const std::shared_ptr<qm::Object> &cached(std::shared_ptr<qm::Object> &slot, Owner &owner, Make make)
{
    // Without a factory the slot stays empty and the next call tries again. A filled slot is not
    // remade here, even after another factory is registered; it has to be cleared first.
    if (!slot)
        if (QMRendererFactory *factory = rendererFactorySlot())
            slot = (factory->*make)(owner);
    return slot;
}
} // namespace

void QMRendererFactory::registerFactory(QMRendererFactory *factory)
{
    rendererFactorySlot() = factory;
}

QMRendererFactory *QMRendererFactory::registeredFactory()
{
    return rendererFactorySlot();
}

const std::shared_ptr<qm::Object> &QMRendererFactory::cachedRenderer(std::shared_ptr<qm::Object> &slot,
                                                                    QMDocument &owner)
{
    return cached(slot, owner, &QMRendererFactory::rendererWithDocument);
}

const std::shared_ptr<qm::Object> &QMRendererFactory::cachedRenderer(std::shared_ptr<qm::Object> &slot,
                                                                    QMCanvas &owner)
{
    return cached(slot, owner, &QMRendererFactory::rendererWithCanvas);
}
