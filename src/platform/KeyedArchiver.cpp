#include "platform/KeyedArchiver.h"

#include <vector>

#include <QDebug>
#include <QHash>
#include <plist/plist.h>

#include "platform/ArchiveClassRegistry.h"
#include "platform/GeometryStrings.h"

namespace qm {

namespace {

// Keys of the archive's own beginning with "$" are escaped by one more "$".
QByteArray archiveKey(const QString &key)
{
    QByteArray utf8 = key.toUtf8();
    if (utf8.startsWith('$'))
        utf8.prepend('$');
    return utf8;
}

plist_t stringNode(const QString &s)
{
    return plist_new_string(s.toUtf8().constData());
}

} // namespace

struct KeyedArchiver::Private {
    std::vector<plist_t> objects;         // "$objects"; null while a record is being filled
    plist_t top = plist_new_dict();
    plist_t current = top;                // the dictionary keys go to
    QHash<const void *, std::uint64_t> identities;
    QHash<QString, std::uint64_t> strings;
    QHash<QString, std::uint64_t> classes;
    std::uint64_t nullObject = 0;
    std::vector<ArchiveValue> retained;   // keeps identities unique until the end
    bool finished = false;
    QByteArray data;

    Private() { objects.push_back(plist_new_string("$null")); }
    ~Private()
    {
        if (!finished) {
            for (plist_t o : objects)
                if (o)
                    plist_free(o);
            plist_free(top);
        }
    }

    void set(plist_t dictionary, const QString &key, plist_t node)
    {
        if (!dictionary) {   // encoding after the end is ignored
            plist_free(node);
            return;
        }
        plist_dict_set_item(dictionary, archiveKey(key).constData(), node);
    }

    std::uint64_t reserve()
    {
        objects.push_back(nullptr);
        return objects.size() - 1;
    }

    std::uint64_t append(plist_t node)
    {
        objects.push_back(node);
        return objects.size() - 1;
    }

    std::uint64_t classRecord(const QString &className, const QStringList &chain)
    {
        auto it = classes.constFind(className);
        if (it != classes.constEnd())
            return *it;
        plist_t record = plist_new_dict();
        plist_t names = plist_new_array();
        for (const QString &name : chain)
            plist_array_append_item(names, stringNode(name));
        plist_dict_set_item(record, "$classes", names);
        plist_dict_set_item(record, "$classname", stringNode(className));
        const std::uint64_t uid = append(record);
        classes.insert(className, uid);
        return uid;
    }

    std::uint64_t builtinClass(const char *name)
    {
        return classRecord(QString::fromLatin1(name),
                           {QString::fromLatin1(name), QStringLiteral("NSObject")});
    }

    plist_t uidArray(const ArchiveValue::Array &items, KeyedArchiver &archiver)
    {
        std::vector<std::uint64_t> uids;
        uids.reserve(items.size());
        for (const auto &item : items)
            uids.push_back(reference(item, archiver));
        plist_t array = plist_new_array();
        for (std::uint64_t uid : uids)
            plist_array_append_item(array, plist_new_uid(uid));
        return array;
    }

    std::uint64_t boxed(int special, const char *key, const QString &text)
    {
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "NS.special", plist_new_uint(std::uint64_t(special)));
        plist_dict_set_item(record, key, stringNode(text));
        plist_dict_set_item(record, "$class", plist_new_uid(builtinClass("NSValue")));
        return append(record);
    }

    std::uint64_t reference(const ArchiveValue &value, KeyedArchiver &archiver);
    std::uint64_t objectReference(Archivable *object, KeyedArchiver &archiver);
};

std::uint64_t KeyedArchiver::Private::objectReference(Archivable *object, KeyedArchiver &archiver)
{
    if (!object)
        return 0;
    auto known = identities.constFind(object);
    if (known != identities.constEnd())
        return *known;
    // The UID is taken before the keys are written, so a cycle back here finds it.
    const std::uint64_t uid = reserve();
    identities.insert(object, uid);
    plist_t record = plist_new_dict();
    plist_t saved = current;
    current = record;
    object->encodeWithCoder(archiver);
    current = saved;

    const QString className = object->archiveClassName();
    if (!ArchiveClassRegistry::isRegistered(className))
        qWarning() << "Archiving an object of the unregistered class" << className;
    plist_dict_set_item(record, "$class",
                        plist_new_uid(classRecord(className,
                                                  ArchiveClassRegistry::classChain(className))));
    objects[uid] = record;
    return uid;
}

std::uint64_t KeyedArchiver::Private::reference(const ArchiveValue &value, KeyedArchiver &archiver)
{
    using Kind = ArchiveValue::Kind;
    switch (value.kind()) {
    case Kind::Nil:
        return 0;
    case Kind::Null:
        if (!nullObject) {
            plist_t record = plist_new_dict();
            plist_dict_set_item(record, "$class", plist_new_uid(builtinClass("NSNull")));
            nullObject = append(record);
        }
        return nullObject;
    case Kind::Bool:
        return append(plist_new_bool(value.toBool()));
    case Kind::Integer:
        return append(plist_new_uint(std::uint64_t(value.toInteger())));
    case Kind::Real:
        return append(plist_new_real(value.toDouble()));
    case Kind::String: {
        const QString s = value.toString();
        auto it = strings.constFind(s);
        if (it != strings.constEnd())
            return *it;
        const std::uint64_t uid = append(stringNode(s));
        strings.insert(s, uid);
        return uid;
    }
    case Kind::Data: {
        const QByteArray bytes = value.toData();
        return append(plist_new_data(bytes.constData(), std::uint64_t(bytes.size())));
    }
    case Kind::Array:
    case Kind::Set:
    case Kind::Dictionary: {
        const void *identity = value.collectionIdentity();
        auto known = identities.constFind(identity);
        if (known != identities.constEnd())
            return *known;
        retained.push_back(value);
        const std::uint64_t uid = reserve();
        identities.insert(identity, uid);
        plist_t record = plist_new_dict();
        if (value.kind() == Kind::Dictionary) {
            ArchiveValue::Array keys, values;
            for (const auto &[k, v] : value.toDictionary()) {
                keys.push_back(k);
                values.push_back(v);
            }
            plist_dict_set_item(record, "NS.keys", uidArray(keys, archiver));
            plist_dict_set_item(record, "NS.objects", uidArray(values, archiver));
        } else {
            plist_dict_set_item(record, "NS.objects", uidArray(value.toArray(), archiver));
        }
        const char *className = value.kind() == Kind::Array ? "NSArray"
                                : value.kind() == Kind::Set ? "NSSet"
                                                            : "NSDictionary";
        plist_dict_set_item(record, "$class", plist_new_uid(builtinClass(className)));
        objects[uid] = record;
        return uid;
    }
    case Kind::Point:
        return boxed(1, "NS.pointval", stringFromPoint(value.toPoint()));
    case Kind::Size:
        return boxed(2, "NS.sizeval", stringFromSize(value.toSize()));
    case Kind::Rect:
        return boxed(3, "NS.rectval", stringFromRect(value.toRect()));
    case Kind::Object: {
        auto object = value.toObject();
        if (!identities.contains(object.get()))
            retained.push_back(value);
        return objectReference(object.get(), archiver);
    }
    }
    return 0;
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
    d->set(d->current, key, plist_new_bool(value));
}

void KeyedArchiver::encodeInteger(std::int64_t value, const QString &key)
{
    d->set(d->current, key, plist_new_uint(std::uint64_t(value)));
}

void KeyedArchiver::encodeDouble(double value, const QString &key)
{
    d->set(d->current, key, plist_new_real(value));
}

void KeyedArchiver::encodeFloat(float value, const QString &key)
{
    d->set(d->current, key, plist_new_real(double(value)));
}

void KeyedArchiver::encodeObject(const ArchiveValue &value, const QString &key)
{
    if (d->finished)
        return;
    // The record is complete before the key is set: encoding it may switch dictionaries.
    plist_t target = d->current;
    const std::uint64_t uid = d->reference(value, *this);
    d->set(target, key, plist_new_uid(uid));
}

void KeyedArchiver::encodeObject(Archivable *object, const QString &key)
{
    if (d->finished)
        return;
    plist_t target = d->current;
    const std::uint64_t uid = d->objectReference(object, *this);
    d->set(target, key, plist_new_uid(uid));
}

void KeyedArchiver::encodePoint(Point value, const QString &key)
{
    d->set(d->current, key, stringNode(stringFromPoint(value)));
}

void KeyedArchiver::encodeSize(Size value, const QString &key)
{
    d->set(d->current, key, stringNode(stringFromSize(value)));
}

void KeyedArchiver::encodeRect(const Rect &value, const QString &key)
{
    d->set(d->current, key, stringNode(stringFromRect(value)));
}

QByteArray KeyedArchiver::encodedData()
{
    if (d->finished)
        return d->data;
    d->finished = true;
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$version", plist_new_uint(100000));
    plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root, "$top", d->top);
    plist_t objects = plist_new_array();
    for (plist_t o : d->objects)
        plist_array_append_item(objects, o ? o : plist_new_string("$null"));
    plist_dict_set_item(root, "$objects", objects);
    char *bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    if (bytes) {
        d->data = QByteArray(bytes, qsizetype(length));
        plist_to_bin_free(bytes);
    }
    plist_free(root);
    d->objects.clear();
    d->top = nullptr;
    d->current = nullptr;
    return d->data;
}

} // namespace qm
