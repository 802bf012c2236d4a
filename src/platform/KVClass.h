#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/Logger.h"
#include "platform/OrderedMap.h"
#include "platform/ValueTraits.h"

namespace qm {

class KVObject;

// One key of a class: how to read and write it as a Value, its type, and the keys whose
// changes change it too (observers of this key hear about those).
struct KVKey {
    QString name;
    Value::Type type = Value::Type::Null;
    std::function<Value(const KVObject &)> getter;
    std::function<void(KVObject &, const Value &)> setter; // empty for read-only keys
    QStringList affectedBy;

    bool isReadOnly() const { return !setter; }
};

// The key table of one class: its own keys and those inherited from its superclass, in
// declaration order (superclass first). A subclass that declares an inherited key replaces it.
class KVClass {
public:
    KVClass(QString name, const KVClass *superclass, std::vector<KVKey> keys);

    const QString &name() const { return m_name; }
    const KVClass *superclass() const { return m_superclass; }
    // Null when the class has no such key.
    const KVKey *key(const QString &name) const { return m_keys.get(name); }
    const OrderedMap<QString, KVKey> &keys() const { return m_keys; }
    // True for this class and its subclasses.
    bool isSubclassOf(const KVClass &other) const;

private:
    QString m_name;
    const KVClass *m_superclass;
    OrderedMap<QString, KVKey> m_keys;
};

namespace kvdetail {
void reportMismatch(const KVObject &object, const QString &key, const Value &value, Value::Type expected);
void forwardNil(KVObject &object, const QString &key);
} // namespace kvdetail

// A key with a getter of T returning R and a setter of T taking S; the conversions come
// from ValueTraits. A null value for a scalar goes to setNilValueForKey(); a value of the
// wrong type is logged ("ASSERT FAILED: …") and ignored.
template <class T, class R, class S>
KVKey kvProperty(const QString &name, R (T::*getter)() const, void (T::*setter)(S), QStringList affectedBy = {})
{
    static_assert(std::is_base_of_v<KVObject, T>);
    using G = std::remove_cvref_t<R>;
    using A = std::remove_cvref_t<S>;
    KVKey key;
    key.name = name;
    key.type = ValueTraits<G>::type;
    key.getter = [getter](const KVObject &o) { return ValueTraits<G>::toValue((static_cast<const T &>(o).*getter)()); };
    key.setter = [setter, name](KVObject &o, const Value &v) {
        if (v.isNull() && !ValueTraits<A>::nilAllowed) {
            kvdetail::forwardNil(o, name);
            return;
        }
        auto converted = ValueTraits<A>::fromValue(v);
        if (!converted) {
            kvdetail::reportMismatch(o, name, v, ValueTraits<A>::type);
            return;
        }
        (static_cast<T &>(o).*setter)(std::move(*converted));
    };
    key.affectedBy = std::move(affectedBy);
    return key;
}

template <class T, class R>
KVKey kvReadOnly(const QString &name, R (T::*getter)() const, QStringList affectedBy = {})
{
    static_assert(std::is_base_of_v<KVObject, T>);
    using G = std::remove_cvref_t<R>;
    KVKey key;
    key.name = name;
    key.type = ValueTraits<G>::type;
    key.getter = [getter](const KVObject &o) { return ValueTraits<G>::toValue((static_cast<const T &>(o).*getter)()); };
    key.affectedBy = std::move(affectedBy);
    return key;
}

// A key with hand-written conversions; an empty setter makes it read-only.
template <class T>
KVKey kvCustom(const QString &name, Value::Type type, std::function<Value(const T &)> getter,
               std::function<void(T &, const Value &)> setter = {}, QStringList affectedBy = {})
{
    static_assert(std::is_base_of_v<KVObject, T>);
    KVKey key;
    key.name = name;
    key.type = type;
    key.getter = [getter = std::move(getter)](const KVObject &o) { return getter(static_cast<const T &>(o)); };
    if (setter)
        key.setter = [setter = std::move(setter)](KVObject &o, const Value &v) { setter(static_cast<T &>(o), v); };
    key.affectedBy = std::move(affectedBy);
    return key;
}

} // namespace qm
