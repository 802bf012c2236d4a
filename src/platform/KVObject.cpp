/*
 * Reads and writes an object's properties by name through its class's key table and tells
 * observers when they change. An object lists its registrations and the observer counts them per
 * object, so adding or removing one has to update both. A change is bracketed by
 * willChangeValueForKey(), which saves old values and sends the prior notices, and
 * didChangeValueForKey(), which takes those values back and sends the rest; ChangeScope makes both
 * calls.
 */
#include "platform/KVObject.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHash>

#include "platform/Logger.h"

namespace qm {

namespace {
// Affecting keys are followed transitively; a hook that keeps inventing keys stops here.
constexpr qsizetype kMaxAffectingKeys = 1000;

// One registration fewer on the object, in an observer's count of them.
void forgetRegistration(std::unordered_map<KVObject *, std::size_t> &observed, KVObject *object)
{
    const auto found = observed.find(object);
    if (found != observed.end() && --found->second == 0)
        observed.erase(found);
}

// The keys that affect an observed key, sorted. Most keys depend on none or a few, and a view
// binds thousands of registrations at once: a small array, unallocated while empty, costs a
// fraction of a hash set.
class AffectingKeys {
public:
    bool contains(const QString &key) const { return std::binary_search(m_keys.begin(), m_keys.end(), key); }
    // Answers whether the key was new.
    bool insert(const QString &key)
    {
        // Inserting at the lower bound keeps the array sorted and free of duplicates, which
        // contains() relies on for its binary search.
        const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
        if (at != m_keys.end() && *at == key)
            return false;
        m_keys.insert(at, key);
        return true;
    }
    qsizetype size() const { return qsizetype(m_keys.size()); }

private:
    std::vector<QString> m_keys;
};
} // namespace

// Held by shared pointer, because a notification under way may still hold a registration that a
// callback has removed from the object; alive then tells deliver() to skip it.
struct KVObject::Registration {
    KVObserver *observer;
    QString key;
    unsigned options;
    void *context;
    AffectingKeys affecting; // without the key itself
    bool alive = true;

    bool isTriggeredBy(const QString &changed) const { return changed == key || affecting.contains(changed); }
};

// What finding a registration compares, held beside it: a view lets go of thousands of
// registrations at once, and the search reads one array instead of every registration.
struct KVObject::Slot {
    KVObserver *observer;
    void *context;
    // Different keys can have equal hashes, so a match here still needs the key itself compared.
    std::size_t keyHash;
    std::shared_ptr<Registration> registration;
};

struct KVObject::ObservationInfo {
    std::vector<Slot> registrations; // in the order they were added
    // Open will-change notices, innermost last: the changed key and the old values of the
    // observed keys it affects.
    std::vector<std::pair<QString, QHash<QString, Value>>> pending;
};

KVObject::KVObject() = default;

// A copy starts without observers, and assignment leaves those of the target in place:
// registrations belong to the object, not to its value.
KVObject::KVObject(const KVObject &other) : Object(other) {}

KVObject &KVObject::operator=(const KVObject &other)
{
    Object::operator=(other);
    return *this;
}

// Each registered observer must still exist at this point, as its count is reduced through the
// slot's pointer.
KVObject::~KVObject()
{
    if (!m_observation)
        return;
    for (auto &slot : m_observation->registrations) {
        slot.registration->alive = false;
        forgetRegistration(slot.observer->m_observedObjects, this);
    }
}

const KVClass &KVObject::staticKVClass()
{
    static const KVClass cls(QStringLiteral("KVObject"), nullptr, {});
    return cls;
}

const KVClass &KVObject::kvClass() const
{
    return staticKVClass();
}

Value KVObject::valueForKey(const QString &key) const
{
    const KVKey *k = kvClass().key(key);
    if (!k || !k->getter)
        return valueForUndefinedKey(key);
    return k->getter(*this);
}

// Read-only keys end up with the undefined ones. No change notice is sent from here; that is left
// to the setter.
void KVObject::setValueForKey(const Value &value, const QString &key)
{
    const KVKey *k = kvClass().key(key);
    if (!k || !k->setter) {
        setValueForUndefinedKey(value, key);
        return;
    }
    k->setter(*this, value);
}

// Takes the path one step at a time from the left: "a.b.c" reads a and asks the result for "b.c".
// A step that gives no KVObject ends the walk with a null value.
Value KVObject::valueForKeyPath(const QString &keyPath) const
{
    const qsizetype dot = keyPath.indexOf(u'.');
    if (dot < 0)
        return valueForKey(keyPath);
    const Value first = valueForKey(keyPath.left(dot));
    auto next = first.toObject<KVObject>();
    return next ? next->valueForKeyPath(keyPath.mid(dot + 1)) : Value();
}

void KVObject::setValueForKeyPath(const Value &value, const QString &keyPath)
{
    const qsizetype dot = keyPath.indexOf(u'.');
    if (dot < 0) {
        setValueForKey(value, keyPath);
        return;
    }
    auto next = valueForKey(keyPath.left(dot)).toObject<KVObject>();
    // When the step gives no KVObject, the value is dropped and nothing is set.
    if (next)
        next->setValueForKeyPath(value, keyPath.mid(dot + 1));
}

Value KVObject::valueForUndefinedKey(const QString &key) const
{
    Logger::assertFailed(QStringLiteral("[%1 valueForUndefinedKey]: this class is not key value coding-compliant for the key %2.")
                             .arg(kvClass().name(), key));
    return {};
}

void KVObject::setValueForUndefinedKey(const Value &, const QString &key)
{
    Logger::assertFailed(QStringLiteral("[%1 setValueForUndefinedKey]: this class is not key value coding-compliant for the key %2.")
                             .arg(kvClass().name(), key));
}

// Setters made by kvProperty() come here for a null value meant for a type that cannot be null;
// the property keeps its value.
void KVObject::setNilValueForKey(const QString &key)
{
    Logger::assertFailed(QStringLiteral("[%1 setNilValueForKey]: could not set nil as the value for the key %2.")
                             .arg(kvClass().name(), key));
}

QStringList KVObject::keyPathsForValuesAffectingValueForKey(const QString &key) const
{
    const KVKey *k = kvClass().key(key);
    return k ? k->affectedBy : QStringList();
}

// The same observer and key may be added more than once, and each registration is then notified
// and removed separately.
void KVObject::addObserver(KVObserver *observer, const QString &key, unsigned options, void *context)
{
    if (!QM_ASSERT_PARAM(observer))
        return;
    auto registration = std::make_shared<Registration>(Registration{observer, key, options, context, {}});
    // If total is affected by sum, and sum by items, observing total gathers both, so a change to
    // items triggers it. Keys already gathered are not queued again, which ends cycles. The set is
    // fixed here, so dependencies that change later do not reach this registration.
    QStringList queue{key};
    while (!queue.isEmpty() && registration->affecting.size() < kMaxAffectingKeys) {
        const QString current = queue.takeLast();
        for (const QString &affecting : keyPathsForValuesAffectingValueForKey(current)) {
            if (affecting != key && registration->affecting.insert(affecting))
                queue.push_back(affecting);
        }
    }
    if (!m_observation)
        m_observation = std::make_unique<ObservationInfo>();
    m_observation->registrations.push_back(Slot{observer, context, qHash(key), registration});
    ++observer->m_observedObjects[this];

    // Sent to the new observer alone, before this call returns. The registration is already in
    // place, so the observer can remove itself from within the callback.
    if (options & KVObservingOptionInitial) {
        KVChange change;
        if (options & KVObservingOptionNew)
            change.newValue = valueForKey(key);
        deliver(registration, change);
    }
}

void KVObject::removeObserver(KVObserver *observer, const QString &key, void *context)
{
    removeRegistration(observer, key, false, context);
}

void KVObject::removeObserver(KVObserver *observer, const QString &key)
{
    removeRegistration(observer, key, true, nullptr);
}

void KVObject::removeRegistration(KVObserver *observer, const QString &key, bool anyContext, void *context)
{
    if (m_observation) {
        auto &registrations = m_observation->registrations;
        const std::size_t keyHash = qHash(key);
        // The latest matching registration goes.
        for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
            if (it->observer != observer || it->keyHash != keyHash || (!anyContext && it->context != context))
                continue;
            Registration &r = *it->registration;
            if (r.key == key) {
                r.alive = false;
                registrations.erase(std::next(it).base());
                forgetRegistration(observer->m_observedObjects, this);
                return;
            }
        }
    }
    Logger::assertFailed(QStringLiteral("Cannot remove an observer for the key path \"%1\" from %2 because it is not registered as an observer.")
                             .arg(key, kvClass().name()));
}

// Marks the observer's registrations dead, then erases them in one pass. Its m_observedObjects is
// not touched, unlike in removeRegistration().
void KVObject::forgetObserver(KVObserver *observer)
{
    if (!m_observation)
        return;
    auto &registrations = m_observation->registrations;
    for (auto &slot : registrations)
        if (slot.observer == observer)
            slot.registration->alive = false;
    registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                       [](const Slot &slot) { return !slot.registration->alive; }),
                        registrations.end());
}

bool KVObject::hasObservers() const
{
    return m_observation && !m_observation->registrations.empty();
}

void KVObject::deliver(const std::shared_ptr<Registration> &registration, const KVChange &change)
{
    if (registration->alive)
        registration->observer->observeValueForKeyPath(registration->key, this, change, registration->context);
}

// Has to run before the value changes, since the old values are read here, once per observed key
// and ahead of the callbacks.
void KVObject::willChangeValueForKey(const QString &key)
{
    if (!hasObservers())
        return;
    // Gathered first: a callback that adds or removes an observer changes the list and could
    // invalidate an iterator over it.
    std::vector<std::shared_ptr<Registration>> hits;
    for (const Slot &slot : m_observation->registrations)
        if (slot.registration->isTriggeredBy(key))
            hits.push_back(slot.registration);
    if (hits.empty())
        return;
    // Observers may drop the last reference to this object.
    const std::shared_ptr<Object> keepAlive = weak_from_this().lock();

    QHash<QString, Value> oldValues;
    for (const auto &r : hits)
        if ((r->options & KVObservingOptionOld) && !oldValues.contains(r->key))
            oldValues.insert(r->key, valueForKey(r->key));
    // Pushed before the callbacks, so that changes they make nest above it. When items changes and
    // total is observed, the entry pairs items with total's old value.
    m_observation->pending.emplace_back(key, oldValues);

    for (const auto &r : hits) {
        if (!(r->options & KVObservingOptionPrior))
            continue;
        KVChange change;
        change.isPrior = true;
        if (r->options & KVObservingOptionOld)
            change.oldValue = oldValues.value(r->key);
        deliver(r, change);
    }
}

void KVObject::didChangeValueForKey(const QString &key)
{
    // hasObservers() would not do here: a notice opened while there were observers has to be taken
    // off pending even if they have all gone since.
    if (!m_observation)
        return;
    QHash<QString, Value> oldValues;
    auto &pending = m_observation->pending;
    // Closes the innermost open notice for the key: with items, name, items pending, items takes
    // the last. Without a match, as when the first observer was added after the will-change call,
    // observers get a default Value as the old one.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (it->first == key) {
            oldValues = std::move(it->second);
            pending.erase(std::next(it).base());
            break;
        }
    }
    std::vector<std::shared_ptr<Registration>> hits;
    for (const Slot &slot : m_observation->registrations)
        if (slot.registration->isTriggeredBy(key))
            hits.push_back(slot.registration);
    if (hits.empty())
        return;
    // Holds the object through the callbacks, provided a shared pointer owns it; otherwise lock()
    // gives null.
    const std::shared_ptr<Object> keepAlive = weak_from_this().lock();

    QHash<QString, Value> newValues;
    for (const auto &r : hits) {
        if (!r->alive)
            continue;
        KVChange change;
        if (r->options & KVObservingOptionOld)
            change.oldValue = oldValues.value(r->key);
        if (r->options & KVObservingOptionNew) {
            // Read when first needed and kept for the round, so observers of one key get the same
            // new value even if a callback changes it in between.
            auto found = newValues.find(r->key);
            if (found == newValues.end())
                found = newValues.insert(r->key, valueForKey(r->key));
            change.newValue = found.value();
        }
        deliver(r, change);
    }
}

KVObject::ChangeScope::ChangeScope(KVObject *object, QStringList keys) : m_object(object), m_keys(std::move(keys))
{
    if (m_object)
        for (const QString &key : std::as_const(m_keys))
            m_object->willChangeValueForKey(key);
}

KVObject::ChangeScope::ChangeScope(KVObject *object, const QString &key) : m_object(object), m_key(key), m_single(true)
{
    if (m_object)
        m_object->willChangeValueForKey(m_key);
}

KVObject::ChangeScope::~ChangeScope()
{
    if (!m_object)
        return;
    if (m_single) {
        m_object->didChangeValueForKey(m_key);
        return;
    }
    // Closed in reverse, so that the notices nest like brackets: opened for a then b, they close
    // for b then a.
    for (auto it = m_keys.crbegin(); it != m_keys.crend(); ++it)
        m_object->didChangeValueForKey(*it);
}

} // namespace qm
