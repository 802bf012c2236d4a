/*
 * Holds two position sources in separate slots, so a replacement can come and go without
 * disturbing the live one.
 */
#include "graphics/handles/QMPointerLocation.h"

#include <utility>

namespace {

QMPointerLocation::Provider &replacedPointerProvider()
{
    // Created on first use, so a provider can be installed even during static initialisation.
    static QMPointerLocation::Provider provider;
    return provider;
}

QMPointerLocation::Provider &livePointerProvider()
{
    static QMPointerLocation::Provider provider;
    return provider;
}

} // namespace

qm::Point QMPointerLocation::current()
{
    if (const Provider &replaced = replacedPointerProvider())
        return replaced();
    if (const Provider &live = livePointerProvider())
        return live();
    return {};
}

QMPointerLocation::Provider QMPointerLocation::setProvider(Provider provider)
{
    // The old provider must be moved out before the slot is overwritten, or it would be lost.
    Provider previous = std::move(replacedPointerProvider());
    replacedPointerProvider() = std::move(provider);
    return previous;
}

void QMPointerLocation::setLiveProvider(Provider provider)
{
    livePointerProvider() = std::move(provider);
}

bool QMPointerLocation::hasLiveProvider()
{
    return bool(livePointerProvider());
}
