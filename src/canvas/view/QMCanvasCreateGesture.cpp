#include "canvas/view/QMCanvasCreateGesture.h"

#include <algorithm>
#include <cmath>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangularGraphic.h"
#include "graphics/QMSymbol.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMMagnetController.h"
#include "platform/TextLayout.h"

QMCanvasCreateGesture::QMCanvasCreateGesture(QMCanvasView &view, std::shared_ptr<QMRectangularGraphic> graphic,
                                             std::shared_ptr<QMCanvasViewTransformer> transformer,
                                             QMGraphicContext context, qm::Point start, qm::Point press)
    : QMCanvasGesture(view), m_graphic(std::move(graphic)), m_transformer(std::move(transformer)),
      m_context(std::move(context)), m_start(start), m_press(press), m_tool(view.tool())
{
}

QMCanvas &QMCanvasCreateGesture::canvas() const
{
    return *m_transformer->canvas();
}

qm::Size QMCanvasCreateGesture::defaultSizeForTool(int tool, bool osxTarget, bool iosTarget)
{
    if (tool == 4 && osxTarget)
        return {96, 22};
    if (tool == 4 && iosTarget)
        return {108, 21};
    return {50, 50};
}

void QMCanvasCreateGesture::didStep()
{
    QMDocument *document = view().document();
    const qm::Point q = m_transformer->modelPointForViewPoint(mousePosition());
    // The graphic does not snap to its own magnets.
    const auto magnet = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(q, m_graphic.get());
    const auto aligned =
        QMMagnetController::alignedDynamicMagnet(magnet, canvas().staticMagnetIndex(), document && document->usePixelGrid(),
                                                 document && document->useGuides(), *m_transformer);
    const qm::Point end = m_transformer->viewPointForModelPoint(aligned->origin());
    canvas().beginChanges();
    canvas().setInvalidGraphics({});
    m_graphic->createFromPoint(m_start, end, isShiftPressed(), *m_transformer, m_context);
    canvas().endChanges();
    view().refresh();
}

void QMCanvasCreateGesture::didCancel()
{
    view().setIsCreatingGraphics(false);
    view().setIsModifyingGraphics(false);
    canvas().clearStaticMagnets();
    canvas().setInvalidGraphics({});
}

void QMCanvasCreateGesture::didFinish()
{
    const qm::Point now = mousePosition();
    const bool click = std::fabs(now.x - m_press.x) < 0.001 && std::fabs(now.y - m_press.y) < 0.001;
    QMRectangularGraphic &g = *m_graphic;
    if (auto *symbol = g.asSymbol(); symbol && click) {
        // A click places the master at its own size, hanging right and down from the click.
        auto *provider = dynamic_cast<QMCanvas *>(symbol->symbolProvider());
        const qm::Size size = provider ? provider->symbolSize() : qm::Size();
        g.setWidth(size.width);
        g.setHeight(size.height);
        g.setY(-g.height());
    } else if (click && !dynamic_cast<QMBezier *>(&g)) {
        qm::Size size = defaultSizeForTool(m_tool, view().isOSXTarget(), view().isiOSTarget());
        // The placeholder shows whole on one line, also where the substitute of the target's
        // font is wider or taller than the font the default size was made for.
        if (const auto *text = dynamic_cast<const QMPathGraphic *>(&g); m_tool == 4 && text) {
            const qm::TextLayout line(text->attributedString());
            size.width = std::max(size.width, std::ceil(line.usedRect().width() + 2 * text->textInsetHorizontal()));
            size.height = std::max(size.height, std::ceil(line.usedRect().height() + 2 * text->textInsetVertical()));
        }
        g.setWidth(size.width);
        g.setHeight(size.height);
        // A text starts at the click, its box hanging right and down from it; other shapes
        // move by half of the usual 50 × 50 whatever the size.
        if (m_tool == 4) {
            g.setY(-g.height());
        } else if (canvas().isFlipped()) {
            g.setY(-g.height());
            g.moveByOffset({-25, 25});
        } else {
            g.moveByOffset({-25, -25});
        }
    }
    view().setIsCreatingGraphics(false);
    view().setIsModifyingGraphics(false);
    canvas().clearStaticMagnets();
    canvas().setInvalidGraphics({});
    if (QMDocument *document = view().document())
        document->undoManager()->setActionName(QStringLiteral("Create %1").arg(g.name()));
    // A new text is typed into at once, its placeholder selected to be typed over.
    if (m_tool == 4) {
        view().beginTextEditingOfGraphic(&g, 3);
        if (view().tool() == 6)
            return;
    }
    // A new bezier keeps the edit tool on.
    if (view().tool() != 6)
        view().setTool(0);
}
