/*
 * Builds a class's key table by laying its own keys over a copy of the superclass's, so key
 * lookups need no walk up the chain.
 */
#include "platform/KVClass.h"

#include "platform/KVObject.h"

namespace qm {

KVClass::KVClass(QString name, const KVClass *superclass, std::vector<KVKey> keys)
    : m_name(std::move(name)), m_superclass(superclass)
{
    // A copy is taken, so the superclass has to be fully built first.
    if (superclass)
        m_keys = superclass->m_keys;
    for (KVKey &key : keys) {
        // Copied first, as the key is moved from in the same call.
        const QString keyName = key.name;
        m_keys.insertOrAssign(keyName, std::move(key));
    }
}

bool KVClass::isSubclassOf(const KVClass &other) const
{
    // Classes are compared by address, so each needs one lasting KVClass object.
    for (const KVClass *c = this; c; c = c->m_superclass)
        if (c == &other)
            return true;
    return false;
}

namespace kvdetail {

void reportMismatch(const KVObject &object, const QString &key, const Value &value, Value::Type expected)
{
    Logger::assertFailed(QStringLiteral("[%1 setValueForKey]: a value of type %2 does not fit the key %3 of type %4.")
                             .arg(object.kvClass().name(), QString::fromLatin1(Value::typeName(value.type())), key,
                                  QString::fromLatin1(Value::typeName(expected))));
}

void forwardNil(KVObject &object, const QString &key)
{
    object.setNilValueForKey(key);
}

} // namespace kvdetail

} // namespace qm
