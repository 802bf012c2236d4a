// Graphics dragged from one canvas of a desk onto another.
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMRectangularGraphic.h"

void QMDesk::moveGraphics(const std::vector<std::shared_ptr<QMGraphic>> &graphics, QMCanvas *fromCanvas,
                          QMCanvas *toCanvas)
{
    if (!fromCanvas || !toCanvas || fromCanvas == toCanvas || fromCanvas->desk() != this || toCanvas->desk() != this)
        return;
    // Only graphics that lie in the source canvas's tree, each once.
    QMCanvas::GraphicSet moved;
    for (const auto &graphic : graphics)
        if (graphic && graphic->canvas() == fromCanvas && graphic->group()
            && fromCanvas->rootGroup()->isTransitiveParentGroupOf(graphic.get()))
            moved.insert(graphic);
    if (moved.empty())
        return;

    QMDocument *document = m_document;
    if (document)
        document->beginMultipleNamesAdditionToNamespace(toCanvas);
    toCanvas->beginChanges();
    fromCanvas->beginChanges();
    toCanvas->lockAutoresizing();
    const qm::Point offset(fromCanvas->position().x - toCanvas->position().x,
                           fromCanvas->position().y - toCanvas->position().y);
    QMGroup *targetRoot = toCanvas->rootGroup();
    for (const auto &graphic : moved) {
        auto *rectangular = dynamic_cast<QMRectangularGraphic *>(graphic.get());
        if (rectangular)
            rectangular->changeTransformationUsingCanvasFromOldGroupTransform(rectangular->canvasFromGroupTransform(),
                                                                              targetRoot);
        fromCanvas->deleteGraphics(QMCanvas::GraphicSet{graphic});
        // Outside the source's active group the deletion leaves it; it must leave its group
        // all the same before it can join the target.
        if (auto *group = dynamic_cast<QMGroup *>(graphic->group()))
            group->removeGraphics({graphic.get()});
        graphic->importToCanvas(toCanvas, document ? document->library() : nullptr, targetRoot, {});
        graphic->moveByOffset(offset);
    }
    toCanvas->setSelection(moved);
    toCanvas->unlockAutoresizing();
    fromCanvas->endChanges();
    toCanvas->endChanges();
    if (document)
        document->endMultipleNamesAddition();
}
