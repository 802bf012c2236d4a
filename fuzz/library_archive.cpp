// Reads arbitrary bytes as a document library: every outcome must be a sound library or an
// ArchiveError, never a crash, a hang or unbounded recursion.
#include <cstddef>
#include <cstdint>

#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = [] {
        QMLibrary::registerArchiveClasses();
        return true;
    }();
    (void)registered;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto value = qm::KeyedUnarchiver::unarchiveTopLevelObjectWithData(bytes);
    if (!value)
        return 0;
    std::shared_ptr<QMLibrary> library;
    try {
        library = value->toObjectOfClass<QMLibrary>();
    } catch (const qm::ArchiveError &) {
        return 0;
    }
    if (!library)
        return 0;
    // Use it as a document would: order, evaluate, change, archive again.
    for (const auto &item : QMLibrary::itemsOptimallyOrderedForDeclarations(library->allItems()))
        (void)item->numberOfUses();
    for (const auto &variable : library->variables()) {
        (void)variable->value();
        if (variable->type() == 2)
            variable->setDoubleValue(variable->doubleValue() + 1);
    }
    (void)qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(library));
    return 0;
}
