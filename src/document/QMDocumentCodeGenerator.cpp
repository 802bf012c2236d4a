/*
 * Keeps the single process-wide code generator and supplies the default for code updates. The slot
 * shares ownership of the generator, but callers receive a bare pointer, which they should fetch
 * afresh because a later registration can replace the object behind it.
 */
#include "document/QMDocumentCodeGenerator.h"

#include "document/QMCanvas.h"

namespace {
std::shared_ptr<QMDocumentCodeGenerator> &generatorSlot()
{
    static std::shared_ptr<QMDocumentCodeGenerator> generator;
    return generator;
}
} // namespace

void QMDocumentCodeGenerator::registerGenerator(std::shared_ptr<QMDocumentCodeGenerator> generator)
{
    generatorSlot() = std::move(generator);
}

QMDocumentCodeGenerator *QMDocumentCodeGenerator::registeredGenerator()
{
    return generatorSlot().get();
}

std::shared_ptr<QMGeneratedCode> QMDocumentCodeGenerator::codeForCanvasUpdate(QMDocument &document,
                                                                              const std::shared_ptr<QMCanvas> &canvas,
                                                                              std::shared_ptr<qm::Object> &cache)
{
    (void)cache;
    // The cache stays as it was passed, so a null one remains null. A null canvas is not
    // dereferenced; it goes on to codeForCanvas with an empty selection.
    return codeForCanvas(document, canvas, canvas ? nonHiddenGraphicsOf(*canvas) : QMDocumentChanges::Set<QMGraphic>());
}

QMDocumentChanges::Set<QMGraphic> QMDocumentCodeGenerator::nonHiddenGraphicsOf(const QMCanvas &canvas)
{
    const auto graphics = canvas.allNonHiddenGraphics();
    return QMDocumentChanges::Set<QMGraphic>(graphics.begin(), graphics.end());
}
