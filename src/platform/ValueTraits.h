#pragma once

#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include <QStringList>

#include "platform/OrderedSet.h"
#include "platform/Value.h"

namespace qm {

// How a C++ type maps onto Value for key-value coding:
//   type          the Value type the C++ type is stored as
//   nilAllowed    whether a null Value reads as the type's empty value (else it is refused)
//   toValue(t)    boxing
//   fromValue(v)  unboxing; empty when v does not fit (never for a null v when nilAllowed)
// Numbers convert into each other and read strings as the platform's strings do; integers
// saturate at their type's range.
template <class T, class = void>
struct ValueTraits;

template <>
struct ValueTraits<Value> {
    static constexpr Value::Type type = Value::Type::Null; // any
    static constexpr bool nilAllowed = true;
    static Value toValue(const Value &v) { return v; }
    static std::optional<Value> fromValue(const Value &v) { return v; }
};

template <>
struct ValueTraits<bool> {
    static constexpr Value::Type type = Value::Type::Bool;
    static constexpr bool nilAllowed = false;
    static Value toValue(bool b) { return Value(b); }
    static std::optional<bool> fromValue(const Value &v)
    {
        if (v.isNumber() || v.type() == Value::Type::String)
            return v.toBool();
        return std::nullopt;
    }
};

template <class I>
struct ValueTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr Value::Type type = Value::Type::Int;
    static constexpr bool nilAllowed = false;
    static Value toValue(I i) { return Value(i); }
    static std::optional<I> fromValue(const Value &v)
    {
        if (!v.isNumber() && v.type() != Value::Type::String)
            return std::nullopt;
        if constexpr (std::is_unsigned_v<I>) {
            if (v.type() == Value::Type::Double) {
                const double d = v.toDouble();
                if (!(d > 0))
                    return I(0);
                if (d >= double(std::numeric_limits<I>::max()))
                    return std::numeric_limits<I>::max();
                return I(d);
            }
            const std::int64_t i = v.toInt();
            if (i <= 0)
                return I(0);
            if (std::uint64_t(i) > std::uint64_t(std::numeric_limits<I>::max()))
                return std::numeric_limits<I>::max();
            return I(i);
        } else {
            const std::int64_t i = v.toInt();
            if (i < std::int64_t(std::numeric_limits<I>::min()))
                return std::numeric_limits<I>::min();
            if (i > std::int64_t(std::numeric_limits<I>::max()))
                return std::numeric_limits<I>::max();
            return I(i);
        }
    }
};

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using Underlying = std::underlying_type_t<E>;
    static constexpr Value::Type type = Value::Type::Int;
    static constexpr bool nilAllowed = false;
    static Value toValue(E e) { return Value(static_cast<Underlying>(e)); }
    static std::optional<E> fromValue(const Value &v)
    {
        auto u = ValueTraits<Underlying>::fromValue(v);
        return u ? std::optional<E>(static_cast<E>(*u)) : std::nullopt;
    }
};

template <class F>
struct ValueTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr Value::Type type = Value::Type::Double;
    static constexpr bool nilAllowed = false;
    static Value toValue(F f) { return Value(double(f)); }
    static std::optional<F> fromValue(const Value &v)
    {
        if (v.isNumber() || v.type() == Value::Type::String)
            return F(v.toDouble());
        return std::nullopt;
    }
};

template <>
struct ValueTraits<QString> {
    static constexpr Value::Type type = Value::Type::String;
    static constexpr bool nilAllowed = true;
    static Value toValue(const QString &s) { return Value(s); }
    static std::optional<QString> fromValue(const Value &v)
    {
        if (v.isNull())
            return QString();
        if (v.type() == Value::Type::String)
            return v.toString();
        return std::nullopt;
    }
};

#define QM_VALUE_TRAITS_EXACT(CppType, ValueType, getter)                                          \
    template <>                                                                                    \
    struct ValueTraits<CppType> {                                                                  \
        static constexpr Value::Type type = Value::Type::ValueType;                                \
        static constexpr bool nilAllowed = false;                                                  \
        static Value toValue(const CppType &t) { return Value(t); }                                \
        static std::optional<CppType> fromValue(const Value &v)                                    \
        {                                                                                          \
            if (v.type() == Value::Type::ValueType)                                                \
                return v.getter();                                                                 \
            return std::nullopt;                                                                   \
        }                                                                                          \
    };
QM_VALUE_TRAITS_EXACT(Point, Point, toPoint)
QM_VALUE_TRAITS_EXACT(Size, Size, toSize)
QM_VALUE_TRAITS_EXACT(Rect, Rect, toRect)
QM_VALUE_TRAITS_EXACT(Color, Color, toColor)
#undef QM_VALUE_TRAITS_EXACT

template <class U>
struct ValueTraits<std::shared_ptr<U>, std::enable_if_t<std::is_base_of_v<Object, U>>> {
    static constexpr Value::Type type = Value::Type::Object;
    static constexpr bool nilAllowed = true;
    static Value toValue(const std::shared_ptr<U> &p) { return Value(std::static_pointer_cast<Object>(p)); }
    static std::optional<std::shared_ptr<U>> fromValue(const Value &v)
    {
        if (v.isNull())
            return std::shared_ptr<U>();
        if (v.type() != Value::Type::Object)
            return std::nullopt;
        auto p = std::dynamic_pointer_cast<U>(v.toObject());
        return p ? std::optional<std::shared_ptr<U>>(std::move(p)) : std::nullopt;
    }
};

// Back references: boxed through the object's owning shared_ptr (null when it has none).
template <class U>
struct ValueTraits<U *, std::enable_if_t<std::is_base_of_v<Object, U>>> {
    static constexpr Value::Type type = Value::Type::Object;
    static constexpr bool nilAllowed = true;
    static Value toValue(U *p)
    {
        return p ? Value(std::shared_ptr<Object>(static_cast<Object *>(p)->weak_from_this().lock())) : Value();
    }
    static std::optional<U *> fromValue(const Value &v)
    {
        if (v.isNull())
            return static_cast<U *>(nullptr);
        if (v.type() != Value::Type::Object)
            return std::nullopt;
        U *p = dynamic_cast<U *>(v.toObject().get());
        return p ? std::optional<U *>(p) : std::nullopt;
    }
};

template <class T>
struct ValueTraits<std::vector<T>> {
    static constexpr Value::Type type = Value::Type::List;
    static constexpr bool nilAllowed = true;
    static Value toValue(const std::vector<T> &list)
    {
        ValueList values;
        values.reserve(list.size());
        for (const auto &t : list)
            values.push_back(ValueTraits<T>::toValue(t));
        return Value(std::move(values));
    }
    static std::optional<std::vector<T>> fromValue(const Value &v)
    {
        if (v.isNull())
            return std::vector<T>();
        if (v.type() != Value::Type::List)
            return std::nullopt;
        std::vector<T> result;
        result.reserve(v.toList().size());
        for (const Value &element : v.toList()) {
            if (element.isNull() && !ValueTraits<T>::nilAllowed)
                return std::nullopt;
            auto t = ValueTraits<T>::fromValue(element);
            if (!t)
                return std::nullopt;
            result.push_back(std::move(*t));
        }
        return result;
    }
};

// Insertion-ordered sets box as lists; unboxing drops repeated elements.
template <class T>
struct ValueTraits<OrderedSet<T>> {
    static constexpr Value::Type type = Value::Type::List;
    static constexpr bool nilAllowed = true;
    static Value toValue(const OrderedSet<T> &set)
    {
        ValueList values;
        values.reserve(set.size());
        for (const auto &t : set)
            values.push_back(ValueTraits<T>::toValue(t));
        return Value(std::move(values));
    }
    static std::optional<OrderedSet<T>> fromValue(const Value &v)
    {
        auto list = ValueTraits<std::vector<T>>::fromValue(v);
        if (!list)
            return std::nullopt;
        return OrderedSet<T>(list->begin(), list->end());
    }
};

template <>
struct ValueTraits<QStringList> {
    static constexpr Value::Type type = Value::Type::List;
    static constexpr bool nilAllowed = true;
    static Value toValue(const QStringList &list)
    {
        ValueList values;
        values.reserve(size_t(list.size()));
        for (const auto &s : list)
            values.emplace_back(s);
        return Value(std::move(values));
    }
    static std::optional<QStringList> fromValue(const Value &v)
    {
        if (v.isNull())
            return QStringList();
        if (v.type() != Value::Type::List)
            return std::nullopt;
        QStringList result;
        for (const Value &element : v.toList()) {
            if (element.type() != Value::Type::String)
                return std::nullopt;
            result.push_back(element.toString());
        }
        return result;
    }
};

template <>
struct ValueTraits<ValueMap> {
    static constexpr Value::Type type = Value::Type::Map;
    static constexpr bool nilAllowed = true;
    static Value toValue(const ValueMap &map) { return Value(map); }
    static std::optional<ValueMap> fromValue(const Value &v)
    {
        if (v.isNull())
            return ValueMap();
        if (v.type() != Value::Type::Map)
            return std::nullopt;
        return v.toMap();
    }
};

} // namespace qm
