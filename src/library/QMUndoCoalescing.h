#pragma once

#include <cstdint>

#include <QString>

#include "platform/UndoManager.h"

// A coalesced setter registers its inverse only for the first change of that property
// (identifier) of that object (key) within the current undo group: registerInverse runs then,
// and the property is recorded after it, because the first registration outside a group opens
// the event's group, which starts an empty record. Nothing without a manager or while
// registration is off.
template <class Register>
inline void QMRegisterCoalescedUndo(qm::UndoManager *manager, std::uint64_t objectKey, const QString &identifier,
                                    Register &&registerInverse)
{
    if (!manager || !manager->isUndoRegistrationEnabled())
        return;
    if (manager->isCoalescingObject(objectKey, identifier))
        return;
    registerInverse();
    manager->coalesceObject(objectKey, identifier);
}
