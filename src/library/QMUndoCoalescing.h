#pragma once

#include <cstdint>

#include <QString>

#include "platform/UndoManager.h"

// Whether a coalesced setter registers its inverse: only for the first change of that
// property (identifier) of that object (key) within the current undo group. Answers true
// once per group and records the property; false without a manager or while registration
// is off.
inline bool QMShouldRegisterCoalescedUndo(qm::UndoManager *manager, std::uint64_t objectKey,
                                          const QString &identifier)
{
    if (!manager || !manager->isUndoRegistrationEnabled())
        return false;
    if (manager->isCoalescingObject(objectKey, identifier))
        return false;
    manager->coalesceObject(objectKey, identifier);
    return true;
}
