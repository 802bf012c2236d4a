/*
 * Keeps the registered factory in a function-local static; setShared() replaces it, while shared()
 * lends a pointer without ownership.
 */
#include "expressions/PLItemFactory.h"

namespace {
std::shared_ptr<PLItemFactory> &registered()
{
    static std::shared_ptr<PLItemFactory> factory;
    return factory;
}
} // namespace

PLItemFactory *PLItemFactory::shared()
{
    return registered().get();
}

void PLItemFactory::setShared(std::shared_ptr<PLItemFactory> factory)
{
    registered() = std::move(factory);
}
