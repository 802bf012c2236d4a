#pragma once

#include "canvas/render/QMDocumentRenderer.h"
#include "canvas/render/QMGraphicRenderer.h"

// The snapshot of a symbol instance: where it places its provider canvas, the instance's
// parameter values in drawing form, the provider's compiled drawing and the document
// renderer that answers the names it uses, all as they were when the snapshot was made. The
// provider's graphics are never walked: its compiled drawing runs into the instance's box
// (scaled to it unless the provider resizes itself through a symbol frame), clipped to the
// instance's outline. Without a provider the outline shows a faint orange.
class QMSymbolRenderer : public QMGraphicRenderer {
public:
    using ParameterValues = QMDocumentRenderer::ParameterValues;

    static std::shared_ptr<QMSymbolRenderer> rendererWithGraphic(QMGraphic &graphic)
    {
        return make<QMSymbolRenderer>(graphic);
    }

    // The instance's value of each of the provider's parameters, by identifier; a parameter
    // without a value is left out (and logged).
    static ParameterValues parameterValuesForSymbolProvider(const QMCanvas &provider, const QMSymbol &symbol,
                                                            double displayScale);

    void renderInRect(qm::DrawingContext &context, const qm::Rect &rect, double displayScale) const override;
    // The provider's drawing may set any blend mode.
    bool blendsNormally() const override { return !m_hasSymbolProvider; }
    // The symbol drawn scaled down to fit the icon.
    qm::Image miniThumbnail() const override;

    bool hasSymbolProvider() const { return m_hasSymbolProvider; }
    bool symbolProviderIsFlipped() const { return m_symbolProviderIsFlipped; }
    bool symbolProviderHasSymbolFrame() const { return m_symbolProviderHasSymbolFrame; }
    qm::Size symbolProviderSize() const { return m_symbolProviderSize; }
    const QString &symbolProviderKey() const { return m_symbolProviderKey; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    bool isIOS7() const { return m_isIOS7; }
    const ParameterValues &parameterValues() const { return m_parameterValues; }
    const std::shared_ptr<qm::Object> &symbolBytecode() const { return m_symbolBytecode; }
    const std::shared_ptr<const QMDocumentRenderer> &documentRenderer() const { return m_documentRenderer; }

protected:
    friend class QMGraphicRenderer;
    QMSymbolRenderer() = default;
    void initWithGraphic(QMGraphic &graphic) override;

private:
    bool m_hasSymbolProvider = false;
    bool m_symbolProviderIsFlipped = false;
    bool m_symbolProviderHasSymbolFrame = false;
    qm::Size m_symbolProviderSize;
    QString m_symbolProviderKey;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_isIOS7 = false;
    ParameterValues m_parameterValues;
    std::shared_ptr<qm::Object> m_symbolBytecode;
    std::shared_ptr<const QMDocumentRenderer> m_documentRenderer;
};
