/*
 * Keeps the decoded object by default, since awakeAfterUsingCoder answers null.
 */
#include "platform/Archivable.h"

namespace qm {

Archivable::~Archivable() = default;

std::shared_ptr<Archivable> Archivable::awakeAfterUsingCoder(KeyedUnarchiver &)
{
    return nullptr;
}

} // namespace qm
