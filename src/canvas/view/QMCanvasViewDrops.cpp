// Files and other importable data dropped on the canvas view from other applications.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "import/QMImportProgressController.h"
#include "import/QMImporter.h"
#include "platform/qt/MimeDataPasteboard.h"

using qm::Point;

// Drag moves and the drop both ask this before anything is imported. Without a document there is
// nowhere to import to, so the answer is false whatever the pasteboard holds.
bool QMCanvasView::canImportPasteboard(const qm::Pasteboard &pasteboard) const
{
    return m_document && QMImporter::isPasteboardSupported(pasteboard);
}

bool QMCanvasView::performDrop(const qm::Pasteboard &pasteboard)
{
    if (!m_document || !desk())
        return false;
    const Point p = mousePosition();
    // No canvas under the pointer is a normal case: the null then travels through the selection
    // and the import below.
    QMCanvas *canvas = canvasAtPoint(p, true);
    const auto shared = canvas ? std::static_pointer_cast<QMCanvas>(canvas->shared_from_this()) : nullptr;
    desk()->setSingleSelectedCanvas(shared);
    // Over a canvas the importer gets the point in that canvas's model space; with no canvas it
    // gets the view point unchanged.
    const Point position = canvas ? canvasViewTransformerForCanvas(canvas)->modelPointForViewPoint(p) : p;
    QMImporter::importPasteboard(pasteboard, *m_document, shared, position,
                                 QMImportProgressController::forDocument(*m_document));
    return true;
}

void QMCanvasView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is judged exactly as moving is, so the drag source has its answer from the first
    // event.
    dragMoveEvent(event);
}

void QMCanvasView::dragMoveEvent(QDragMoveEvent *event)
{
    m_pointerInWidget = event->position();
    if (canImportPasteboard(qm::MimeDataPasteboard(event->mimeData()))) {
        // Forcing the copy action tells the source to keep its data, even if it proposed a move.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QMCanvasView::dropEvent(QDropEvent *event)
{
    m_pointerInWidget = event->position();
    const qm::MimeDataPasteboard pasteboard(event->mimeData());
    // The order matters: performDrop changes the selection, so it runs only once the pasteboard
    // has proved importable.
    if (!canImportPasteboard(pasteboard) || !performDrop(pasteboard)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
