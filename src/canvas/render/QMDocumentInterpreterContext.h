#pragma once

#include <QHash>

#include "bytecode/INKInterpreterContext.h"
#include "canvas/render/QMDocumentRenderer.h"

// What compiled drawing asks the document for, answered from a document renderer snapshot:
// library items by identifier and nested symbols by provider key (under the renderer's cycle
// guard). One lives for one run on one thread; it hands out the same object for a name
// every time, so identity comparisons in the bytecode hold.
class QMDocumentInterpreterContext : public INKInterpreterContext {
public:
    explicit QMDocumentInterpreterContext(const QMDocumentRenderer &renderer) : m_renderer(renderer) {}

    INKColorRef colorWithName(const QString &name) override;
    INKGradientRef gradientWithName(const QString &name) override;
    std::optional<INKShadowObject> shadowWithName(const QString &name) override;
    INKImageRef imageWithName(const QString &name, qm::DrawingContext &context, bool flipped, double displayScale,
                              qm::ColorSpace colorSpace) override;
    double pixelDensityOfImageWithName(const QString &name, double displayScale) override;
    void drawSymbolWithIdentifier(const QString &identifier, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                                  const INKParameterValues &parameters, double displayScale, bool flipped) override;

    // Values between the symbol's form and the interpreter's.
    static INKObject objectOfParameter(const QMSymbol::ParameterObject &value);
    static QMSymbol::ParameterObject parameterOfObject(const INKObject &value);
    static INKParameterValues interpreterValues(const QMDocumentRenderer::ParameterValues &values);

    // Runs compiled drawing (an INKBytecode) with the renderer answering its names; the
    // runner the document renderer takes.
    static void runBytecode(const qm::Object &bytecode, qm::DrawingContext &context,
                            const QMDocumentRenderer::ParameterValues &parameterValues, double displayScale,
                            bool flipped, const QMDocumentRenderer &renderer, bool isIOS7);

private:
    const QMDocumentRenderer &m_renderer;
    QHash<QString, INKColorRef> m_colors;
    QHash<QString, INKGradientRef> m_gradients;
    QHash<QString, INKImageRef> m_images;
};
