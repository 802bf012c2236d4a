#pragma once

#include <cstddef>
#include <unordered_map>

#include <QString>

#include "platform/Value.h"

namespace qm {

class KVObject;

enum KVObservingOptions : unsigned {
    KVObservingOptionNew = 1,     // the change carries the value after it
    KVObservingOptionOld = 2,     // the change carries the value before it
    KVObservingOptionInitial = 4, // one notice right when observing starts
    KVObservingOptionPrior = 8,   // a notice before the change as well (isPrior set)
};

struct KVChange {
    Value oldValue; // with KVObservingOptionOld
    Value newValue; // with KVObservingOptionNew
    bool isPrior = false;
};

// Receives change notices of the keys it observes. Observing ends when either side goes
// away: a destroyed observer is never called again.
class KVObserver {
public:
    KVObserver() = default;
    KVObserver(const KVObserver &) = delete;
    KVObserver &operator=(const KVObserver &) = delete;
    virtual ~KVObserver();

    virtual void observeValueForKeyPath(const QString &keyPath, KVObject *object, const KVChange &change,
                                        void *context) = 0;

private:
    friend class KVObject;
    // How many registrations each observed object holds: a selection of thousands, each
    // observed for dozens of keys, stops being observed key by key.
    std::unordered_map<KVObject *, std::size_t> m_observedObjects;
};

} // namespace qm
