/*
 * Converts a Value between its kinds and compares values. The scalar getters switch on the held
 * type and fall back to zero, false or a null string for kinds they cannot convert; text goes
 * through the parse functions, of which the two numeric ones share leadingNumber(). The geometry,
 * colour, object, list and map getters convert nothing and answer an empty or default result on a
 * type mismatch. Lists and maps sit behind shared pointers to const data, so their contents do not
 * change once stored.
 */
#include "platform/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qm {

// Truncates towards zero, so 3.9 gives 3 and -3.9 gives -3. Out-of-range input is clamped first,
// because casting such a double to an integer is undefined behaviour.
std::int64_t saturatingInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit)
        return INT64_MAX;
    // Strictly less, unlike the upper test: -2^63 is itself a valid int64, while 2^63 is not.
    if (d < -limit)
        return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

Value::Value(std::shared_ptr<Object> o)
{
    // A null pointer leaves m_data in its initial state instead of storing an object value that
    // points nowhere.
    if (o)
        m_data = std::move(o);
}

Value::Value(ValueList list) : m_data(std::make_shared<const ValueList>(std::move(list))) {}

Value::Value(ValueMap map) : m_data(std::make_shared<const ValueMap>(std::move(map))) {}

namespace {

// A static, because toList() returns a reference that must outlive the call.
const ValueList &emptyList()
{
    static const ValueList list;
    return list;
}

const ValueMap &emptyMap()
{
    static const ValueMap map;
    return map;
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The leading number of s as plain ASCII: optional sign, digits, optional fraction and
// exponent. Empty when s does not start with one (after white space).
std::string leadingNumber(const QString &s, bool allowFraction)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isSpace(s[i]))
        ++i;
    std::string text;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        // Only a minus is kept, since std::from_chars does not accept a leading plus.
        if (s[i] == u'-')
            text += '-';
        ++i;
    }
    // Appends ASCII digits to text and returns how many it took; a count of zero tells the caller
    // that none were there.
    auto digits = [&] {
        qsizetype start = i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            text += char(s[i++].unicode());
        return i - start;
    };
    qsizetype count = digits();
    if (allowFraction) {
        if (i < n && s[i] == u'.') {
            text += '.';
            ++i;
            count += digits();
        }
        // Digits may stand on either side of the point, so "5." and ".5" both pass, while "." or
        // "e5" is no number.
        if (count == 0)
            return {};
        if (i < n && (s[i] == u'e' || s[i] == u'E')) {
            qsizetype mark = i;
            // An exponent counts only if digits follow. For "2em" the added e is taken back and
            // the result is "2".
            std::string saved = text;
            text += 'e';
            ++i;
            if (i < n && (s[i] == u'+' || s[i] == u'-'))
                text += char(s[i++].unicode());
            if (digits() == 0) {
                i = mark;
                text = saved;
            }
        }
    }
    if (count == 0)
        return {};
    return text;
}

std::string shortestText(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "inf" : "-inf";
    char buffer[64];
    // Gives the shortest text that reads back as the same double, such as "0.1". That always fits
    // in 64 characters, so the error code needs no check.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

} // namespace

// Looks at one character after white space, a sign and leading zeros. "007" is true through its 7
// and "-1" through its 1; "0", "no" and "0.5" are false, the last because it stops at the point.
bool Value::parseBool(const QString &s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isSpace(s[i]))
        ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    while (i < n && s[i] == u'0')
        ++i;
    if (i >= n)
        return false;
    const QChar c = s[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// Stops at the first non-digit, so "12.7" gives 12.
std::int64_t Value::parseInt(const QString &s)
{
    const std::string text = leadingNumber(s, false);
    if (text.empty())
        return 0;
    std::int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves value unchanged, so the limit is chosen by sign:
    // "99999999999999999999" gives INT64_MAX.
    if (result.ec == std::errc::result_out_of_range)
        return text[0] == '-' ? INT64_MIN : INT64_MAX;
    return value;
}

// Text after the number is ignored: "1.5e3 m" gives 1500.
double Value::parseDouble(const QString &s)
{
    const std::string text = leadingNumber(s, true);
    if (text.empty())
        return 0;
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as strtod does.
        const auto e = text.find('e');
        const bool tiny = e != std::string::npos && text.find('-', e) != std::string::npos;
        if (tiny)
            return text[0] == '-' ? -0.0 : 0.0;
        return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data);
    case Type::Int:
        return std::get<std::int64_t>(m_data) != 0;
    case Type::Double:
        // NaN compares unequal to zero and so reads as true.
        return std::get<double>(m_data) != 0;
    case Type::String:
        return parseBool(std::get<QString>(m_data));
    default:
        return false;
    }
}

std::int64_t Value::toInt() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data) ? 1 : 0;
    case Type::Int:
        return std::get<std::int64_t>(m_data);
    case Type::Double:
        return saturatingInt64(std::get<double>(m_data));
    case Type::String:
        return parseInt(std::get<QString>(m_data));
    default:
        return 0;
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data) ? 1 : 0;
    case Type::Int:
        // Integers beyond 2^53 in magnitude may be rounded to the nearest double.
        return double(std::get<std::int64_t>(m_data));
    case Type::Double:
        return std::get<double>(m_data);
    case Type::String:
        return parseDouble(std::get<QString>(m_data));
    default:
        return 0;
    }
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data) ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Int:
        return QString::number(std::get<std::int64_t>(m_data));
    case Type::Double:
        return QString::fromStdString(shortestText(std::get<double>(m_data)));
    case Type::String:
        return std::get<QString>(m_data);
    default:
        return QString();
    }
}

Point Value::toPoint() const
{
    return type() == Type::Point ? std::get<Point>(m_data) : Point();
}

Size Value::toSize() const
{
    return type() == Type::Size ? std::get<Size>(m_data) : Size();
}

Rect Value::toRect() const
{
    return type() == Type::Rect ? std::get<Rect>(m_data) : Rect();
}

Color Value::toColor() const
{
    return type() == Type::Color ? std::get<Color>(m_data) : Color();
}

std::shared_ptr<Object> Value::toObject() const
{
    return type() == Type::Object ? std::get<std::shared_ptr<Object>>(m_data) : nullptr;
}

// The reference points into data shared by copies of this value, so it must not be kept after the
// last of them is gone or reassigned.
const ValueList &Value::toList() const &
{
    return type() == Type::List ? *std::get<std::shared_ptr<const ValueList>>(m_data) : emptyList();
}

const ValueMap &Value::toMap() const &
{
    return type() == Type::Map ? *std::get<std::shared_ptr<const ValueMap>>(m_data) : emptyMap();
}

bool operator==(const Value &a, const Value &b)
{
    using Type = Value::Type;
    if (a.isNumber() && b.isNumber()) {
        // One double makes the comparison a double one, so 1 equals 1.0. Large integers are
        // rounded on the way: 9007199254740993 equals 9007199254740992.0.
        if (a.type() == Type::Double || b.type() == Type::Double)
            return a.toDouble() == b.toDouble();
        return a.toInt() == b.toInt();
    }
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Type::List: {
        const auto &pa = std::get<std::shared_ptr<const ValueList>>(a.m_data);
        const auto &pb = std::get<std::shared_ptr<const ValueList>>(b.m_data);
        // Values sharing one list are equal without a walk through it, even if it holds a NaN.
        // Otherwise elements are compared with this same operator, so the number rules apply
        // inside lists too.
        return pa == pb || *pa == *pb;
    }
    case Type::Map: {
        const auto &pa = std::get<std::shared_ptr<const ValueMap>>(a.m_data);
        const auto &pb = std::get<std::shared_ptr<const ValueMap>>(b.m_data);
        return pa == pb || *pa == *pb;
    }
    default:
        // Objects compare by pointer: two separate objects with the same content are unequal.
        return a.m_data == b.m_data;
    }
}

const char *Value::typeName(Type type)
{
    // With no default case, compilers can warn when a new type lacks a name.
    switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Int: return "integer";
    case Type::Double: return "double";
    case Type::String: return "string";
    case Type::Point: return "point";
    case Type::Size: return "size";
    case Type::Rect: return "rect";
    case Type::Color: return "color";
    case Type::Object: return "object";
    case Type::List: return "list";
    case Type::Map: return "map";
    }
    return "unknown";
}

} // namespace qm
