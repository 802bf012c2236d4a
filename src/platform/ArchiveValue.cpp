/*
 * Builds, classifies and reads back the tagged values that make up a keyed archive. The variant's
 * active alternative gives a value's kind, except that arrays, sets and dictionaries share one
 * alternative and keep their kind in the shared storage. Typed reads check the kind before
 * std::get, so a mismatch surfaces as ArchiveError through the throw helpers. Collections sit
 * behind a pointer to const, so copies share the storage and its address can serve as their
 * identity.
 */
#include "platform/ArchiveValue.h"

#include <cmath>

#include "platform/ArchiveError.h"

namespace qm {

// A null pointer leaves the variant at its first alternative, so the value is nil and an Object
// built here holds a real pointer. The tag keeps this overload apart from the public template,
// which delegates here and would otherwise select itself again.
ArchiveValue::ArchiveValue(std::shared_ptr<Archivable> object, ObjectTag)
{
    if (object)
        m_value = std::move(object);
}

ArchiveValue ArchiveValue::null()
{
    ArchiveValue v;
    v.m_value = NullObject{};
    return v;
}

ArchiveValue ArchiveValue::array(Array items)
{
    ArchiveValue v;
    v.m_value = std::make_shared<const Collection>(Collection{Kind::Array, std::move(items), {}});
    return v;
}

ArchiveValue ArchiveValue::set(Array items)
{
    ArchiveValue v;
    v.m_value = std::make_shared<const Collection>(Collection{Kind::Set, std::move(items), {}});
    return v;
}

ArchiveValue ArchiveValue::dictionary(Dictionary pairs)
{
    ArchiveValue v;
    v.m_value = std::make_shared<const Collection>(Collection{Kind::Dictionary, {}, std::move(pairs)});
    return v;
}

ArchiveValue ArchiveValue::strings(const QStringList &strings)
{
    // Each string converts through the implicit QString constructor, so even a null QString
    // becomes a value of kind String, not nil.
    Array items(strings.begin(), strings.end());
    return array(std::move(items));
}

ArchiveValue ArchiveValue::stringSet(const QStringList &strings)
{
    Array items(strings.begin(), strings.end());
    return set(std::move(items));
}

ArchiveValue::Kind ArchiveValue::kind() const
{
    // The case numbers are positions in m_value's type list, so adding or moving an alternative
    // there means renumbering here.
    switch (m_value.index()) {
    case 0: return Kind::Nil;
    case 1: return Kind::Null;
    case 2: return Kind::Bool;
    case 3: return Kind::Integer;
    case 4: return Kind::Real;
    case 5: return Kind::String;
    case 6: return Kind::Data;
    // One alternative serves three kinds; the factory that built the collection recorded which.
    case 7: return std::get<std::shared_ptr<const Collection>>(m_value)->kind;
    case 8: return Kind::Point;
    case 9: return Kind::Size;
    case 10: return Kind::Rect;
    default: return Kind::Object;
    }
}

QString ArchiveValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Nil: return QStringLiteral("nil");
    case Kind::Null: return QStringLiteral("null object");
    case Kind::Bool: return QStringLiteral("boolean");
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Real: return QStringLiteral("real number");
    case Kind::String: return QStringLiteral("string");
    case Kind::Data: return QStringLiteral("data");
    case Kind::Array: return QStringLiteral("array");
    case Kind::Set: return QStringLiteral("set");
    case Kind::Dictionary: return QStringLiteral("dictionary");
    case Kind::Point: return QStringLiteral("point");
    case Kind::Size: return QStringLiteral("size");
    case Kind::Rect: return QStringLiteral("rectangle");
    case Kind::Object: return QStringLiteral("object");
    }
    return {};
}

namespace {

QString withArticle(const QString &noun)
{
    // Gives "an integer" but "a string". Only lower-case vowels count, which suits the names from
    // kindName.
    const bool vowel = !noun.isEmpty() && QStringLiteral("aeiou").contains(noun.front());
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + noun;
}

} // namespace

void ArchiveValue::throwMismatch(Kind expected) const
{
    // Reading a string as a point reports "Expected a point but found a string".
    throw ArchiveError(QStringLiteral("Expected %1 but found %2")
                           .arg(withArticle(kindName(expected)), withArticle(kindName(kind()))));
}

void ArchiveValue::throwUnexpectedClass(const QString &className)
{
    throw ArchiveError(QStringLiteral("Unexpected object of class %1").arg(className));
}

void ArchiveValue::throwNilElement()
{
    throw ArchiveError(QStringLiteral("A collection holds no object where one is required"));
}

bool ArchiveValue::toBool() const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_value);
    case Kind::Integer: return std::get<std::int64_t>(m_value) != 0;
    // Any nonzero number is true, so 0.5 reads as true here although toInteger truncates it to 0.
    case Kind::Real: return std::get<double>(m_value) != 0;
    default: throwMismatch(Kind::Bool);
    }
}

std::int64_t ArchiveValue::toInteger() const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_value) ? 1 : 0;
    case Kind::Integer: return std::get<std::int64_t>(m_value);
    case Kind::Real: {
        // Truncates like the platform, but only where the result exists.
        const double d = std::get<double>(m_value);
        // The bounds are -2^63 and 2^63, both exact as doubles; the upper one is excluded because
        // the largest integer is 2^63 - 1. The negated test also catches NaN, which fails both
        // comparisons. Casting such values would be undefined behaviour. Within range, -2.7 gives
        // -2.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw ArchiveError(QStringLiteral("The number %1 is out of the integer range")
                                   .arg(d));
        return std::int64_t(d);
    }
    default: throwMismatch(Kind::Integer);
    }
}

double ArchiveValue::toDouble() const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_value) ? 1 : 0;
    // Beyond 2^53 not every integer has a double, so 9007199254740993 reads as 9007199254740992.
    case Kind::Integer: return double(std::get<std::int64_t>(m_value));
    case Kind::Real: return std::get<double>(m_value);
    default: throwMismatch(Kind::Real);
    }
}

QString ArchiveValue::toString() const
{
    // Only nil passes as absent; the null object is a kind of its own and throws below.
    if (isNil())
        return {};
    if (kind() != Kind::String)
        throwMismatch(Kind::String);
    return std::get<QString>(m_value);
}

QByteArray ArchiveValue::toData() const
{
    if (isNil())
        return {};
    if (kind() != Kind::Data)
        throwMismatch(Kind::Data);
    return std::get<QByteArray>(m_value);
}

// The reference points into the shared storage and is valid only while some value still holds that
// collection, so don't keep one taken from a temporary. A set's items come in stored order,
// duplicates included.
const ArchiveValue::Array &ArchiveValue::toArray() const
{
    const Kind k = kind();
    if (k != Kind::Array && k != Kind::Set)
        throwMismatch(Kind::Array);
    return std::get<std::shared_ptr<const Collection>>(m_value)->items;
}

const ArchiveValue::Dictionary &ArchiveValue::toDictionary() const
{
    if (kind() != Kind::Dictionary)
        throwMismatch(Kind::Dictionary);
    return std::get<std::shared_ptr<const Collection>>(m_value)->pairs;
}

Point ArchiveValue::toPoint() const
{
    if (kind() != Kind::Point)
        throwMismatch(Kind::Point);
    return std::get<Point>(m_value);
}

Size ArchiveValue::toSize() const
{
    if (kind() != Kind::Size)
        throwMismatch(Kind::Size);
    return std::get<Size>(m_value);
}

Rect ArchiveValue::toRect() const
{
    if (kind() != Kind::Rect)
        throwMismatch(Kind::Rect);
    return std::get<Rect>(m_value);
}

std::shared_ptr<Archivable> ArchiveValue::toObject() const
{
    if (isNil())
        return nullptr;
    if (kind() != Kind::Object)
        throwMismatch(Kind::Object);
    return std::get<std::shared_ptr<Archivable>>(m_value);
}

QStringList ArchiveValue::toStringList() const
{
    QStringList result;
    for (const auto &item : toArray()) {
        // toString would turn nil into a null string, so the kind is checked first to make a nil
        // element an error.
        if (item.kind() != Kind::String)
            item.throwMismatch(Kind::String);
        result.append(item.toString());
    }
    return result;
}

// Copies of a collection return the same address, while two built separately differ even when
// their contents are equal. Other kinds return null.
const void *ArchiveValue::collectionIdentity() const
{
    if (auto c = std::get_if<std::shared_ptr<const Collection>>(&m_value))
        return c->get();
    return nullptr;
}

// Kinds must match first, so integer 1 and real 1.0 differ. Collections are compared by content,
// because comparing m_value would only compare their pointers. Order counts even for sets and
// dictionaries: a set of "a", "b" is unequal to one of "b", "a".
bool operator==(const ArchiveValue &a, const ArchiveValue &b)
{
    if (a.kind() != b.kind())
        return false;
    if (a.kind() == ArchiveValue::Kind::Dictionary)
        return a.toDictionary() == b.toDictionary();
    if (a.kind() == ArchiveValue::Kind::Array || a.kind() == ArchiveValue::Kind::Set)
        return a.toArray() == b.toArray();
    return a.m_value == b.m_value;
}

} // namespace qm
