/*
 * Wraps each kind of PDF value in one variant and reads it back without throwing. The factories
 * fill the variant; the type is its index, so the Type enumerators must stay in the order of the
 * variant's alternatives. Readers given the wrong type return a fallback or an empty value, and
 * lookups return a shared none object, so calls can be chained through absent entries without
 * checks.
 */
#include "import/pdf/QMPDFObject.h"

#include <cmath>

namespace {
// Lookups return references, so an absent entry needs an object that outlives the call.
const QMPDFObject &noPDFObject()
{
    static const QMPDFObject none;
    return none;
}
} // namespace

QMPDFObject QMPDFObject::null()
{
    return holding(nullptr);
}

QMPDFObject QMPDFObject::integer(qint64 value)
{
    return holding(value);
}

QMPDFObject QMPDFObject::real(double value)
{
    return holding(value);
}

QMPDFObject QMPDFObject::string(const QString &name)
{
    return holding(name);
}

QMPDFObject QMPDFObject::data(const QByteArray &bytes)
{
    return holding(bytes);
}

QMPDFObject QMPDFObject::date(const QDateTime &date)
{
    return holding(date);
}

QMPDFObject QMPDFObject::array(QMPDFArray elements)
{
    // The elements are const once wrapped, so copies of the object can share them without one
    // changing another.
    return holding(std::make_shared<const QMPDFArray>(std::move(elements)));
}

QMPDFObject QMPDFObject::dictionary(QMPDFDictionary entries)
{
    return holding(std::make_shared<const QMPDFDictionary>(std::move(entries)));
}

QMPDFObject QMPDFObject::stream(std::shared_ptr<QMPDFStream> stream)
{
    QMPDFObject o;
    // A null pointer leaves the object as none, so an object that reports being a stream holds a
    // real one.
    if (stream)
        o.m_value = std::move(stream);
    return o;
}

double QMPDFObject::toDouble(double fallback) const
{
    // Integers beyond 2^53 may be rounded here, as a double cannot hold them all.
    if (auto i = std::get_if<qint64>(&m_value))
        return double(*i);
    if (auto d = std::get_if<double>(&m_value))
        return *d;
    return fallback;
}

qint64 QMPDFObject::toInteger(qint64 fallback) const
{
    if (auto i = std::get_if<qint64>(&m_value))
        return *i;
    if (auto d = std::get_if<double>(&m_value)) {
        // 2^63 as a double: beyond it the conversion is undefined.
        if (std::isfinite(*d) && std::fabs(*d) < 9.2233720368547758e18)
            return qint64(*d);
    }
    return fallback;
}

QString QMPDFObject::toString() const
{
    auto s = std::get_if<QString>(&m_value);
    return s ? *s : QString();
}

QByteArray QMPDFObject::toData() const
{
    auto d = std::get_if<QByteArray>(&m_value);
    return d ? *d : QByteArray();
}

QDateTime QMPDFObject::toDate() const
{
    auto d = std::get_if<QDateTime>(&m_value);
    return d ? *d : QDateTime();
}

const QMPDFArray &QMPDFObject::toArray() const
{
    static const QMPDFArray empty;
    auto a = std::get_if<std::shared_ptr<const QMPDFArray>>(&m_value);
    // The reference points into the shared array and stays valid only while some object still
    // holds it.
    return a ? **a : empty;
}

const QMPDFDictionary &QMPDFObject::toDictionary() const
{
    static const QMPDFDictionary empty;
    auto d = std::get_if<std::shared_ptr<const QMPDFDictionary>>(&m_value);
    return d ? **d : empty;
}

std::shared_ptr<QMPDFStream> QMPDFObject::toStream() const
{
    auto s = std::get_if<std::shared_ptr<QMPDFStream>>(&m_value);
    return s ? *s : nullptr;
}

const QMPDFObject &QMPDFObject::value(const QString &key) const
{
    // Only a dictionary object is searched; a stream object gives none for every key.
    const QMPDFDictionary &d = toDictionary();
    auto it = d.find(key);
    return it == d.end() ? noPDFObject() : it->second;
}

const QMPDFObject &QMPDFObject::at(size_t index) const
{
    const QMPDFArray &a = toArray();
    return index < a.size() ? a[index] : noPDFObject();
}

size_t QMPDFObject::count() const
{
    // Anything that is neither array nor dictionary counts 0, through the empty dictionary.
    return isArray() ? toArray().size() : toDictionary().size();
}
