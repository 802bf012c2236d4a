/*
 * Measures how far the undo manager's state lies from the saved one by listening to three of its
 * notifications. A closed group that pushed steps and a redo each move the count up by one, an
 * undo moves it down. The count changes through setChangeCount, which calls the handler when it
 * leaves zero or returns to it.
 */
#include "ui/shell/QMDocumentEditedState.h"

#include "platform/UndoManager.h"

QMDocumentEditedState::QMDocumentEditedState(qm::UndoManager &undoManager)
    : m_undoManager(undoManager), m_pushedGroups(undoManager.pushedGroupCount())
{
    qm::NotificationCenter &center = undoManager.notificationCenter();
    const auto observe = [&](const char *name, qm::NotificationCenter::Callback callback) {
        m_observers.emplace_back(center, QString::fromLatin1(name), &undoManager, std::move(callback));
    };
    observe(qm::kUndoManagerDidCloseUndoGroupNotification, [this](const qm::Notification &) { groupDidClose(); });
    observe(qm::kUndoManagerDidUndoChangeNotification, [this](const qm::Notification &) { didUndoOrRedo(-1); });
    observe(qm::kUndoManagerDidRedoChangeNotification, [this](const qm::Notification &) { didUndoOrRedo(1); });
}

void QMDocumentEditedState::groupDidClose()
{
    // Groups closed inside an undo or redo are that undo's; empty groups change nothing.
    if (m_undoManager.groupingLevel() != 0 || m_undoManager.isUndoing() || m_undoManager.isRedoing())
        return;
    const std::uint64_t pushed = m_undoManager.pushedGroupCount();
    const bool changed = pushed != m_pushedGroups;
    m_pushedGroups = pushed;
    if (changed)
        setChangeCount(m_changeCount + 1);
}

void QMDocumentEditedState::didUndoOrRedo(int change)
{
    // Adopts the manager's present count, so that groups pushed during the undo or redo are not
    // taken for a new change at the next close.
    m_pushedGroups = m_undoManager.pushedGroupCount();
    // Undoing one step past a save gives -1, which counts as edited too.
    setChangeCount(m_changeCount + change);
}

void QMDocumentEditedState::setChangeCount(int count)
{
    const bool wasEdited = isDocumentEdited();
    m_changeCount = count;
    if (wasEdited != isDocumentEdited() && m_editedHandler)
        m_editedHandler();
}
