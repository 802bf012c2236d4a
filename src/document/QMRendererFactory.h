#pragma once

#include <memory>

namespace qm {
class Object;
}
class QMCanvas;
class QMDocument;

// Makes the render snapshots of a document (its library items in drawing form and the
// compiled symbols, which symbol drawing asks by name) and of a canvas. The renderers sit
// above the document and register their factory at start-up; until then neither has one.
class QMRendererFactory {
public:
    virtual ~QMRendererFactory() = default;

    virtual std::shared_ptr<qm::Object> rendererWithDocument(QMDocument &document) = 0;
    virtual std::shared_ptr<qm::Object> rendererWithCanvas(QMCanvas &canvas) = 0;
    // The document's renderer after a change that left its library alone: the previous one's
    // library part is reused, and the previous renderer itself when nothing else differs.
    virtual std::shared_ptr<qm::Object> rendererWithDocumentKeepingLibrary(QMDocument &document,
                                                                           const std::shared_ptr<qm::Object> &previous)
    {
        (void)previous;
        return rendererWithDocument(document);
    }

    // Not owned; null unregisters.
    static void registerFactory(QMRendererFactory *factory);
    static QMRendererFactory *registeredFactory();

    // The renderer cached in the slot, made for the owner when there is none (and a factory).
    static const std::shared_ptr<qm::Object> &cachedRenderer(std::shared_ptr<qm::Object> &slot, QMDocument &owner);
    static const std::shared_ptr<qm::Object> &cachedRenderer(std::shared_ptr<qm::Object> &slot, QMCanvas &owner);
};
