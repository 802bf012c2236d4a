/*
 * Builds and serves the lookup tables that compiled symbols draw from. Building copies the
 * library's items into hashes by identifier and gathers compiled drawing by provider key; the
 * shortcut for an unchanged library swaps only the compiled part and the platform flag. When
 * drawing, a nested symbol is looked up by key and handed to the registered runner, which receives
 * this renderer and can call back into it for further names and symbols. That recursion ends at
 * the drawing guard, so runs of compiled drawing should go through runBytecode.
 */
#include "canvas/render/QMDocumentRenderer.h"

#include "canvas/render/QMImageRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMSymbolDrawingGuard.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"

using namespace qm;

namespace {

// One slot serves the whole process. Being a function-local static, it is constructed on first
// use, so a runner can be registered during static initialisation of another source file. Access
// to the stored function is not locked: set it before threads start drawing.
QMDocumentRenderer::BytecodeRunner &runnerSlot()
{
    static QMDocumentRenderer::BytecodeRunner runner;
    return runner;
}

// A canvas without a provider identifier gets the null string as its key, so all such canvases
// share one entry.
QString providerKeyOf(const QMCanvas &canvas)
{
    const QMSymbolProviderID::Ptr id = canvas.symbolProviderID();
    return id ? id->key() : QString();
}

} // namespace

std::shared_ptr<QMDocumentRenderer> QMDocumentRenderer::rendererWithDocument(QMDocument &document,
                                                                             const std::vector<QMCanvas *> &includeCanvases)
{
    auto renderer = std::make_shared<QMDocumentRenderer>();
    if (QMLibrary *library = document.library()) {
        // The casts skip items of other classes. Inserting replaces an existing entry, so of two
        // items with the same identifier the later one is kept.
        for (const QMLibraryItemPtr &item : library->colors())
            if (const auto *color = dynamic_cast<const QMColor *>(item.get()))
                renderer->m_nsColors.insert(color->identifier(), color->nsColor());
        // A gradient without a drawing form is left out, and its lookup then answers as for an
        // unknown identifier.
        for (const QMLibraryItemPtr &item : library->gradients())
            if (const auto *gradient = dynamic_cast<const QMGradient *>(item.get()); gradient && gradient->nsGradient())
                renderer->m_nsGradients.insert(gradient->identifier(), *gradient->nsGradient());
        for (const QMLibraryItemPtr &item : library->shadows())
            if (const auto *shadow = dynamic_cast<const QMShadow *>(item.get()))
                renderer->m_nsShadows.insert(shadow->identifier(), shadow->nsShadow());
        for (const QMLibraryItemPtr &item : library->images())
            if (const auto *image = dynamic_cast<const QMImage *>(item.get()))
                renderer->m_imageResources.insert(image->identifier(), image->imageResources());
    }
    renderer->m_canvasBytecodes = canvasBytecodesForDocument(document, includeCanvases);
    renderer->m_isIOS7 = document.isIOS7();
    return renderer;
}

std::shared_ptr<QMDocumentRenderer>
QMDocumentRenderer::rendererWithDocumentKeepingLibrary(QMDocument &document,
                                                       const std::shared_ptr<QMDocumentRenderer> &previous)
{
    if (!previous)
        return rendererWithDocument(document);
    // No included canvases are passed here, so drawing that the previous renderer held only for an
    // included canvas is not carried over.
    QHash<QString, Bytecode> bytecodes = canvasBytecodesForDocument(document, {});
    const bool isIOS7 = document.isIOS7();
    // The values are shared pointers, so this compares object identity, not contents: a canvas
    // that hands out a new bytecode object counts as changed even if it draws the same.
    if (bytecodes == previous->m_canvasBytecodes && isIOS7 == previous->m_isIOS7)
        return previous;
    // The hashes are shared, not copied: a library of thousands of colours costs nothing here.
    auto renderer = std::make_shared<QMDocumentRenderer>(*previous);
    // The copy above took every field of the previous renderer; these two are the ones that may
    // differ.
    renderer->m_canvasBytecodes = std::move(bytecodes);
    renderer->m_isIOS7 = isIOS7;
    return renderer;
}

QHash<QString, QMDocumentRenderer::Bytecode>
QMDocumentRenderer::canvasBytecodesForDocument(QMDocument &document, const std::vector<QMCanvas *> &includeCanvases)
{
    // Collecting into a set first means a provider used on several canvases is visited once.
    QMCanvas::CanvasSet providers;
    for (const auto &canvas : document.allCanvases())
        providers.insertAll(canvas->usedSymbolProviders());
    QHash<QString, Bytecode> bytecodes;
    // A canvas that cannot be compiled has no entry: its symbols draw nothing.
    const auto add = [&bytecodes](const QMCanvas &canvas) {
        // The first compiled canvas for a key wins. Symbol providers are added before the included
        // canvases, so an included canvas that is also a provider is not compiled again.
        const QString key = providerKeyOf(canvas);
        if (bytecodes.contains(key))
            return;
        // A failed compilation leaves the key free, so a later canvas with the same key still gets
        // its turn.
        if (Bytecode bytecode = canvas.symbolBytecode())
            bytecodes.insert(key, std::move(bytecode));
    };
    for (const auto &provider : providers)
        if (provider)
            add(*provider);
    for (QMCanvas *canvas : includeCanvases)
        if (canvas)
            add(*canvas);
    return bytecodes;
}

void QMDocumentRenderer::setBytecodeRunner(BytecodeRunner runner)
{
    runnerSlot() = std::move(runner);
}

const QMDocumentRenderer::BytecodeRunner &QMDocumentRenderer::bytecodeRunner()
{
    return runnerSlot();
}

std::optional<Color> QMDocumentRenderer::colorWithName(const QString &identifier) const
{
    const auto it = m_nsColors.constFind(identifier);
    return it == m_nsColors.cend() ? std::nullopt : std::optional<Color>(*it);
}

std::optional<Gradient> QMDocumentRenderer::gradientWithName(const QString &identifier) const
{
    const auto it = m_nsGradients.constFind(identifier);
    return it == m_nsGradients.cend() ? std::nullopt : std::optional<Gradient>(*it);
}

Shadow QMDocumentRenderer::shadowWithName(const QString &identifier) const
{
    return m_nsShadows.value(identifier, Shadow::none());
}

qm::Image QMDocumentRenderer::imageWithName(const QString &identifier, double displayScale) const
{
    return QMImageRenderer::bestAvailableImage(m_imageResources.value(identifier), displayScale);
}

double QMDocumentRenderer::pixelDensityOfImageWithName(const QString &identifier, double displayScale) const
{
    return QMImageRenderer::pixelDensity(m_imageResources.value(identifier), displayScale);
}

void QMDocumentRenderer::drawSymbolWithIdentifier(const QString &providerKey, DrawingContext &context,
                                                  const ParameterValues &parameters, double displayScale,
                                                  bool flipped) const
{
    const auto it = m_canvasBytecodes.constFind(providerKey);
    if (it == m_canvasBytecodes.cend() || !*it)
        return;
    // The nested run gets its own copy: the caller's values are never shared with it.
    const ParameterValues copy = parameters;
    // The platform flag comes from the snapshot, so nested symbols follow the document rather than
    // the caller.
    runBytecode(providerKey, **it, context, copy, displayScale, flipped, m_isIOS7);
}

void QMDocumentRenderer::runBytecode(const QString &providerKey, const Object &bytecode, DrawingContext &context,
                                     const ParameterValues &parameters, double displayScale, bool flipped,
                                     bool isIOS7) const
{
    // Without a runner nothing can be drawn, so this returns before the guard is entered.
    const BytecodeRunner &runner = runnerSlot();
    if (!runner)
        return;
    // The guard must stay a named local so that it lasts until the runner returns. If A shows B
    // and B shows A, the run of A starts B, B asks for A again, and that inner run is refused
    // here.
    const QMSymbolDrawingGuard guard(providerKey);
    if (!guard.isAllowed())
        return;
    runner(bytecode, context, parameters, displayScale, flipped, *this, isIOS7);
}
