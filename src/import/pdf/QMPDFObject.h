#pragma once

#include <map>
#include <memory>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QMPDFStream;
class QMPDFObject;

using QMPDFArray = std::vector<QMPDFObject>;
using QMPDFDictionary = std::map<QString, QMPDFObject>;

// A PDF object after the bridge: null, numbers, names as strings, PDF strings as their raw
// bytes, dates (information dictionary only), arrays, dictionaries and streams. Arrays and
// dictionaries are shared between copies, so an object reached twice is held once.
class QMPDFObject {
public:
    enum class Type { None, Null, Integer, Real, String, Data, Date, Array, Dictionary, Stream };

    QMPDFObject() = default; // none: nothing could be bridged
    static QMPDFObject null();
    static QMPDFObject integer(qint64 value);
    static QMPDFObject real(double value);
    static QMPDFObject string(const QString &name);
    static QMPDFObject data(const QByteArray &bytes);
    static QMPDFObject date(const QDateTime &date);
    static QMPDFObject array(QMPDFArray elements);
    static QMPDFObject dictionary(QMPDFDictionary entries);
    static QMPDFObject stream(std::shared_ptr<QMPDFStream> stream);

    Type type() const { return Type(m_value.index()); }
    bool isNone() const { return type() == Type::None; }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isStream() const { return type() == Type::Stream; }

    // The number, or the fallback for anything else.
    double toDouble(double fallback = 0) const;
    // Integers as they are, reals truncated when in range; the fallback otherwise.
    qint64 toInteger(qint64 fallback = 0) const;
    // Empty values for other types.
    QString toString() const;
    QByteArray toData() const;
    QDateTime toDate() const;
    const QMPDFArray &toArray() const;
    const QMPDFDictionary &toDictionary() const;
    std::shared_ptr<QMPDFStream> toStream() const;

    // Entry of a dictionary, element of an array; none when absent.
    const QMPDFObject &value(const QString &key) const;
    const QMPDFObject &at(size_t index) const;
    size_t count() const; // elements of an array, entries of a dictionary

private:
    template <typename T>
    static QMPDFObject holding(T value)
    {
        QMPDFObject o;
        o.m_value = std::move(value);
        return o;
    }

    std::variant<std::monostate, std::nullptr_t, qint64, double, QString, QByteArray, QDateTime,
                 std::shared_ptr<const QMPDFArray>, std::shared_ptr<const QMPDFDictionary>,
                 std::shared_ptr<QMPDFStream>>
        m_value;
};
