#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/ArchiveValue.h"

namespace qm {

// Writes a keyed archive: a binary property list with "$archiver" "NSKeyedArchiver",
// "$version" 100000, "$top" and "$objects" ("$null" first, references as UIDs, class
// records with "$classname" and "$classes"). Keys written outside any object go to "$top".
// An object met again (shared or cyclic) is written once and referenced by its UID.
class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver &) = delete;
    KeyedArchiver &operator=(const KeyedArchiver &) = delete;

    // An archive whose "$top" holds the value under "root".
    static QByteArray archivedDataWithRootObject(const ArchiveValue &root);
    // The key as stored: keys of the archive's own begin with "$", so a caller's such key is
    // escaped by one more "$" (the unarchiver looks keys up the same way).
    static QString escapedKey(const QString &key);

    void encodeBool(bool value, const QString &key);
    void encodeInteger(std::int64_t value, const QString &key);
    void encodeInt(int value, const QString &key) { encodeInteger(value, key); }
    void encodeInt32(std::int32_t value, const QString &key) { encodeInteger(value, key); }
    void encodeInt64(std::int64_t value, const QString &key) { encodeInteger(value, key); }
    // Reals are written as the unarchiver admits them: a NaN as 0, anything beyond
    // KeyedUnarchiver::kMaximumReal in magnitude (infinities too) as that limit.
    void encodeDouble(double value, const QString &key);
    // The same, but an infinity stays one (the bounds of intervals).
    void encodeDoubleOrInfinity(double value, const QString &key);
    void encodeFloat(float value, const QString &key);   // a four-byte real, as the platform
    // Objects of every kind: strings, data, numbers, collections, model objects; nil too.
    void encodeObject(const ArchiveValue &value, const QString &key);
    // A model object owned elsewhere (a back reference); null is nil.
    void encodeObject(Archivable *object, const QString &key);
    void encodePoint(Point value, const QString &key);
    void encodeSize(Size value, const QString &key);
    void encodeRect(const Rect &value, const QString &key);

    // Ends encoding and answers the archive; later calls answer the same data.
    QByteArray encodedData();
    void finishEncoding() { encodedData(); }

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qm
