#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/ArchiveError.h"
#include "platform/ArchiveValue.h"

namespace qm {

// Reads a keyed archive written by KeyedArchiver (or by the platform's keyed archiver).
// Keys are read from "$top" outside any object and from the object's record inside its
// initWithCoder. Damage of any kind (not a property list, references out of range, unknown
// classes, values of the wrong type, nesting past the cap) throws ArchiveError; a missing
// key answers its default (0, NO, nil, the zero point).
//
// Classes are made only when registered (ArchiveClassRegistry); the class-name mapping of
// this unarchiver (setClass) comes before the registry's aliases.
//
// Cycles: an object is recorded before its initWithCoder runs. decodeObject, for what an
// object owns, refuses a reference to an object still being decoded (it would own itself);
// decodeBackReference, for references to owners (a child's parent, a node's source),
// answers that object as far as it is decoded, as the platform does.
class KeyedUnarchiver {
public:
    // Decoding nesting (objects and collections inside one another) past this depth is
    // refused, and so is nesting that would leave the thread less than kStackReserve bytes
    // of stack, so hostile archives cannot exhaust the stack whatever the model's frames.
    static constexpr int kDefaultMaximumDepth = 1000;
    static constexpr std::size_t kStackReserve = 512 * 1024;

    // Throws ArchiveError when the data is not a keyed archive.
    explicit KeyedUnarchiver(const QByteArray &data);
    virtual ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver &) = delete;
    KeyedUnarchiver &operator=(const KeyedUnarchiver &) = delete;

    // The object under "root"; throws ArchiveError.
    static ArchiveValue unarchiveObjectWithData(const QByteArray &data);
    // The same without throwing: nullopt and the message on failure.
    static std::optional<ArchiveValue> unarchiveTopLevelObjectWithData(const QByteArray &data,
                                                                       QString *error = nullptr);

    // Objects archived as codedName decode as the registered className.
    void setClass(const QString &className, const QString &codedName);
    void setMaximumDepth(int depth);
    int maximumDepth() const;
    // When set, only these classes are made (builtin collections such as "NSDictionary"
    // included), whatever the registry holds: for archives from a peer, which may name any class.
    void setAllowedClasses(const QStringList &classNames);
    // The number of entries of "$objects".
    std::uint64_t objectCount() const;

    bool containsValueForKey(const QString &key) const;
    // All keys of the current record (unescaped), in archive order; "$class" excluded.
    QStringList allKeys() const;

    bool decodeBool(const QString &key);
    std::int64_t decodeInteger(const QString &key);
    std::int64_t decodeInt64(const QString &key) { return decodeInteger(key); }
    int decodeInt(const QString &key);              // within int's range
    std::int32_t decodeInt32(const QString &key) { return decodeInt(key); }
    // One rule for every real read from an archive (inline or a number object): a NaN or an
    // infinity is refused as damage;
    // a finite value beyond kMaximumReal in magnitude reads as that limit (so that what the
    // model computes from it stays finite). Readers then apply their keys' own limits.
    static constexpr double kMaximumReal = 1e15;
    double decodeDouble(const QString &key);
    // The same, but an infinity reads as it is: the bounds of intervals, where it means unbounded.
    double decodeDoubleOrInfinity(const QString &key);
    float decodeFloat(const QString &key);          // the value at single precision
    Point decodePoint(const QString &key);
    Size decodeSize(const QString &key);
    Rect decodeRect(const QString &key);

    // What the key holds as it is stored: an inline scalar (boolean, integer, real under the
    // rule above, string, data; *inlined is then true) or the object it references; nil for
    // a missing key.
    ArchiveValue decodeStoredValue(const QString &key, bool *inlined);
    // Any object; nil for a missing key.
    ArchiveValue decodeObject(const QString &key);
    ArchiveValue decodeBackReference(const QString &key);
    QString decodeString(const QString &key);       // string or nil
    QByteArray decodeData(const QString &key);      // data or nil
    QStringList decodeStringArray(const QString &key);   // array or set of strings, or nil

    // Typed reads: nil (or a missing key) gives null / empty, another class an ArchiveError.
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(const QString &key)
    {
        ArchiveValue v = decodeObject(key);
        try {
            return v.toObjectOfClass<T>();
        } catch (const ArchiveError &e) {
            rethrowForKey(key, e);
        }
    }
    template <class T>
    std::shared_ptr<T> decodeBackReferenceOfClass(const QString &key)
    {
        ArchiveValue v = decodeBackReference(key);
        try {
            return v.toObjectOfClass<T>();
        } catch (const ArchiveError &e) {
            rethrowForKey(key, e);
        }
    }
    template <class T>
    std::vector<std::shared_ptr<T>> decodeArrayOfObjectsOfClass(const QString &key)
    {
        ArchiveValue v = decodeObject(key);
        try {
            return v.isNil() ? std::vector<std::shared_ptr<T>>() : v.toArrayOfClass<T>();
        } catch (const ArchiveError &e) {
            rethrowForKey(key, e);
        }
    }
    template <class T>
    std::vector<std::pair<QString, std::shared_ptr<T>>> decodeDictionaryOfObjectsOfClass(
        const QString &key)
    {
        ArchiveValue v = decodeObject(key);
        try {
            return v.isNil() ? std::vector<std::pair<QString, std::shared_ptr<T>>>()
                             : v.toDictionaryOfClass<T>();
        } catch (const ArchiveError &e) {
            rethrowForKey(key, e);
        }
    }

    // Reading ends; later reads see no keys.
    void finishDecoding();

private:
    [[noreturn]] static void rethrowForKey(const QString &key, const ArchiveError &error);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qm
