/*
 * Connects the document to the code generators: it picks a generator for a canvas, runs it and
 * hands the result back. A plain request starts from nothing, while an update carries a cache from
 * run to run, which the caller holds and passes in again. Between updates the document's changes
 * go to that cache, so that the next run finds only what still fits. Installing registers the
 * generator and routes Copy through the plain request with the canvas's own selection.
 */
#include "codegen/core/QMCodeDocumentGenerator.h"

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeFragmentCache.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeStylebook.h"
#include "codegen/core/QMCodeWarning.h"
#include "codegen/core/QMIdentifiers.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"

std::shared_ptr<QMGeneratedCode> QMCodeDocumentGenerator::codeForCanvas(QMDocument &document,
                                                                        const std::shared_ptr<QMCanvas> &canvas,
                                                                        const QMDocumentChanges::Set<QMGraphic> &selection)
{
    std::shared_ptr<QMCode> code = QMCode::codeForCanvas(
        canvas, selection, document.sharedLibrary(), document.operatingSystem(), document.memoryManagement(),
        document.iosVersion(), document.osxVersion(), document.resolutionBehavior(), document.stylebookIdentifier());
    if (code)
        code->generate();
    return code;
}

std::shared_ptr<QMGeneratedCode> QMCodeDocumentGenerator::codeForCanvasUpdate(
    QMDocument &document, const std::shared_ptr<QMCanvas> &canvas, std::shared_ptr<qm::Object> &cache)
{
    // A null cache or one of another kind fails the cast and is replaced; the caller gets the new
    // one back through the reference and must pass it in next time for anything to be reused.
    auto fragments = std::dynamic_pointer_cast<QMCodeFragmentCache>(cache);
    if (!fragments) {
        fragments = QMCodeFragmentCache::fragmentCache();
        cache = fragments;
    }
    QMCode::Request request{canvas,
                            {},
                            document.sharedLibrary(),
                            document.operatingSystem(),
                            document.memoryManagement(),
                            document.iosVersion(),
                            document.osxVersion(),
                            document.resolutionBehavior(),
                            document.stylebookIdentifier(),
                            canvas ? fragments->setUpFor(*canvas) : nullptr};
    // The selection is every non-hidden graphic; a kept set-up holds it already.
    if (canvas && !request.setUp)
        request.selection = nonHiddenGraphicsOf(*canvas);
    std::shared_ptr<QMCode> code = QMCode::codeForRequest(request);
    // A language that makes its own set-up needs the selection after all.
    if (code && request.setUp && !code->tookSetUp()) {
        // A set-up was found only for a canvas that exists, so the canvas can be dereferenced
        // here. The generator is made anew because the first one was built from a request without
        // a selection.
        request.setUp = nullptr;
        request.selection = nonHiddenGraphicsOf(*canvas);
        code = QMCode::codeForRequest(request);
    }
    // A null code also ends up here, since casting a null pointer gives null, and is returned as
    // it is.
    auto *procedural = dynamic_cast<QMCodeProcedural *>(code.get());
    if (!procedural) {
        if (code)
            code->generate();
        return code;
    }
    // Both stores must drop what no longer fits before the generator can read them. The
    // declarations compare fewer inputs than the fragments, without the canvas for one, so they
    // can survive a run that forgets every fragment.
    fragments->beginRun(*procedural, request);
    fragments->libraryDeclarations().beginRun(*procedural, request);
    procedural->setFragmentCache(fragments.get());
    procedural->generate();
    // The generator holds a plain pointer and may outlive the cache once it is returned, so the
    // link ends with the run.
    procedural->setFragmentCache(nullptr);
    // Compares the names logged during the run with those of the last one, so it has to follow
    // generate.
    fragments->shareIdentifiers(*procedural);
    // A run that took the kept set-up leaves it in place; one that made its own hands it over for
    // the next update.
    if (!procedural->tookSetUp() && procedural->library())
        fragments->keepSetUp(*canvas, *procedural->library(), procedural->sharedSetUp());
    return code;
}

void QMCodeDocumentGenerator::codeCacheDidSeeChanges(qm::Object &cache, const QMDocumentChanges &changes)
{
    if (auto *fragments = dynamic_cast<QMCodeFragmentCache *>(&cache)) {
        // Clearing the fragments leaves the declarations alone, so each store must be told of the
        // changes itself.
        fragments->libraryDeclarations().documentDidChange(changes);
        fragments->documentDidChange(changes);
    }
}

std::shared_ptr<QMGeneratedCode> QMCodeDocumentGenerator::stylebookCode(QMDocument &document)
{
    std::shared_ptr<QMCodeStylebook> stylebook = QMCodeStylebook::stylebookCodeWithIdentifier(
        document.stylebookIdentifier(), document.projectName(), document.authorName(), document.companyName(),
        document.desks(), document.sharedLibrary(), document.operatingSystem(), document.memoryManagement(),
        document.iosVersion(), document.osxVersion());
    if (!stylebook->hasGenerator())
        return nullptr;
    return stylebook;
}

std::shared_ptr<QMCodeWarning> QMCodeDocumentGenerator::warningWithMessage(const QString &message,
                                                                           const QMCodeAffectedObjects &affectedObjects)
{
    return QMCodeWarning::warningWithMessage(message, affectedObjects);
}

void QMCodeDocumentGenerator::install()
{
    if (!dynamic_cast<QMCodeDocumentGenerator *>(QMDocumentCodeGenerator::registeredGenerator()))
        QMDocumentCodeGenerator::registerGenerator(std::make_shared<QMCodeDocumentGenerator>());
    QMDocument::setCodeForCopyGenerator([](QMDocument &document, QMCanvas &canvas) -> std::optional<QString> {
        // Looked up at each Copy rather than captured, so a generator registered later is the one
        // used.
        QMDocumentCodeGenerator *generator = QMDocumentCodeGenerator::registeredGenerator();
        if (!generator)
            return std::nullopt;
        // shared_from_this requires the canvas to be owned by a shared_ptr already; otherwise it
        // throws.
        const auto shared = std::static_pointer_cast<QMCanvas>(canvas.shared_from_this());
        const std::shared_ptr<QMGeneratedCode> code = generator->codeForCanvas(document, shared, canvas.selection());
        if (!code)
            return std::nullopt;
        return code->textOfResourceForCopy();
    });
    QMIdentifiers::installRules();
}
