/*
 * Holds one map from a name to a pair of functions, which registration fills and the two factory
 * calls read. Both go through find and fall back to an empty result, so callers must handle a null
 * renderer or image.
 */
#include "graphics/QMGraphicRendererRegistry.h"

#include <map>

namespace {

struct RendererClass {
    QMGraphicRendererRegistry::RendererWithGraphic rendererWithGraphic;
    QMGraphicRendererRegistry::MiniThumbnail miniThumbnail;
};

std::map<QString, RendererClass> &registry()
{
    // Built on first use, so registering from another file's static initializer works whatever the
    // initialization order.
    static std::map<QString, RendererClass> classes;
    return classes;
}

const RendererClass *find(const QString &name)
{
    auto it = registry().find(name);
    // Map entries do not move, so the pointer survives other registrations, until this name is
    // erased.
    return it == registry().end() ? nullptr : &it->second;
}

} // namespace

void QMGraphicRendererRegistry::registerRendererClass(const QString &name, RendererWithGraphic rendererWithGraphic,
                                                      MiniThumbnail miniThumbnail)
{
    registry()[name] = RendererClass{std::move(rendererWithGraphic), std::move(miniThumbnail)};
}

void QMGraphicRendererRegistry::unregisterRendererClass(const QString &name)
{
    registry().erase(name);
}

bool QMGraphicRendererRegistry::isRegistered(const QString &name)
{
    return find(name) != nullptr;
}

std::shared_ptr<QMGraphicRenderer> QMGraphicRendererRegistry::rendererWithGraphic(const QString &name,
                                                                                  QMGraphic &graphic)
{
    const RendererClass *cls = find(name);
    // Calling an empty std::function would throw, so a class registered without this function
    // counts as making no renderer.
    if (!cls || !cls->rendererWithGraphic)
        return nullptr;
    return cls->rendererWithGraphic(graphic);
}

qm::Image QMGraphicRendererRegistry::miniThumbnail(const QString &name, const QMGraphicRenderer &renderer)
{
    const RendererClass *cls = find(name);
    if (!cls || !cls->miniThumbnail)
        return {};
    return cls->miniThumbnail(renderer);
}
