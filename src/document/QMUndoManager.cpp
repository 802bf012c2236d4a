/*
 * Keeps the pairs of object key and identifier already coalesced in the current undo group, and
 * clears them when a group begins or ends, so a pair recorded in one group does not count in the
 * next.
 */
#include "document/QMUndoManager.h"

QMUndoManager::QMUndoManager(qm::NotificationCenter *center) : qm::UndoManager(center) {}

void QMUndoManager::beginUndoGrouping()
{
    m_coalesced.clear();
    qm::UndoManager::beginUndoGrouping();
}

void QMUndoManager::endUndoGrouping()
{
    qm::UndoManager::endUndoGrouping();
    m_coalesced.clear();
}

bool QMUndoManager::isCoalescingKey(const QString &objectKey, const QString &identifier) const
{
    auto found = m_coalesced.find(objectKey);
    return found != m_coalesced.end() && found->contains(identifier);
}

void QMUndoManager::coalesceKey(const QString &objectKey, const QString &identifier)
{
    m_coalesced[objectKey].insert(identifier);
}
