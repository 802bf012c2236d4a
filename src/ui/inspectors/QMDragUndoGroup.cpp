/*
 * Pairs each beginUndoGrouping with one endUndoGrouping by holding the manager only while the
 * group is open.
 */
#include "ui/inspectors/QMDragUndoGroup.h"

#include "platform/UndoManager.h"

void QMDragUndoGroup::begin(qm::UndoManager *undoManager)
{
    end();
    m_undoManager = undoManager;
    if (m_undoManager)
        m_undoManager->beginUndoGrouping();
}

void QMDragUndoGroup::end()
{
    if (!m_undoManager)
        return;
    // The member is cleared before the call, so a nested end() finds nothing left to close.
    qm::UndoManager *undoManager = m_undoManager;
    m_undoManager = nullptr;
    undoManager->endUndoGrouping();
}
