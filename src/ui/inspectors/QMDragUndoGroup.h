#pragma once

namespace qm {
class UndoManager;
}

// One undo group around a whole mouse drag, which spans many passes of the event loop: opened
// at the press, closed at the release or whenever the drag ends otherwise (ungrab, focus loss,
// Escape). Closing twice is harmless.
class QMDragUndoGroup {
public:
    QMDragUndoGroup() = default;
    ~QMDragUndoGroup() { end(); }
    QMDragUndoGroup(const QMDragUndoGroup &) = delete;
    QMDragUndoGroup &operator=(const QMDragUndoGroup &) = delete;

    void begin(qm::UndoManager *undoManager);
    void end();
    bool isOpen() const { return m_undoManager != nullptr; }

private:
    qm::UndoManager *m_undoManager = nullptr;
};
