/*
 * Draws a symbol, an instance of a canvas that serves as its provider, by running the provider's
 * recorded bytecode inside the symbol's box. Initialisation copies the geometry, the provider's
 * traits, the bytecode and the parameter values, and keeps the document's renderer, which later
 * executes the bytecode. Drawing then works from these members and does not go back to the symbol
 * or provider. The thumbnail reuses the same drawing under a transform that fits it into the icon.
 */
#include "canvas/render/QMSymbolRenderer.h"

#include <algorithm>
#include <cmath>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"

using namespace qm;

namespace {

// Only the plain Value alternative can be null; a value held as any other alternative counts as
// present.
bool isNullValue(const QMSymbol::ParameterObject &value)
{
    const auto *plain = std::get_if<Value>(&value);
    return plain && plain->isNull();
}

} // namespace

QMSymbolRenderer::ParameterValues QMSymbolRenderer::parameterValuesForSymbolProvider(const QMCanvas &provider,
                                                                                     const QMSymbol &symbol,
                                                                                     double displayScale)
{
    ParameterValues values;
    for (const QMSymbolParameter::Ptr &parameter : provider.symbolParameters()) {
        // Empty entries are skipped. A parameter without a value is logged and left out of the
        // result, so the map may hold fewer entries than the provider has parameters; of two with
        // the same identifier the later one wins.
        if (!parameter)
            continue;
        QMSymbol::ParameterObject value = symbol.currentValueOfParameterAsCGObject(*parameter, displayScale);
        if (isNullValue(value)) {
            Logger::log(QStringLiteral("Current value of parameter %1 is nil!").arg(parameter->identifier()));
            continue;
        }
        values.insert_or_assign(parameter->identifier(), std::move(value));
    }
    return values;
}

void QMSymbolRenderer::initWithGraphic(QMGraphic &graphic)
{
    QMGraphicRenderer::initWithGraphic(graphic);
    QMSymbol *symbol = graphic.asSymbol();
    if (!symbol)
        return;
    // Read before the provider is looked up, since the thumbnail needs the size of a symbol
    // without provider too.
    m_x = symbol->x();
    m_y = symbol->y();
    m_width = symbol->width();
    m_height = symbol->height();
    auto *provider = dynamic_cast<QMCanvas *>(symbol->symbolProvider());
    QMDocument *document = provider ? provider->owningDocument() : nullptr;
    // Without a provider that belongs to a document, the document of the canvas the symbol lies on
    // is used.
    if (!document)
        if (auto *canvas = dynamic_cast<QMCanvas *>(symbol->canvas()))
            document = canvas->owningDocument();
    if (document) {
        m_isIOS7 = document->isIOS7();
        m_documentRenderer = std::dynamic_pointer_cast<const QMDocumentRenderer>(document->renderer());
    }
    if (!provider)
        return;
    m_hasSymbolProvider = true;
    m_symbolProviderIsFlipped = provider->isFlipped();
    m_symbolProviderHasSymbolFrame = provider->hasSymbolFrame();
    m_symbolProviderSize = provider->symbolSize();
    if (const QMSymbolProviderID::Ptr id = provider->symbolProviderID())
        m_symbolProviderKey = id->key();
    m_symbolBytecode = provider->symbolBytecode();
    const auto *canvas = dynamic_cast<const QMCanvas *>(symbol->canvas());
    // Parameter values are worked out for the display scale of the symbol's own canvas, not the
    // provider's; off a canvas the scale is 1.
    m_parameterValues = parameterValuesForSymbolProvider(*provider, *symbol, canvas ? canvas->displayScale() : 1);
}

void QMSymbolRenderer::renderInRect(DrawingContext &context, const Rect &rect, double displayScale) const
{
    if (!intersectsForDrawing(drawingRectInCanvasSpace(), rect) || drawingPathInShape().isEmpty())
        return;
    if (!beginShapeSpace(context))
        return;
    if (m_hasSymbolProvider) {
        context.clipToPath(drawingPathInShape());
        // Once a transform fails, the later ones are skipped and the bytecode is not run, but
        // control still reaches restoreGState below.
        bool placed = context.translateCTM(m_x, m_y);
        // Mirrors within the box, y becoming height - y: at height 40 a provider point at 10 is
        // drawn at 30 above m_y.
        if (m_symbolProviderIsFlipped)
            placed = placed && context.scaleCTM(1, -1) && context.translateCTM(0, -m_height);
        // Stretches the provider to the box: one of 100 × 50 in a symbol of 200 × 50 is scaled by
        // 2 and 1. A provider with a symbol frame is not stretched here.
        if (!m_symbolProviderHasSymbolFrame)
            placed = placed
                  && context.scaleCTM(m_width / m_symbolProviderSize.width, m_height / m_symbolProviderSize.height);
        // A box or provider without extent shows nothing.
        if (placed && m_symbolBytecode && m_documentRenderer)
            m_documentRenderer->runBytecode(m_symbolProviderKey, *m_symbolBytecode, context, m_parameterValues,
                                            displayScale, m_symbolProviderIsFlipped, m_isIOS7);
    } else {
        // Without a provider a faint orange tint marks where the symbol lies.
        context.setFillColor(Color::rgb(1, 0.5, 0, 0.1));
        context.fillPath(drawingPathInShape());
    }
    context.restoreGState();
}

Image QMSymbolRenderer::miniThumbnail() const
{
    // The longer side fills the icon: 80 × 40 gives k = 0.2, drawn as 16 × 8 and moved up by 4 to
    // centre it.
    const double k = 16 / std::max(m_width, m_height);
    // A symbol without extent has nothing to show.
    if (!std::isfinite(k) || !(k > 0))
        return thumbnailImage({});
    return thumbnailImage([this, k](DrawingContext &context) {
        context.translateCTM((16 - m_width * k) * 0.5, (16 - m_height * k) * 0.5);
        context.scaleCTM(k, k);
        if (const std::optional<AffineTransform> shapeFromGroup = groupFromShapeTransform().inverted())
            context.concatCTM(*shapeFromGroup);
        context.translateCTM(-m_x, -m_y);
        // Passes the symbol's own drawing rectangle, so all of it is asked for, and k as the
        // display scale.
        renderInRect(context, drawingRectInCanvasSpace(), k);
    });
}
