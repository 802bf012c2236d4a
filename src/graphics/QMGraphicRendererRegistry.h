#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "platform/Image.h"

class QMGraphic;
class QMGraphicRenderer;

// Renderer classes by name. Graphics name their renderer class (rendererClass); the canvas
// module, which defines the renderers, registers each class here at start-up with the
// function that makes a renderer of a graphic and the one that draws a renderer's small
// thumbnail. Registration happens on the main thread, before graphics ask for renderers.
class QMGraphicRendererRegistry {
public:
    QMGraphicRendererRegistry() = delete;

    using RendererWithGraphic = std::function<std::shared_ptr<QMGraphicRenderer>(QMGraphic &graphic)>;
    using MiniThumbnail = std::function<qm::Image(const QMGraphicRenderer &renderer)>;

    // Replaces an earlier registration of the same name.
    static void registerRendererClass(const QString &name, RendererWithGraphic rendererWithGraphic,
                                      MiniThumbnail miniThumbnail);
    static void unregisterRendererClass(const QString &name);
    static bool isRegistered(const QString &name);

    // None when no class is registered under the name or it made none.
    static std::shared_ptr<QMGraphicRenderer> rendererWithGraphic(const QString &name, QMGraphic &graphic);
    // A null image when the name is not registered.
    static qm::Image miniThumbnail(const QString &name, const QMGraphicRenderer &renderer);
};
