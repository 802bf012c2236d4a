/*
 * Makes a document's import delegate on first request, through a factory that all documents share,
 * and can undo the last step without leaving it to be redone.
 */
#include "document/QMDocument.h"

#include "document/QMUndoManager.h"

namespace {

QMDocument::ImportDelegateFactory &importDelegateFactory()
{
    static QMDocument::ImportDelegateFactory factory;
    return factory;
}

} // namespace

QMDocument::ImportDelegate::~ImportDelegate() = default;

void QMDocument::setImportDelegateFactory(ImportDelegateFactory factory)
{
    importDelegateFactory() = std::move(factory);
}

const std::shared_ptr<QMDocument::ImportDelegate> &QMDocument::sharedImportProgressController()
{
    // With no factory registered the pointer stays null, and the next call tries again.
    if (!m_importDelegate && importDelegateFactory())
        m_importDelegate = importDelegateFactory()(*this);
    return m_importDelegate;
}

void QMDocument::performUndoAndPurgeRedo()
{
    if (!m_undoManager->canUndo())
        return;
    m_undoManager->undo();
    m_undoManager->removeAllRedoActions();
}
