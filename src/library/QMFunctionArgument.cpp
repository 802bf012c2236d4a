/*
 * Saves a function argument's identifier and type codes to a keyed archive and restores them; both
 * directions must use the same two keys.
 */
#include "library/QMFunctionArgument.h"

#include "expressions/PLValueType.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

QString QMFunctionArgument::description() const
{
    QString types;
    for (int type : m_types)
        types += QStringLiteral(" %1").arg(PLValueTypeName(type));
    // Two-argument arg() substitutes in one pass, so a "%2" inside the identifier stays as text.
    return QStringLiteral("(%1 : %2)").arg(m_identifier, types);
}

void QMFunctionArgument::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(qm::ArchiveValue(m_identifier), QStringLiteral("identifier"));
    qm::ArchiveValue::Array types;
    for (int type : m_types)
        types.emplace_back(type);
    coder.encodeObject(qm::ArchiveValue::array(std::move(types)), QStringLiteral("types"));
}

void QMFunctionArgument::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_identifier = coder.decodeString(QStringLiteral("identifier"));
    // Cleared before the nil check, so an archive without types leaves an empty list, not earlier
    // entries.
    m_types.clear();
    const qm::ArchiveValue types = coder.decodeObject(QStringLiteral("types"));
    if (types.isNil())
        return;
    for (const auto &type : types.toArray()) {
        // Codes are dropped one by one: 3, 12, -1 loads as just 3.
        const auto code = type.toInteger();
        // Only the language's type codes; anything else would reach the type checker.
        if (code >= 0 && code <= 11)
            m_types.push_back(int(code));
    }
}
