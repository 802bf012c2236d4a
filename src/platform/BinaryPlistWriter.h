#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

namespace qm {

// Writes a binary property list ("bplist00") from objects added bottom-up. Equal strings,
// numbers and UIDs are stored once. Linear in the number of objects: the libplist writer
// we read with slows down quadratically on archives of many objects.
class BinaryPlistWriter {
public:
    using Ref = std::uint64_t;

    Ref addBool(bool value);
    Ref addInteger(std::int64_t value);
    Ref addReal(double value);
    Ref addFloat(float value);      // a four-byte real
    Ref addString(const QString &value);
    Ref addData(const QByteArray &value);
    Ref addUid(std::uint64_t value);
    Ref addArray(const std::vector<Ref> &items);
    Ref addDictionary(const std::vector<std::pair<Ref, Ref>> &entries);   // keys are strings

    // The whole list with the given top object.
    QByteArray write(Ref top) const;

private:
    enum class Type : unsigned char { Bool, Integer, Real, Float, String, Data, Uid, Array, Dictionary };
    struct Object {
        explicit Object(Type t) : type(t) {}
        Type type;
        std::uint64_t bits = 0;       // scalar value
        QByteArray bytes;             // data, or the string's encoding
        bool utf16 = false;
        std::vector<Ref> refs;        // array items, or dictionary keys then values
    };

    Ref add(Object object);
    Ref addScalar(Type type, std::uint64_t bits);

    std::vector<Object> m_objects;
    QHash<QString, Ref> m_strings;
    std::unordered_map<std::uint64_t, Ref> m_scalars[4];   // integers, reals, floats, UIDs
    Ref m_bools[2] = {~Ref(0), ~Ref(0)};
};

} // namespace qm
