/*
 * Lets drawing code that expects a view run without a window, and turns its output into PDF or EPS
 * data. Everything passes through one block: drawRect calls it, and documentData points it at a
 * document context instead of a screen. For a canvas the block looks up the current renderer each
 * time it draws, so content is as of drawing, whereas the view's size is fixed when it is made.
 */
#include "canvas/render/QMRenderingView.h"

#include "canvas/render/QMCanvasRenderer.h"
#include "document/QMCanvas.h"
#include "platform/DrawingContext.h"

using namespace qm;

QMRenderingView::QMRenderingView(Size size, DrawingBlock block)
    : m_frame(Point(), size)
    , m_block(std::move(block))
{
}

// The block is empty here, so the view draws nothing until setBlock supplies one.
QMRenderingView::QMRenderingView(const Rect &frame)
    : QMRenderingView(frame.size, DrawingBlock())
{
}

std::unique_ptr<QMRenderingView> QMRenderingView::viewWithCanvas(QMCanvas &canvas, double scale)
{
    const Size size(canvas.width() * scale, canvas.height() * scale);
    // The view may outlive the canvas: then it draws nothing.
    std::weak_ptr<Object> weakCanvas = canvas.weak_from_this();
    return std::make_unique<QMRenderingView>(size, [weakCanvas, scale](DrawingContext &context, const Rect &) {
        const auto canvas = std::dynamic_pointer_cast<QMCanvas>(weakCanvas.lock());
        if (!canvas)
            return;
        const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas->renderer());
        if (!renderer)
            return;
        // The mode is a set of bits: content is always drawn, the background joins it only when
        // the canvas exports it.
        const std::uint32_t mode = canvas->isBackgroundExported()
                                       ? QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent
                                       : QMCanvasRenderer::kContent;
        renderer->renderInRect(context, Rect(Point(), canvas->size()), mode, scale);
    });
}

void QMRenderingView::drawRect(DrawingContext &context, const Rect &dirtyRect) const
{
    if (m_block)
        m_block(context, dirtyRect);
}

QByteArray QMRenderingView::documentData(int target, const Rect &rect, const DocumentInfo &info) const
{
    // Declared outside the inner block because the context writes into it: the context is gone
    // before the data is returned.
    QByteArray data;
    {
        auto context = DrawingContext::makeDocument(DrawingContext::Target(target), &data, rect.size, info);
        if (!context)
            return {};
        // Moves the rectangle's corner to the page origin: for a rectangle at (100, 50) the view's
        // point (100, 50) lands on (0, 0).
        context->translateCTM(-rect.minX(), -rect.minY());
        drawRect(*context, rect);
        // A document that could not be completed gives empty data, not the bytes written so far.
        if (!context->finish())
            return {};
    }
    return data;
}

QByteArray QMRenderingView::dataWithPDFInsideRect(const Rect &rect, const DocumentInfo &info) const
{
    return documentData(int(DrawingContext::Target::PDF), rect, info);
}

QByteArray QMRenderingView::dataWithEPSInsideRect(const Rect &rect, const DocumentInfo &info) const
{
    return documentData(int(DrawingContext::Target::EPS), rect, info);
}

QByteArray QMRenderingView::PDFDataFromCanvas(QMCanvas &canvas, double scale, const DocumentInfo &info)
{
    // The page is the whole scaled canvas: 300 × 200 at scale 0.5 makes a page of 150 × 100.
    const auto view = viewWithCanvas(canvas, scale);
    return view->dataWithPDFInsideRect(view->bounds(), info);
}

QByteArray QMRenderingView::EPSDataFromCanvas(QMCanvas &canvas, double scale, const DocumentInfo &info)
{
    const auto view = viewWithCanvas(canvas, scale);
    return view->dataWithEPSInsideRect(view->bounds(), info);
}
