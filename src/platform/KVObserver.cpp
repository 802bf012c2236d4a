#include "platform/KVObserver.h"

#include <algorithm>

#include "platform/KVObject.h"

namespace qm {

KVObserver::~KVObserver()
{
    std::vector<KVObject *> objects;
    objects.swap(m_observedObjects);
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (KVObject *object : objects)
        object->forgetObserver(this);
}

} // namespace qm
