#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/KVClass.h"
#include "platform/KVObserver.h"
#include "platform/Object.h"
#include "platform/Value.h"

// Declares the key table accessors of a KVObject subclass (in its public section):
//     const KVClass &QMShadow::staticKVClass()
//     {
//         static const KVClass cls("QMShadow", &QMLibraryItem::staticKVClass(), {
//             kvProperty("blurRadius", &QMShadow::blurRadius, &QMShadow::setBlurRadius),
//             kvReadOnly("offset", &QMShadow::offset, {"xOffset", "yOffset"}),
//         });
//         return cls;
//     }
//     const KVClass &QMShadow::kvClass() const { return staticKVClass(); }
#define QM_KV_OBJECT                                                                               \
    static const ::qm::KVClass &staticKVClass();                                                   \
    const ::qm::KVClass &kvClass() const override;

namespace qm {

// Key-value coding and observing for model objects.
//
// valueForKey / setValueForKey go through the class's key table; keys it lacks, and writes
// to read-only keys, go to the undefined-key hooks, which subclasses override for virtual
// keys. Setters announce their own changes: willChangeValueForKey(key) before the store and
// didChangeValueForKey(key) after (setValueForKey does not add a pair of its own). Observers
// of a key also hear about changes of the keys that affect it (declared in the key table or
// answered by keyPathsForValuesAffectingValueForKey, transitively). Observers may add and
// remove observations while a notice is delivered. Main thread only.
class KVObject : public Object {
public:
    KVObject();
    KVObject(const KVObject &other); // observations are not copied
    KVObject &operator=(const KVObject &other);
    ~KVObject() override;

    static const KVClass &staticKVClass();
    virtual const KVClass &kvClass() const;

    Value valueForKey(const QString &key) const;
    void setValueForKey(const Value &value, const QString &key);
    // Dotted paths through object-valued keys; null when a step is not a KVObject.
    Value valueForKeyPath(const QString &keyPath) const;
    void setValueForKeyPath(const Value &value, const QString &keyPath);

    // Default: logs "ASSERT FAILED: …" and answers null / changes nothing.
    virtual Value valueForUndefinedKey(const QString &key) const;
    virtual void setValueForUndefinedKey(const Value &value, const QString &key);
    // A null value for a scalar key. Default: logs "ASSERT FAILED: …" and changes nothing.
    virtual void setNilValueForKey(const QString &key);
    // The keys whose changes change key. Default: what the key table declares.
    virtual QStringList keyPathsForValuesAffectingValueForKey(const QString &key) const;

    // options: KVObservingOptions. The context is handed back with every notice.
    void addObserver(KVObserver *observer, const QString &key, unsigned options = 0, void *context = nullptr);
    // Removes the most recent matching observation; logs when there is none.
    void removeObserver(KVObserver *observer, const QString &key, void *context);
    void removeObserver(KVObserver *observer, const QString &key);
    bool hasObservers() const;

    virtual void willChangeValueForKey(const QString &key);
    virtual void didChangeValueForKey(const QString &key);

    // Brackets a store: will-change for each key in order now, did-change in reverse order
    // when the scope ends.
    class ChangeScope {
    public:
        ChangeScope(KVObject *object, QStringList keys);
        // One key, without a list: a setter's store on every property of every new graphic.
        ChangeScope(KVObject *object, const QString &key);
        ~ChangeScope();
        ChangeScope(const ChangeScope &) = delete;
        ChangeScope &operator=(const ChangeScope &) = delete;

    private:
        KVObject *m_object;
        QStringList m_keys;
        QString m_key;
        bool m_single = false;
    };

private:
    friend class KVObserver;
    struct Registration;
    struct Slot;
    struct ObservationInfo;

    void removeRegistration(KVObserver *observer, const QString &key, bool anyContext, void *context);
    void forgetObserver(KVObserver *observer);
    void deliver(const std::shared_ptr<Registration> &registration, const KVChange &change);

    std::unique_ptr<ObservationInfo> m_observation; // made on first observation
};

} // namespace qm
