/*
 * Turns a graph of values and model objects into a binary property list. Values passed to
 * encodeObject are placed in one flat list and referred to by their index there, the UID, while
 * numbers, booleans and geometry given their own key are written inline. Encode calls write into
 * the current record, which is the top one until objectReference switches to a fresh record for
 * the time an object encodes itself. Maps from addresses, strings and class names to UIDs let
 * repeated ones share a place. encodedData wraps the list and the top record into the final
 * dictionary and ends encoding.
 */
#include "platform/KeyedArchiver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QDebug>
#include <QHash>

#include "platform/ArchiveClassRegistry.h"
#include "platform/BinaryPlistWriter.h"
#include "platform/GeometryStrings.h"
#include "platform/KeyedUnarchiver.h"

namespace qm {

namespace {

// Brings a real into the range the reader accepts. NaN is tested first because it compares false
// with both limits, so clamping could not replace it; infinities need no test, since clamping
// takes them to the nearest limit.
double admissible(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, -KeyedUnarchiver::kMaximumReal, KeyedUnarchiver::kMaximumReal);
}

Point admissible(Point p)
{
    return Point(admissible(p.x), admissible(p.y));
}

Size admissible(Size s)
{
    return Size(admissible(s.width), admissible(s.height));
}

Rect admissible(const Rect &r)
{
    return Rect(admissible(r.origin), admissible(r.size));
}


using Ref = BinaryPlistWriter::Ref;
constexpr Ref kPending = ~Ref(0);

// The keys of one object (or of "$top") in the order first written; a key written again
// keeps its place and takes the new value.
struct Record {
    std::vector<std::pair<Ref, Ref>> entries;
    // Position in entries by key ref. Keys are compared as refs, so a key written twice is
    // recognised only if the writer answers equal strings with the same ref.
    QHash<Ref, std::size_t> index;

    // Writing a=1, b=2, a=3 leaves the entries (a,3), (b,2): the index finds a at position 0 and
    // only its value is replaced.
    void set(Ref key, Ref value)
    {
        auto it = index.constFind(key);
        if (it != index.constEnd()) {
            entries[*it].second = value;
            return;
        }
        index.insert(key, entries.size());
        entries.emplace_back(key, value);
    }
};

} // namespace

QString KeyedArchiver::escapedKey(const QString &key)
{
    return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

struct KeyedArchiver::Private {
    BinaryPlistWriter writer;
    std::vector<Ref> objects;             // "$objects"; kPending while a record is being filled
    Record top;
    Record *current = &top;               // the record keys go to
    // UIDs by address, for model objects and collections alike; an address identifies a thing only
    // while that thing stays alive.
    QHash<const void *, std::uint64_t> identities;
    QHash<QString, std::uint64_t> strings;
    QHash<QString, std::uint64_t> classes;
    // 0 means not made yet, which is unambiguous because UID 0 belongs to "$null".
    std::uint64_t nullObject = 0;
    std::vector<ArchiveValue> retained;   // keeps identities unique until the end
    bool finished = false;
    QByteArray data;

    // Puts "$null" at index 0 before anything else, so that UID 0 can mean nil: reference and
    // objectReference answer 0 without adding an object.
    Private() { objects.push_back(writer.addString(QStringLiteral("$null"))); }

    void set(Record *record, const QString &key, Ref value)
    {
        if (record)   // encoding after the end is ignored
            record->set(writer.addString(escapedKey(key)), value);
    }

    // Takes the next UID and leaves its place open; the caller has to store the finished
    // dictionary in objects at that index.
    std::uint64_t reserve()
    {
        objects.push_back(kPending);
        return objects.size() - 1;
    }

    std::uint64_t append(Ref ref)
    {
        objects.push_back(ref);
        return objects.size() - 1;
    }

    Ref uid(std::uint64_t value) { return writer.addUid(value); }
    Ref key(const char *name) { return writer.addString(QString::fromLatin1(name)); }

    // Answers the UID of a class's record, made on first use. The lookup is by name alone, so the
    // chain passed with a later call for the same name is ignored.
    std::uint64_t classRecord(const QString &className, const QStringList &chain)
    {
        auto it = classes.constFind(className);
        if (it != classes.constEnd())
            return *it;
        std::vector<Ref> names;
        for (const QString &name : chain)
            names.push_back(writer.addString(name));
        const Ref record = writer.addDictionary({{key("$classes"), writer.addArray(names)},
                                                 {key("$classname"), writer.addString(className)}});
        const std::uint64_t u = append(record);
        classes.insert(className, u);
        return u;
    }

    std::uint64_t builtinClass(const char *name)
    {
        return classRecord(QString::fromLatin1(name),
                           {QString::fromLatin1(name), QStringLiteral("NSObject")});
    }

    Ref uidArray(const ArchiveValue::Array &items, KeyedArchiver &archiver)
    {
        std::vector<Ref> refs;
        refs.reserve(items.size());
        for (const auto &item : items)
            refs.push_back(uid(reference(item, archiver)));
        return writer.addArray(refs);
    }

    // Puts a geometry value in an NSValue record of its own; special tells the reader which text
    // key to look under. Equal boxes are not merged, but they share the class record.
    std::uint64_t boxed(int special, const char *valueKey, const QString &text)
    {
        const Ref record = writer.addDictionary(
            {{key("NS.special"), writer.addInteger(special)},
             {key(valueKey), writer.addString(text)},
             {key("$class"), uid(builtinClass("NSValue"))}});
        return append(record);
    }

    // Nested objects recurse through these; the bulky cases live in their own frames so
    // that deep models need little stack per level.
    std::uint64_t reference(const ArchiveValue &value, KeyedArchiver &archiver);
    [[gnu::noinline]] std::uint64_t collectionReference(const ArchiveValue &value,
                                                        KeyedArchiver &archiver);
    [[gnu::noinline]] std::uint64_t objectReference(Archivable *object, KeyedArchiver &archiver);
    [[gnu::noinline]] std::uint64_t retainedObjectReference(const ArchiveValue &value,
                                                            KeyedArchiver &archiver);
    [[gnu::noinline]] std::uint64_t scalarReference(const ArchiveValue &value);
};

// Encodes a model object once and answers its UID, 0 for null. While encodeWithCoder runs, encode
// calls land in the local record because current points to it; nested objects do the same one
// level deeper and restore the pointer when they are done.
std::uint64_t KeyedArchiver::Private::objectReference(Archivable *object, KeyedArchiver &archiver)
{
    if (!object)
        return 0;
    auto known = identities.constFind(object);
    if (known != identities.constEnd())
        return *known;
    // The UID is taken before the keys are written, so a cycle back here finds it.
    const std::uint64_t u = reserve();
    identities.insert(object, u);
    Record record;
    Record *saved = current;
    current = &record;
    object->encodeWithCoder(archiver);
    current = saved;

    const QString className = object->archiveClassName();
    if (!ArchiveClassRegistry::isRegistered(className))
        qWarning() << "Archiving an object of the unregistered class" << className;
    // Written straight into the record, because Private::set would escape the key to "$$class".
    record.set(key("$class"),
               uid(classRecord(className, ArchiveClassRegistry::classChain(className))));
    // Stored by index, because nested objects may have grown the vector since reserve and moved
    // its elements.
    objects[u] = writer.addDictionary(record.entries);
    return u;
}

std::uint64_t KeyedArchiver::Private::collectionReference(const ArchiveValue &value,
                                                        KeyedArchiver &archiver)
{
    using Kind = ArchiveValue::Kind;
    const void *identity = value.collectionIdentity();
    auto known = identities.constFind(identity);
    if (known != identities.constEnd())
        return *known;
    // Holds the collection while encoding goes on. Were it freed, a later collection could get the
    // same identity and be mistaken for this one.
    retained.push_back(value);
    const std::uint64_t u = reserve();
    identities.insert(identity, u);
    std::vector<std::pair<Ref, Ref>> entries;
    // A dictionary becomes two parallel arrays: {a: 1, b: 2} gives NS.keys [a, b] and NS.objects
    // [1, 2], paired again by position when read.
    if (value.kind() == Kind::Dictionary) {
        ArchiveValue::Array keys, values;
        for (const auto &[k, v] : value.toDictionary()) {
            keys.push_back(k);
            values.push_back(v);
        }
        entries.emplace_back(key("NS.keys"), uidArray(keys, archiver));
        entries.emplace_back(key("NS.objects"), uidArray(values, archiver));
    } else {
        entries.emplace_back(key("NS.objects"), uidArray(value.toArray(), archiver));
    }
    const char *className = value.kind() == Kind::Array ? "NSArray"
                            : value.kind() == Kind::Set ? "NSSet"
                                                        : "NSDictionary";
    entries.emplace_back(key("$class"), uid(builtinClass(className)));
    objects[u] = writer.addDictionary(entries);
    return u;
}

std::uint64_t KeyedArchiver::Private::reference(const ArchiveValue &value, KeyedArchiver &archiver)
{
    using Kind = ArchiveValue::Kind;
    switch (value.kind()) {
    case Kind::Nil:
        return 0;
    case Kind::Array:
    case Kind::Set:
    case Kind::Dictionary:
        return collectionReference(value, archiver);
    case Kind::Object:
        return retainedObjectReference(value, archiver);
    default:
        return scalarReference(value);
    }
}

// The first meeting retains the object, so that its address cannot be reused during encoding;
// later meetings need no second hold.
std::uint64_t KeyedArchiver::Private::retainedObjectReference(const ArchiveValue &value,
                                                            KeyedArchiver &archiver)
{
    auto object = value.toObject();
    if (!identities.contains(object.get()))
        retained.push_back(value);
    return objectReference(object.get(), archiver);
}

// Strings are merged by content and the null value has one shared record, while numbers, booleans,
// data and geometry get a new object each time: the list ["a", "a", 7, 7] yields one string object
// and two integer objects.
std::uint64_t KeyedArchiver::Private::scalarReference(const ArchiveValue &value)
{
    using Kind = ArchiveValue::Kind;
    switch (value.kind()) {
    case Kind::Nil:
        return 0;
    case Kind::Null:
        if (!nullObject)
            nullObject = append(writer.addDictionary({{key("$class"), uid(builtinClass("NSNull"))}}));
        return nullObject;
    case Kind::Bool:
        return append(writer.addBool(value.toBool()));
    case Kind::Integer:
        return append(writer.addInteger(value.toInteger()));
    case Kind::Real:
        return append(writer.addReal(admissible(value.toDouble())));
    case Kind::String: {
        const QString s = value.toString();
        auto it = strings.constFind(s);
        if (it != strings.constEnd())
            return *it;
        const std::uint64_t u = append(writer.addString(s));
        strings.insert(s, u);
        return u;
    }
    case Kind::Data:
        return append(writer.addData(value.toData()));
    case Kind::Point:
        return boxed(1, "NS.pointval", stringFromPoint(admissible(value.toPoint())));
    case Kind::Size:
        return boxed(2, "NS.sizeval", stringFromSize(admissible(value.toSize())));
    case Kind::Rect:
        return boxed(3, "NS.rectval", stringFromRect(admissible(value.toRect())));
    default:
        return 0;
    }
}

KeyedArchiver::KeyedArchiver() : d(std::make_unique<Private>()) {}

KeyedArchiver::~KeyedArchiver() = default;

QByteArray KeyedArchiver::archivedDataWithRootObject(const ArchiveValue &root)
{
    KeyedArchiver archiver;
    archiver.encodeObject(root, QStringLiteral("root"));
    return archiver.encodedData();
}

void KeyedArchiver::encodeBool(bool value, const QString &key)
{
    d->set(d->current, key, d->writer.addBool(value));
}

void KeyedArchiver::encodeInteger(std::int64_t value, const QString &key)
{
    d->set(d->current, key, d->writer.addInteger(value));
}

void KeyedArchiver::encodeDouble(double value, const QString &key)
{
    d->set(d->current, key, d->writer.addReal(admissible(value)));
}

// The matching reader is decodeDoubleOrInfinity, as decodeDouble refuses infinities.
void KeyedArchiver::encodeDoubleOrInfinity(double value, const QString &key)
{
    d->set(d->current, key, d->writer.addReal(std::isinf(value) ? value : admissible(value)));
}

void KeyedArchiver::encodeFloat(float value, const QString &key)
{
    d->set(d->current, key, d->writer.addFloat(float(admissible(double(value)))));
}

void KeyedArchiver::encodeObject(const ArchiveValue &value, const QString &key)
{
    // Checked before the reference is made, so that no object is asked to encode itself once the
    // archive is closed.
    if (d->finished)
        return;
    // The record is complete before the key is set: encoding it switches records.
    Record *target = d->current;
    const std::uint64_t u = d->reference(value, *this);
    d->set(target, key, d->uid(u));
}

// Unlike the overload for values, this one does not retain the object. The caller must keep it
// alive until encoding ends; otherwise its address could come back for another object and yield
// the wrong UID.
void KeyedArchiver::encodeObject(Archivable *object, const QString &key)
{
    if (d->finished)
        return;
    Record *target = d->current;
    const std::uint64_t u = d->objectReference(object, *this);
    d->set(target, key, d->uid(u));
}

// Stored as inline text under the key, whereas a point inside a collection gets an NSValue record
// through boxed.
void KeyedArchiver::encodePoint(Point value, const QString &key)
{
    d->set(d->current, key, d->writer.addString(stringFromPoint(admissible(value))));
}

void KeyedArchiver::encodeSize(Size value, const QString &key)
{
    d->set(d->current, key, d->writer.addString(stringFromSize(admissible(value))));
}

void KeyedArchiver::encodeRect(const Rect &value, const QString &key)
{
    d->set(d->current, key, d->writer.addString(stringFromRect(admissible(value))));
}

QByteArray KeyedArchiver::encodedData()
{
    if (d->finished)
        return d->data;
    d->finished = true;
    // Records still being filled (encodedData called from inside encodeWithCoder) read as nil.
    std::vector<Ref> objects = d->objects;
    // Works on the copy, so the reserved places in d->objects stay marked as pending.
    for (Ref &r : objects)
        if (r == kPending)
            r = d->objects[0];
    const Ref root = d->writer.addDictionary(
        {{d->key("$version"), d->writer.addInteger(100000)},
         {d->key("$archiver"), d->writer.addString(QStringLiteral("NSKeyedArchiver"))},
         {d->key("$top"), d->writer.addDictionary(d->top.entries)},
         {d->key("$objects"), d->writer.addArray(objects)}});
    d->data = d->writer.write(root);
    d->current = nullptr;
    d->retained.clear();
    return d->data;
}

} // namespace qm
