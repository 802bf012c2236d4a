/*
 * Takes the observed objects out of the map, then has each forget the dying observer.
 */
#include "platform/KVObserver.h"

#include "platform/KVObject.h"

namespace qm {

KVObserver::~KVObserver()
{
    std::unordered_map<KVObject *, std::size_t> objects;
    objects.swap(m_observedObjects);
    for (const auto &[object, registrations] : objects)
        object->forgetObserver(this);
}

} // namespace qm
