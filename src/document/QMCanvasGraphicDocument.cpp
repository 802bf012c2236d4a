/*
 * Forwards what graphics ask to the document that owns their canvas. The document is looked up
 * anew on every call and not kept, so a canvas that gains or loses its document is answered
 * correctly from the next call on. Without a document the getters give null, 0, false or an empty
 * collection, and the setters and refresh calls do nothing. The canvas is held by a plain pointer
 * and has to outlive this object.
 */
#include "document/QMCanvasGraphicDocument.h"

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"

qm::UndoManager *QMCanvasGraphicDocument::undoManager() const
{
    QMDocument *document = m_canvas->owningDocument();
    return document ? document->undoManager() : nullptr;
}

QMLibrary *QMCanvasGraphicDocument::library() const
{
    QMDocument *document = m_canvas->owningDocument();
    return document ? document->library() : nullptr;
}

QString QMCanvasGraphicDocument::firstAvailableNameForProposedName(const QString &proposedName,
                                                                   const QString &defaultName,
                                                                   QMGraphicCanvas *inNamespace)
{
    // With no document there are no other names to compare with, so the proposed name comes back
    // unchecked.
    QMDocument *document = m_canvas->owningDocument();
    if (!document)
        return proposedName.isEmpty() ? defaultName : proposedName;
    return document->firstAvailableNameForProposedName(proposedName, defaultName,
                                                       dynamic_cast<const QMCanvas *>(inNamespace));
}

int QMCanvasGraphicDocument::resolutionBehavior() const
{
    QMDocument *document = m_canvas->owningDocument();
    return document ? document->resolutionBehavior() : 0;
}

void QMCanvasGraphicDocument::setResolutionBehavior(int behavior)
{
    if (QMDocument *document = m_canvas->owningDocument())
        document->setResolutionBehavior(behavior);
}

QSet<QString> QMCanvasGraphicDocument::visibleInspectorBoxes() const
{
    QSet<QString> boxes;
    if (QMDocument *document = m_canvas->owningDocument())
        for (const QString &box : document->visibleInspectorBoxes())
            boxes.insert(box);
    return boxes;
}

void QMCanvasGraphicDocument::setVisibleInspectorBoxes(const QSet<QString> &boxes)
{
    QMDocument *document = m_canvas->owningDocument();
    if (!document)
        return;
    // Boxes that stay keep their order; new ones follow in name order.
    QMDocument::StringSet ordered;
    // Walks the document's present order, not the unordered argument: with C, A shown and A, B, C,
    // D asked for, the result is C, A, B, D.
    for (const QString &box : document->visibleInspectorBoxes())
        if (boxes.contains(box))
            ordered.insert(box);
    QStringList added;
    for (const QString &box : boxes)
        if (!ordered.contains(box))
            added.append(box);
    // A QSet iterates in no fixed order; without the sort the new boxes could land differently
    // from run to run.
    added.sort();
    for (const QString &box : added)
        ordered.insert(box);
    document->setVisibleInspectorBoxes(ordered);
}

bool QMCanvasGraphicDocument::drawOutlinesOnly() const
{
    QMDocument *document = m_canvas->owningDocument();
    return document && document->drawOutlinesOnly();
}

// The pointers are borrowed from the document's canvases, so use them at once and do not store
// them.
std::vector<QMSymbolProvider *> QMCanvasGraphicDocument::allSymbolProviders() const
{
    std::vector<QMSymbolProvider *> providers;
    if (QMDocument *document = m_canvas->owningDocument())
        for (const auto &canvas : document->allCanvases())
            if (canvas->isAvailableAsSymbol())
                providers.push_back(canvas.get());
    return providers;
}

QMSymbolProvider *QMCanvasGraphicDocument::symbolProviderWithID(const QMSymbolProviderID &providerID) const
{
    // Only available canvases are searched, so one withdrawn as a symbol is not found even when
    // its ID matches. Providers without an ID are passed over.
    for (QMSymbolProvider *provider : allSymbolProviders()) {
        const auto id = provider->symbolProviderID();
        if (id && id->isEqual(providerID))
            return provider;
    }
    return nullptr;
}

void QMCanvasGraphicDocument::beginInspectorRefresh()
{
    if (QMDocument *document = m_canvas->owningDocument())
        document->beginInspectorRefresh();
}

void QMCanvasGraphicDocument::endInspectorRefresh()
{
    if (QMDocument *document = m_canvas->owningDocument())
        document->endInspectorRefresh();
}
