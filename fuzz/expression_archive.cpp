// Expression trees read from documents: every input is a tree the walks can take, or an
// ArchiveError.
#include <cstddef>
#include <cstdint>

#include "expressions/PLNode.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool registered = (PLNode::registerArchiveClasses(), true);
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    PLNode::Ptr root;
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        root = unarchiver.decodeObjectOfClass<PLNode>(QStringLiteral("root"));
    } catch (const qm::ArchiveError &) {
        return 0;
    }
    if (!root)
        return 0;
    (void)root->positionWithSubnodes();
    (void)root->description();
    (void)root->allVariablesAndExternalFunctions();
    QStringList names;
    std::vector<PLTypeSet> sets;
    root->inferFreeVariableIdentifiers(&names, &sets, nullptr);
    (void)root->checkStructureInContext(nullptr);
    (void)root->checkTypesInContext(nullptr);
    // Damaged trees that pass the reader are evaluated only after the checks, as the
    // providers do; the evaluator itself must still not fail on what the reader let in.
    (void)root->evaluateInContext(nullptr);
    return 0;
}
