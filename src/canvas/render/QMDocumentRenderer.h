#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include "platform/Image.h"
#include <QString>

#include "graphics/QMSymbol.h"
#include "library/QMImage.h"
#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Object.h"
#include "platform/Shadow.h"

namespace qm {
class DrawingContext;
}
class QMCanvas;
class QMDocument;

// The snapshot of a document that compiled symbols draw from: the library's colours,
// gradients, shadows and images in drawing form by identifier (what compiled drawing names
// them by), and the compiled drawing of every canvas used as a symbol by its provider key.
// The document caches one and rebuilds it at the end of every outermost change batch, before
// the canvases' renderers, so that symbol snapshots made then see it. Immutable; read by
// several tile threads at once.
//
// Compiled drawing runs through a runner that the symbol bytecode layer registers; without
// one, symbols with a provider draw nothing. Every run of a provider's drawing is guarded
// (QMSymbolDrawingGuard): a provider already being drawn on the thread, or nested too deep,
// draws nothing, so documents whose symbols show themselves draw to the end.
class QMDocumentRenderer : public qm::Object {
public:
    using ParameterValues = std::map<QString, QMSymbol::ParameterObject>;
    using Bytecode = std::shared_ptr<qm::Object>;
    // Runs a provider's compiled drawing into the context as it stands, with this renderer
    // answering the names it uses.
    using BytecodeRunner = std::function<void(const qm::Object &bytecode, qm::DrawingContext &context,
                                              const ParameterValues &parameterValues, double displayScale,
                                              bool flipped, const QMDocumentRenderer &interpreterContext,
                                              bool isIOS7)>;

    // includeCanvases: canvases whose drawing is needed though no symbol shows them (bitmap
    // export runs the exported canvases' compiled drawing).
    static std::shared_ptr<QMDocumentRenderer> rendererWithDocument(QMDocument &document,
                                                                    const std::vector<QMCanvas *> &includeCanvases = {});
    // The renderer of the document when its library is as the previous renderer saw it: the
    // library part is shared with the previous one, which itself comes back when the compiled
    // symbols and the platform are unchanged too. A full build without a previous renderer.
    static std::shared_ptr<QMDocumentRenderer> rendererWithDocumentKeepingLibrary(
        QMDocument &document, const std::shared_ptr<QMDocumentRenderer> &previous);
    // The compiled drawing of every canvas a symbol of the document shows (directly or
    // through other symbols) and of the included ones, by provider key.
    static QHash<QString, Bytecode> canvasBytecodesForDocument(QMDocument &document,
                                                               const std::vector<QMCanvas *> &includeCanvases);

    static void setBytecodeRunner(BytecodeRunner runner);
    static const BytecodeRunner &bytecodeRunner();

    // Library items by identifier; none for an unknown one.
    std::optional<qm::Color> colorWithName(const QString &identifier) const;
    std::optional<qm::Gradient> gradientWithName(const QString &identifier) const;
    // An unknown identifier casts no shadow (no colour, zero offset and blur).
    qm::Shadow shadowWithName(const QString &identifier) const;
    // The bitmap that serves the display scale best; the "No Image" placeholder for an image
    // without bitmaps or an unknown identifier.
    qm::Image imageWithName(const QString &identifier, double displayScale) const;
    // The scale of the bitmap imageWithName picks; the display scale without bitmaps.
    double pixelDensityOfImageWithName(const QString &identifier, double displayScale) const;
    // A nested symbol: runs the provider's compiled drawing with a copy of the parameters;
    // nothing for an unknown provider key.
    void drawSymbolWithIdentifier(const QString &providerKey, qm::DrawingContext &context,
                                  const ParameterValues &parameters, double displayScale, bool flipped) const;
    // Runs compiled drawing of the provider under the cycle guard, through the runner.
    void runBytecode(const QString &providerKey, const qm::Object &bytecode, qm::DrawingContext &context,
                     const ParameterValues &parameters, double displayScale, bool flipped, bool isIOS7) const;

    const QHash<QString, qm::Color> &nsColors() const { return m_nsColors; }
    const QHash<QString, qm::Gradient> &nsGradients() const { return m_nsGradients; }
    const QHash<QString, qm::Shadow> &nsShadows() const { return m_nsShadows; }
    const QHash<QString, QMImage::ResourceList> &imageResources() const { return m_imageResources; }
    const QHash<QString, Bytecode> &canvasBytecodes() const { return m_canvasBytecodes; }
    bool isIOS7() const { return m_isIOS7; }

private:
    QHash<QString, qm::Color> m_nsColors;
    QHash<QString, qm::Gradient> m_nsGradients;
    QHash<QString, qm::Shadow> m_nsShadows;
    QHash<QString, QMImage::ResourceList> m_imageResources;
    QHash<QString, Bytecode> m_canvasBytecodes;
    bool m_isIOS7 = false;
};
