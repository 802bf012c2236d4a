// Creating graphics with the creation tools: the graphic of the tool with its defaults,
// spanned by the drag that follows.
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasCreateGesture.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolProviderID.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMMagnetController.h"
#include "library/QMFont.h"
#include "library/QMNullItem.h"

using qm::Point;

namespace {
// Tools 5 and 6 both make a bezier. Tool 4 has no case and falls to the rectangle, which
// createByDragging relies on when it casts the graphic of tool 4 to QMRectangle.
std::shared_ptr<QMRectangularGraphic> newGraphicOfTool(int tool, QMCanvas *canvas)
{
    switch (tool) {
    case 2:
        return QMRoundedRectangle::roundedRectangleWithCanvas(canvas);
    case 3:
        return QMOval::ovalWithCanvas(canvas);
    case 5:
    case 6:
        return QMBezier::bezierWithCanvas(canvas);
    case 7:
        return QMPolygon::polygonWithCanvas(canvas);
    case 8:
        return QMStar::starWithCanvas(canvas);
    case 9:
        return QMFrame::frameWithCanvas(canvas);
    case 10:
        return QMSymbol::symbolWithCanvas(canvas);
    default:
        return QMRectangle::rectangleWithCanvas(canvas);
    }
}
} // namespace

bool QMCanvasView::isValidSymbolProviderForCanvas(const QMSymbolProvider *provider, const QMCanvas *canvas) const
{
    if (!provider || !canvas || !m_document)
        return false;
    // Providers are compared by address. Both sides are QMSymbolProvider pointers, as a canvas and
    // its provider base may have different addresses within one object.
    for (const auto &valid : m_document->validSymbolProvidersForCanvas(canvas))
        if (static_cast<const QMSymbolProvider *>(valid.get()) == provider)
            return true;
    return false;
}

void QMCanvasView::createByDragging(Point p)
{
    // Without a single selected canvas no gesture starts, and the press ends with nothing created.
    QMCanvas *canvas = singleSelectedCanvas();
    if (!canvas || !m_document)
        return;
    const int t = tool();
    QMCanvas *provider = nullptr;
    // The provider is settled before beginChanges, so the early return leaves no group of changes
    // open.
    if (t == 10) {
        // A provider the canvas may not show (itself, or one that shows it) creates nothing.
        if (m_symbolProviderID)
            provider = dynamic_cast<QMCanvas *>(m_document->symbolProviderWithID(*m_symbolProviderID));
        if (!isValidSymbolProviderForCanvas(provider, canvas))
            return;
    }
    const auto transformer = selectedCanvasTransformer();
    canvas->beginChanges();
    const std::shared_ptr<QMRectangularGraphic> g = newGraphicOfTool(t, canvas);
    // The text tool makes a rectangle with neither fill nor stroke, so that just its text shows.
    // Size 13 stands for macOS and for any target that is neither macOS nor iOS; an iOS target
    // gets 17.
    if (t == 4) {
        auto *text = static_cast<QMRectangle *>(g.get());
        text->setName(m_document->firstAvailableNameForProposedName(QStringLiteral("Text"), QStringLiteral("Text"),
                                                                      static_cast<const QMCanvas *>(canvas)));
        text->setText(QStringLiteral("Hello, World!"));
        text->setFontSize(13);
        text->setFill(QMNullItem::nullItem());
        text->setHorizontalAlignment(0);
        text->setVerticalAlignment(1);
        text->setStrokeColor(QMNullItem::nullItem());
        if (isOSXTarget()) {
            text->setFont(QMFont::osxSystemFont());
            text->setFontSize(13);
        } else if (isiOSTarget()) {
            text->setFont(QMFont::iosSystemFont());
            text->setFontSize(17);
        }
    }
    // The symbol is asked too whether it accepts the provider. If it does not, it is still
    // created, but without a provider or the provider's size.
    if (auto *symbol = g->asSymbol(); symbol && provider) {
        const auto valid = symbol->validSymbolProviders();
        if (std::find(valid.begin(), valid.end(), static_cast<QMSymbolProvider *>(provider)) != valid.end()) {
            symbol->setSymbolProviderID(m_symbolProviderID);
            symbol->setWidth(provider->symbolSize().width);
            symbol->setHeight(provider->symbolSize().height);
        }
    }
    // The template's style is taken after the tool's defaults, so whatever it carries over
    // replaces them.
    if (QMGraphic *style = canvas->templateGraphic())
        g->takeStyleFromGraphic(*style);
    // The graphic joins the active group before its transformations are collected, so the context
    // is built with the graphic in its final place in the hierarchy.
    canvas->activeGroup()->addGraphic(g);
    QMGraphicContext context;
    g->addTransformationsToContext(context);

    // Magnets work in model coordinates, so the press point goes from view to model, is aligned to
    // the grid and guides, and comes back as the view point the drag starts from.
    const Point m = transformer->modelPointForViewPoint(p);
    const QMDynamicMagnet::Ptr magnet = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(m, nullptr);
    const auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, canvas->staticMagnetIndex(),
                                                                  m_document->usePixelGrid(), m_document->useGuides(),
                                                                  *transformer);
    const Point start = transformer->viewPointForModelPoint(aligned->origin());
    // Both corners are the same point, so the graphic starts without extent and the gesture's
    // steps span it.
    g->createFromPoint(start, start, false, *transformer, context);
    canvas->setSelection({g});
    canvas->endChanges();

    canvas->updateStaticMagnetsWithGraphic(g.get());
    // A new bezier goes straight to editing its points. cancelGesture puts back the tool the press
    // began with.
    if (dynamic_cast<QMBezier *>(g.get()))
        setTool(6);
    setIsModifyingGraphics(true);
    setIsCreatingGraphics(true);
    // The gesture gets both the aligned start and the raw press point p, which differ whenever the
    // grid or a guide shifted the start.
    startGesture(std::make_unique<QMCanvasCreateGesture>(*this, g, transformer, std::move(context), start, p));
}
