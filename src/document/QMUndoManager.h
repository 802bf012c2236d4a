#pragma once

#include "platform/UndoManager.h"

// The document's undo manager. The per-group coalescing record (isCoalescingObject /
// coalesceObject, keyed by the object's key and a property identifier) lives in the platform
// base so that the library can use it; the document's undo hooks bracket every undo and redo
// in a group and a change batch of their own (QMDocument::willUndoChange and friends).
class QMUndoManager : public qm::UndoManager {
public:
    explicit QMUndoManager(qm::NotificationCenter *center = nullptr) : qm::UndoManager(center) {}
};
