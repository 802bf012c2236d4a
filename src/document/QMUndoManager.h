#pragma once

#include <cstdint>
#include <QHash>
#include <QSet>
#include <QString>

#include "platform/UndoManager.h"

// The document's undo manager: the platform's undo stack plus a per-group coalescing record,
// so that a property dragged through many values registers one inverse per undo group.
//
// The record maps an object's key to the coalescing identifiers ("QMPosition",
// "QMStrokeWidth", ...) already registered for it in the current group. It is emptied
// whenever a group begins or ends, so the first change inside a group always registers.
class QMUndoManager : public qm::UndoManager {
public:
    explicit QMUndoManager(qm::NotificationCenter *center = nullptr);

    void beginUndoGrouping() override;
    void endUndoGrouping() override;

    // Objects answer key() with a serial number (graphics, canvases, items) or a string (desks).
    template <class T>
    bool isCoalescingObject(const T &object, const QString &identifier) const
    {
        return isCoalescingKey(keyString(object.key()), identifier);
    }
    template <class T>
    void coalesceObject(const T &object, const QString &identifier)
    {
        coalesceKey(keyString(object.key()), identifier);
    }

    bool isCoalescingKey(const QString &objectKey, const QString &identifier) const;
    void coalesceKey(const QString &objectKey, const QString &identifier);
    // Number of objects with a coalescing entry in the current group.
    size_t coalescedObjectCount() const { return m_coalesced.size(); }

    static QString keyString(const QString &key) { return key; }
    static QString keyString(std::uint64_t key) { return QString::number(key); }
    static QString keyString(std::int64_t key) { return QString::number(key); }
    static QString keyString(unsigned key) { return QString::number(key); }
    static QString keyString(int key) { return QString::number(key); }

private:
    QHash<QString, QSet<QString>> m_coalesced;
};
