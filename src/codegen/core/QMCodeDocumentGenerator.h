#pragma once

#include "document/QMDocumentCodeGenerator.h"

// Code generation as the document asks for it: a canvas's generator from the factory, run
// once, for the document's code update; the resource for copying for Copy. Installed at
// start-up together with the naming rules of the generated languages.
class QMCodeDocumentGenerator : public QMDocumentCodeGenerator {
public:
    std::shared_ptr<QMGeneratedCode> codeForCanvas(QMDocument &document, const std::shared_ptr<QMCanvas> &canvas,
                                                   const QMDocumentChanges::Set<QMGraphic> &selection) override;
    // A procedural generator reuses the set-up and the fragments of the cache (a
    // QMCodeFragmentCache) that nothing changed since; other generators run afresh.
    std::shared_ptr<QMGeneratedCode> codeForCanvasUpdate(QMDocument &document, const std::shared_ptr<QMCanvas> &canvas,
                                                         std::shared_ptr<qm::Object> &cache) override;
    void codeCacheDidSeeChanges(qm::Object &cache, const QMDocumentChanges &changes) override;
    // The Stylebook of the document's target from its desks, library and names; null while the
    // target has no Stylebook generator.
    std::shared_ptr<QMGeneratedCode> stylebookCode(QMDocument &document) override;
    std::shared_ptr<QMCodeWarning> warningWithMessage(const QString &message,
                                                      const QMCodeAffectedObjects &affectedObjects) override;

    // Registers this generator with the document, the code of Copy and the identifier rules
    // (idempotent).
    static void install();
};
