/*
 * Builds a binary property list in two phases: the add calls collect objects in one table and
 * return their indexes, then write serialises that table. Containers hold only indexes, so
 * whatever they name must be in the table when write runs. Equal scalars, booleans and strings
 * share one entry, while data, arrays and dictionaries get a new one on each call. The output is a
 * header, the objects, their offsets and a 32-byte trailer from which a reader finds the rest.
 */
#include "platform/BinaryPlistWriter.h"

#include <cstring>

namespace qm {

namespace {

// Picks the narrowest of the widths 1, 2, 4 and 8 that holds v: 255 gives 1, 256 gives 2, 65536
// gives 4.
unsigned bytesFor(std::uint64_t v)
{
    if (v <= 0xFF)
        return 1;
    if (v <= 0xFFFF)
        return 2;
    if (v <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

// Expects a width from bytesFor; whatever is not 1, 2 or 4 yields 3.
unsigned log2Of(unsigned n)
{
    return n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : 3;
}

// Writes the low n bytes, highest first: 0x0102 with n = 2 gives 01 02. Higher bytes are dropped,
// so n must be wide enough.
void appendBigEndian(QByteArray &out, std::uint64_t v, unsigned n)
{
    for (unsigned i = n; i-- > 0;)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A marker with its count: in the low nibble, or 0xF followed by an integer object.
void appendMarker(QByteArray &out, unsigned type, std::uint64_t count)
{
    // A count of 15 can't go inline, because the nibble 0xF announces the integer form.
    if (count < 15) {
        out.append(char((type << 4) | unsigned(count)));
        return;
    }
    // An ASCII string of 300 characters starts 5F 11 01 2C.
    out.append(char((type << 4) | 0xF));
    const unsigned n = bytesFor(count);
    out.append(char(0x10 | log2Of(n)));
    appendBigEndian(out, count, n);
}

} // namespace

BinaryPlistWriter::Ref BinaryPlistWriter::add(Object object)
{
    m_objects.push_back(std::move(object));
    return m_objects.size() - 1;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(Type type, std::uint64_t bits)
{
    // One table per type keeps integer 1 and UID 1 apart although their bits are equal.
    const int table = type == Type::Integer ? 0 : type == Type::Real ? 1 : type == Type::Float ? 2 : 3;
    auto [it, inserted] = m_scalars[table].try_emplace(bits, 0);
    if (inserted) {
        Object o(type);
        o.bits = bits;
        // Replaces the placeholder 0 with the real index; add touches only m_objects, so the
        // iterator stays valid.
        it->second = add(std::move(o));
    }
    return it->second;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    Ref &ref = m_bools[value ? 1 : 0];
    // All ones means not added yet, as 0 is a valid index.
    if (ref == ~Ref(0)) {
        Object o(Type::Bool);
        o.bits = value ? 1 : 0;
        ref = add(std::move(o));
    }
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(std::int64_t value)
{
    return addScalar(Type::Integer, std::uint64_t(value));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double value)
{
    // Keyed by bit pattern, so 0.0 and -0.0 stay separate objects.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return addScalar(Type::Real, bits);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addFloat(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return addScalar(Type::Float, bits);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(std::uint64_t value)
{
    return addScalar(Type::Uid, value);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const QString &value)
{
    auto it = m_strings.constFind(value);
    if (it != m_strings.constEnd())
        return *it;
    Object o(Type::String);
    bool ascii = true;
    for (QChar c : value)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        o.bytes = value.toLatin1();
    } else {
        // One character outside ASCII puts the whole string in UTF-16, high byte first.
        o.utf16 = true;
        o.bytes.reserve(value.size() * 2);
        for (QChar c : value) {
            o.bytes.append(char(c.unicode() >> 8));
            o.bytes.append(char(c.unicode() & 0xFF));
        }
    }
    const Ref ref = add(std::move(o));
    m_strings.insert(value, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(const QByteArray &value)
{
    Object o(Type::Data);
    o.bytes = value;
    return add(std::move(o));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(const std::vector<Ref> &items)
{
    Object o(Type::Array);
    o.refs = items;
    return add(std::move(o));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(const std::vector<std::pair<Ref, Ref>> &entries)
{
    Object o(Type::Dictionary);
    o.refs.reserve(entries.size() * 2);
    // The format wants every key before the first value: (k1, v1), (k2, v2) is stored as k1 k2 v1
    // v2.
    for (const auto &e : entries)
        o.refs.push_back(e.first);
    for (const auto &e : entries)
        o.refs.push_back(e.second);
    return add(std::move(o));
}

QByteArray BinaryPlistWriter::write(Ref top) const
{
    QByteArray out("bplist00");
    // Sized by the highest index, not the count: 256 objects still fit one-byte references.
    const unsigned refSize = bytesFor(m_objects.empty() ? 0 : m_objects.size() - 1);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(m_objects.size());
    for (const Object &o : m_objects) {
        offsets.push_back(std::uint64_t(out.size()));
        switch (o.type) {
        case Type::Bool:
            out.append(char(o.bits ? 0x09 : 0x08));
            break;
        case Type::Integer: {
            // Negative numbers take eight bytes, as readers take those as signed.
            const unsigned n = std::int64_t(o.bits) < 0 ? 8 : bytesFor(o.bits);
            out.append(char(0x10 | log2Of(n)));
            appendBigEndian(out, o.bits, n);
            break;
        }
        case Type::Real:
            out.append(char(0x23));
            appendBigEndian(out, o.bits, 8);
            break;
        case Type::Float:
            out.append(char(0x22));
            appendBigEndian(out, o.bits, 4);
            break;
        case Type::String:
            // UTF-16 strings count code units, hence half the byte length.
            appendMarker(out, o.utf16 ? 0x6 : 0x5, o.utf16 ? o.bytes.size() / 2 : o.bytes.size());
            out.append(o.bytes);
            break;
        case Type::Data:
            appendMarker(out, 0x4, std::uint64_t(o.bytes.size()));
            out.append(o.bytes);
            break;
        case Type::Uid: {
            const unsigned n = bytesFor(o.bits);
            // Unlike integers, a UID stores its width less one: four bytes give 0x83.
            out.append(char(0x80 | (n - 1)));
            appendBigEndian(out, o.bits, n);
            break;
        }
        case Type::Array:
        case Type::Dictionary: {
            const bool dict = o.type == Type::Dictionary;
            // The count is of pairs, though twice as many references follow.
            appendMarker(out, dict ? 0xD : 0xA, dict ? o.refs.size() / 2 : o.refs.size());
            for (Ref r : o.refs)
                appendBigEndian(out, r, refSize);
            break;
        }
        }
    }
    const std::uint64_t table = std::uint64_t(out.size());
    // Each object starts before the table, so a width that holds the table's position holds all
    // offsets.
    const unsigned offsetSize = bytesFor(table);
    for (std::uint64_t offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, m_objects.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, table, 8);
    return out;
}

} // namespace qm
