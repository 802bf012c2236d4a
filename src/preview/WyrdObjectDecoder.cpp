/*
 * Turns one payload into an archive value or refuses it whole. decodeObject() applies its limits
 * in stages: object count before decoding, allowed classes and nesting depth during it, and
 * carriedByLink() over the finished tree for kinds the class list cannot tell apart. Refusals
 * travel as ArchiveError, caught at the end and returned as no value with an optional message.
 */
#include "preview/WyrdObjectDecoder.h"

#include <QSet>

#include "bytecode/INKBytecode.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedUnarchiver.h"

namespace {

using Kind = qm::ArchiveValue::Kind;

// Values the archive may hold that the link does not carry (numbers inline as data, points,
// rectangles). Shared collections are checked once; nesting is already capped.
bool carriedByLink(const qm::ArchiveValue &value, QSet<const void *> &checked)
{
    switch (value.kind()) {
    case Kind::Null:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real:
    case Kind::String:
    case Kind::Size:
        return true;
    case Kind::Object:
        return bool(value.toObjectOfClass<INKBytecode>());
    case Kind::Array:
        // Marked before its items are walked, so an array referenced twice is walked once.
        // Answering true here hides nothing: a refused item in the first walk ends the whole check
        // with false.
        if (checked.contains(value.collectionIdentity()))
            return true;
        checked.insert(value.collectionIdentity());
        for (const auto &item : value.toArray())
            if (!carriedByLink(item, checked))
                return false;
        return true;
    case Kind::Dictionary:
        if (checked.contains(value.collectionIdentity()))
            return true;
        checked.insert(value.collectionIdentity());
        for (const auto &[key, item] : value.toDictionary())
            if (!carriedByLink(key, checked) || !carriedByLink(item, checked))
                return false;
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<qm::ArchiveValue> WyrdObjectDecoder::decodeObject(const QByteArray &payload,
                                                                QString *error)
{
    // Runs once per process; threads that decode at the same time wait for it to finish.
    static const bool registered = (INKBytecode::registerArchiveClasses(), true);
    (void)registered;
    try {
        qm::KeyedUnarchiver unarchiver(payload);
        // An archive of 100000 objects passes, one of 100001 is refused before its root is
        // decoded.
        if (unarchiver.objectCount() > kMaximumObjectCount)
            throw qm::ArchiveError(QStringLiteral("the archive holds %1 objects").arg(unarchiver.objectCount()));
        // NSValue has to be allowed for sizes but can also wrap points and rectangles, which
        // carriedByLink() refuses.
        unarchiver.setAllowedClasses({QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary"),
                                      QStringLiteral("NSArray"), QStringLiteral("NSMutableArray"),
                                      QStringLiteral("NSString"), QStringLiteral("NSMutableString"),
                                      QStringLiteral("NSNull"), QStringLiteral("NSValue"),
                                      QStringLiteral("INKBytecode")});
        unarchiver.setMaximumDepth(kMaximumDepth);
        qm::ArchiveValue root = unarchiver.decodeObject(QStringLiteral("root"));
        unarchiver.finishDecoding();
        QSet<const void *> checked;
        if (root.isNil())
            throw qm::ArchiveError(QStringLiteral("the archive holds no object"));
        if (!carriedByLink(root, checked))
            throw qm::ArchiveError(QStringLiteral("the archive holds a value the link does not carry"));
        return root;
    } catch (const qm::ArchiveError &e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}
