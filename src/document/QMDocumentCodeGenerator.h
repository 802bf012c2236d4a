#pragma once

#include <memory>

#include <QString>

#include "document/QMDocumentChanges.h"
#include "document/QMGeneratedCode.h"

class QMCanvas;
class QMDocument;

// How the document obtains generated code. Code generation sits above the document and
// registers its implementation at start-up; until then the document generates nothing and
// shows no warnings.
class QMDocumentCodeGenerator {
public:
    virtual ~QMDocumentCodeGenerator() = default;

    // The generated code of the selected graphics of the canvas for the document's target
    // settings and Stylebook identifier; null when the target has no generator.
    virtual std::shared_ptr<QMGeneratedCode> codeForCanvas(QMDocument &document, const std::shared_ptr<QMCanvas> &canvas,
                                                           const QMDocumentChanges::Set<QMGraphic> &selection) = 0;
    // The code of every non-hidden graphic of the canvas for the document's code update,
    // reusing what the cache (made here when null) kept of earlier updates; the document tells
    // the cache of every change batch since (codeCacheDidSeeChanges). Without an override, a
    // fresh generation.
    virtual std::shared_ptr<QMGeneratedCode> codeForCanvasUpdate(QMDocument &document,
                                                                 const std::shared_ptr<QMCanvas> &canvas,
                                                                 std::shared_ptr<qm::Object> &cache);
    virtual void codeCacheDidSeeChanges(qm::Object &cache, const QMDocumentChanges &changes)
    {
        (void)cache;
        (void)changes;
    }
    // The document's Stylebook; null while its target has no Stylebook generator.
    virtual std::shared_ptr<QMGeneratedCode> stylebookCode(QMDocument &document)
    {
        (void)document;
        return nullptr;
    }
    virtual std::shared_ptr<QMCodeWarning> warningWithMessage(const QString &message,
                                                              const QMCodeAffectedObjects &affectedObjects) = 0;

    // The selection of the code update: every non-hidden graphic, in canvas order.
    static QMDocumentChanges::Set<QMGraphic> nonHiddenGraphicsOf(const QMCanvas &canvas);

    // Null unregisters.
    static void registerGenerator(std::shared_ptr<QMDocumentCodeGenerator> generator);
    static QMDocumentCodeGenerator *registeredGenerator();
};
