/*
 * Creates, compares and archives the reference to a provider. Equality and hash both rest on
 * key(), so they agree, and the name affects neither.
 */
#include "graphics/QMSymbolProviderID.h"

#include <QHash>

#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

QMSymbolProviderID::Ptr QMSymbolProviderID::symbolProviderIDWithIdentifier(const QString &identifier,
                                                                           const QString &name,
                                                                           const QString &package)
{
    auto id = std::make_shared<QMSymbolProviderID>();
    id->m_identifier = identifier;
    id->m_name = name;
    id->m_package = package;
    return id;
}

void QMSymbolProviderID::registerArchiveClasses()
{
    // This name must stay the same as the one archiveClassName() returns.
    qm::ArchiveClassRegistry::registerClass<QMSymbolProviderID>(QStringLiteral("QMSymbolProviderID"),
                                                                QStringLiteral("NSObject"));
}

QString QMSymbolProviderID::key() const
{
    // The leading dot keeps cases apart: package "lib" with identifier "a" gives "lib.a", while
    // identifier "lib.a" without a package gives ".lib.a".
    if (!m_package.isEmpty())
        return m_package + QLatin1Char('.') + m_identifier;
    return QLatin1Char('.') + m_identifier;
}

std::size_t QMSymbolProviderID::hash() const
{
    return qHash(key());
}

void QMSymbolProviderID::encodeWithCoder(qm::KeyedArchiver &coder)
{
    // A null string is written as an empty archive value, but an empty non-null string as a
    // string.
    const auto object = [](const QString &s) { return s.isNull() ? qm::ArchiveValue() : qm::ArchiveValue(s); };
    coder.encodeObject(object(m_identifier), QStringLiteral("identifier"));
    coder.encodeObject(object(m_name), QStringLiteral("name"));
    coder.encodeObject(object(m_package), QStringLiteral("package"));
}

void QMSymbolProviderID::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // The keys must match those in encodeWithCoder, or the fields are not restored.
    m_identifier = coder.decodeString(QStringLiteral("identifier"));
    m_name = coder.decodeString(QStringLiteral("name"));
    m_package = coder.decodeString(QStringLiteral("package"));
}

bool isEqualSymbolProviderID(const QMSymbolProviderID *a, const QMSymbolProviderID *b)
{
    // With a null on either side, the result is true only when both are null; past this check both
    // can be dereferenced.
    if (!a || !b)
        return a == b;
    return a->isEqual(*b);
}
