/*
 * Connects the document side, which asks for renderers and canvas images through registries and
 * hooks, to the concrete renderer classes. Graphics are looked up by class name in a table, while
 * documents and canvases go through a factory object. Canvas thumbnails and simulated controls
 * both end in canvasImage, which draws with the canvas's own renderer. The registered bitmap and
 * factory objects are handed over as plain pointers, so they are statics that stay at one address.
 */
#include "canvas/render/QMRenderers.h"

#include "canvas/render/QMBezierRenderer.h"
#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMDocumentRenderer.h"
#include "canvas/render/QMFrameRenderer.h"
#include "canvas/render/QMGroupRenderer.h"
#include "canvas/render/QMSymbolRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasBitmapRenderer.h"
#include "document/QMRendererFactory.h"
#include "document/QMSimulatedControl.h"
#include "foundation/ImageAdditions.h"
#include "graphics/QMGraphicRendererRegistry.h"
#include "platform/DrawingContext.h"

namespace {

class CanvasBitmap : public QMCanvasBitmapRenderer {
public:
    qm::Image bitmapForRect(QMCanvas &canvas, const qm::Rect &rect, double scale, int mode) override
    {
        return QMRenderers::canvasImage(canvas, rect, scale, mode);
    }
};

class Factory : public QMRendererFactory {
public:
    std::shared_ptr<qm::Object> rendererWithDocument(QMDocument &document) override
    {
        return QMDocumentRenderer::rendererWithDocument(document);
    }
    // A previous object that is null or of another type reaches the document renderer as a null
    // pointer, since the cast yields null for both.
    std::shared_ptr<qm::Object> rendererWithDocumentKeepingLibrary(QMDocument &document,
                                                                   const std::shared_ptr<qm::Object> &previous) override
    {
        return QMDocumentRenderer::rendererWithDocumentKeepingLibrary(
            document, std::dynamic_pointer_cast<QMDocumentRenderer>(previous));
    }
    std::shared_ptr<qm::Object> rendererWithCanvas(QMCanvas &canvas) override
    {
        return QMCanvasRenderer::rendererWithCanvas(canvas);
    }
};

CanvasBitmap &canvasBitmap()
{
    // Made on the first call and the same object ever after; uninstall compares its address to
    // tell whether the registration is still this one.
    static CanvasBitmap bitmap;
    return bitmap;
}

Factory &factory()
{
    static Factory f;
    return f;
}

// Gives each class's creator the same signature, with the result converted to the base pointer, so
// that all fit in one table. A class added to the table needs its own static rendererWithGraphic:
// without it the inherited one is called and makes a renderer of the parent class.
template <class T>
std::shared_ptr<QMGraphicRenderer> make(QMGraphic &graphic)
{
    return T::rendererWithGraphic(graphic);
}

// The renderer class of each graphic class, under the name the graphic gives.
const std::pair<const char *, std::shared_ptr<QMGraphicRenderer> (*)(QMGraphic &)> kRendererClasses[] = {
    {"QMGraphicRenderer", &make<QMGraphicRenderer>}, {"QMPathGraphicRenderer", &make<QMPathGraphicRenderer>},
    {"QMBezierRenderer", &make<QMBezierRenderer>},   {"QMGroupRenderer", &make<QMGroupRenderer>},
    {"QMFrameRenderer", &make<QMFrameRenderer>},     {"QMSymbolRenderer", &make<QMSymbolRenderer>},
};

} // namespace

void QMRenderers::install()
{
    // One thumbnail function serves the whole table because miniThumbnail is virtual and picks the
    // class's own icon.
    for (const auto &[name, make] : kRendererClasses)
        QMGraphicRendererRegistry::registerRendererClass(
            QString::fromLatin1(name), make, [](const QMGraphicRenderer &renderer) { return renderer.miniThumbnail(); });
    QMCanvasBitmapRenderer::registerRenderer(&canvasBitmap());
    QMSimulatedControl::setCanvasImageRenderer([](QMCanvas &canvas, const qm::Rect &rect, double scale, int mode) {
        return canvasImage(canvas, rect, scale, mode);
    });
    QMRendererFactory::registerFactory(&factory());
}

// Takes back what install put in place. The bitmap renderer and the factory are cleared only while
// they are still the objects from here, so a replacement registered since then stays.
void QMRenderers::uninstall()
{
    for (const auto &[name, make] : kRendererClasses)
        QMGraphicRendererRegistry::unregisterRendererClass(QString::fromLatin1(name));
    if (QMCanvasBitmapRenderer::registeredRenderer() == &canvasBitmap())
        QMCanvasBitmapRenderer::registerRenderer(nullptr);
    QMSimulatedControl::setCanvasImageRenderer(nullptr);
    if (QMRendererFactory::registeredFactory() == &factory())
        QMRendererFactory::registerFactory(nullptr);
}

qm::Image QMRenderers::canvasImage(QMCanvas &canvas, const qm::Rect &rect, double scale, int mode)
{
    // The image has scale × backing factor pixels per canvas point: a 200-point-wide rectangle at
    // scale 0.5 on a screen with factor 2 is 200 pixels wide and shows as 100 points. A canvas
    // whose renderer is missing or of another class gives a null image.
    const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas.renderer());
    // The bitmap holds the screen's pixels for every point of the image.
    return renderer ? renderer->imageForRect(rect, scale * qm::mainScreenBackingScaleFactor(), std::uint32_t(mode))
                    : qm::Image();
}
