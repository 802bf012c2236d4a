// Unarchives arbitrary bytes: every outcome must be a value or an ArchiveError.
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "KeyedArchiveFuzzClasses.h"

namespace {

// Touches every part of a decoded value the way model code would; each object once, since a
// hostile archive may share children at every level.
void visit(const qm::ArchiveValue &value, int depth, std::unordered_set<const void *> &seen)
{
    // Bounds this walk separately from the unarchiver's own depth limit. The root counts as 0, so
    // a value at depth 2000 is still visited and one at 2001 is not.
    if (depth > 2000)
        return;
    // The first visit records the collection's identity. A second insert reports false, so a
    // shared or self-containing collection is left at once. A value with a null identity skips
    // this test.
    if (value.collectionIdentity() && !seen.insert(value.collectionIdentity()).second)
        return;
    using Kind = qm::ArchiveValue::Kind;
    switch (value.kind()) {
    case Kind::Array:
    case Kind::Set:
        for (const auto &item : value.toArray())
            visit(item, depth + 1, seen);
        break;
    case Kind::Dictionary:
        for (const auto &[k, v] : value.toDictionary()) {
            visit(k, depth + 1, seen);
            visit(v, depth + 1, seen);
        }
        break;
    case Kind::Object:
        // Node addresses go into the same set, so a node that reaches itself through children or
        // extra is entered once. A null node stops the test before insert, so null is never
        // recorded.
        if (auto node = value.toObjectOfClass<qmfuzz::FuzzNode>();
            node && seen.insert(node.get()).second) {
            for (const auto &child : node->children)
                visit(qm::ArchiveValue(child), depth + 1, seen);
            visit(node->extra, depth + 1, seen);
        }
        break;
    default:
        (void)value.kind();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool registered = (qmfuzz::registerFuzzClasses(), true);
    (void)registered;
    // Wraps the input without copying it, so bytes must not be used after this call returns, when
    // the caller may reuse the buffer.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        // The class mapping and the depth limit are set before the first decode, so both are in
        // force for the root.
        unarchiver.setClass(QStringLiteral("FuzzNode"), QStringLiteral("FuzzRenamed"));
        unarchiver.setMaximumDepth(200);
        std::unordered_set<const void *> seen;
        visit(unarchiver.decodeObject(QStringLiteral("root")), 0, seen);
        (void)unarchiver.allKeys();
        (void)unarchiver.decodeInt(QStringLiteral("version"));
        (void)unarchiver.decodeFloat(QStringLiteral("zoom"));
        (void)unarchiver.decodeRect(QStringLiteral("frame"));
        (void)unarchiver.decodeStringArray(QStringLiteral("strings"));
        unarchiver.finishDecoding();
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
