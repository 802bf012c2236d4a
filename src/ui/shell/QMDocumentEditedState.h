#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/NotificationCenter.h"

namespace qm {
class UndoManager;
}

// Whether a document has changes since it was opened or last saved, counted from its undo
// manager: each closed undo group with steps is one change, an undo takes one back and a redo
// makes it again, so undoing back to the saved state leaves the document unedited.
class QMDocumentEditedState {
public:
    explicit QMDocumentEditedState(qm::UndoManager &undoManager);

    bool isDocumentEdited() const { return m_changeCount != 0; }
    int changeCount() const { return m_changeCount; }
    // After a save or a revert: the present state is the saved one.
    void clearChanges() { setChangeCount(0); }
    // Called whenever the document turns edited or unedited.
    void setEditedHandler(std::function<void()> handler) { m_editedHandler = std::move(handler); }

private:
    void setChangeCount(int count);
    void groupDidClose();
    void didUndoOrRedo(int change);

    qm::UndoManager &m_undoManager;
    int m_changeCount = 0;
    std::uint64_t m_pushedGroups = 0;
    std::vector<qm::NotificationCenter::ScopedObserver> m_observers;
    std::function<void()> m_editedHandler;
};
