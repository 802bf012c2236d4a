#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include <QString>

#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/Rect.h"

namespace qm {

class Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<QString, Value>; // sorted by key, so iteration is deterministic

// A small variant for key-value coding, notification user info and user defaults.
// Lists and maps are shared and immutable, so copying a Value never copies them.
// Conversions follow the platform's number objects: bool, integer and double convert into
// each other (doubles to integers truncate and saturate; NaN gives 0), and strings read as
// numbers the way the platform's strings do ("12abc" is 12, "YES" is true).
class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Point, Size, Rect, Color, Object, List, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_data(b) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    Value(I i) : m_data(saturate(i)) {}
    template <class E>
        requires std::is_enum_v<E>
    Value(E e) : Value(static_cast<std::underlying_type_t<E>>(e)) {}
    Value(double d) : m_data(d) {}
    Value(float f) : m_data(double(f)) {}
    Value(const QString &s) : m_data(s) {}
    Value(QString &&s) : m_data(std::move(s)) {}
    Value(const char *utf8) : m_data(QString::fromUtf8(utf8)) {}
    Value(Point p) : m_data(p) {}
    Value(Size s) : m_data(s) {}
    Value(const Rect &r) : m_data(r) {}
    Value(const Color &c) : m_data(c) {}
    Value(std::shared_ptr<Object> o);
    template <class T>
        requires(std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>)
    Value(const std::shared_ptr<T> &o) : Value(std::static_pointer_cast<Object>(o)) {}
    Value(ValueList list);
    Value(ValueMap map);

    Type type() const { return Type(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Bool || type() == Type::Int || type() == Type::Double; }

    bool toBool() const;
    std::int64_t toInt() const;
    double toDouble() const;
    // Strings as they are; numbers in their shortest form ("1", "0.5"; booleans "1"/"0");
    // a null string for everything else.
    QString toString() const;
    // The zero value for any other type.
    Point toPoint() const;
    Size toSize() const;
    Rect toRect() const;
    Color toColor() const;
    // Null for any other type.
    std::shared_ptr<Object> toObject() const;
    template <class T>
    std::shared_ptr<T> toObject() const
    {
        return std::dynamic_pointer_cast<T>(toObject());
    }
    // Empty for any other type. On a temporary they return copies, so
    // `for (auto &v : defaults.objectForKey(k).toList())` does not dangle.
    const ValueList &toList() const &;
    const ValueMap &toMap() const &;
    ValueList toList() && { return static_cast<const Value &>(*this).toList(); }
    ValueMap toMap() && { return static_cast<const Value &>(*this).toMap(); }

    // Numbers compare by value across bool, integer and double; objects by identity;
    // lists and maps element by element.
    friend bool operator==(const Value &a, const Value &b);

    static const char *typeName(Type type);

    // The string reading of the platform's strings, shared with the user defaults.
    static bool parseBool(const QString &s);
    static std::int64_t parseInt(const QString &s);
    static double parseDouble(const QString &s);

private:
    template <class I>
    static std::int64_t saturate(I i)
    {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            return i > static_cast<I>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(i);
        } else {
            return static_cast<std::int64_t>(i);
        }
    }

    using Storage = std::variant<std::monostate, bool, std::int64_t, double, QString, Point, Size, Rect, Color,
                                 std::shared_ptr<Object>, std::shared_ptr<const ValueList>,
                                 std::shared_ptr<const ValueMap>>;
    Storage m_data;
};

// Converting doubles that may come from outside to integers without undefined behaviour.
std::int64_t saturatingInt64(double d);

} // namespace qm
