/*
 * Hands out the calling thread's Pango context, or null without the text module.
 */
#include "platform/TextContext.h"

#include "platform/TextModule.h"

namespace qm {

PangoContext *TextContext::forThisThread()
{
    const TextModule *module = loadTextModule();
    return module ? static_cast<PangoContext *>(module->threadContext()) : nullptr;
}

} // namespace qm
