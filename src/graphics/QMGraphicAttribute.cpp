/*
 * Builds the descriptors of graphic attributes: a name, a description, the type codes accepted, a
 * kind and the expressions that tie the attribute to properties. The factory overloads fill in
 * whatever the caller leaves out and end in one shared allocation through the constructor. Type
 * codes become names, the names go into one identifier string, and both equality and hash are
 * computed from that string, so the two agree by construction.
 */
#include "graphics/QMGraphicAttribute.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include <QHash>
#include <QStringList>

// Stores the parts as given, without checks: an empty type list is accepted, and hasType then
// answers false for every code.
QMGraphicAttribute::QMGraphicAttribute(QString name, QString description, std::vector<int> types, int kind,
                                       PropertyExpressions propertyExpressions)
    : m_name(std::move(name)), m_description(std::move(description)), m_types(std::move(types)), m_kind(kind),
      m_propertyExpressions(std::move(propertyExpressions))
{
}

QMGraphicAttribute::Ptr QMGraphicAttribute::graphicAttributeWithName(const QString &name, const QString &description,
                                                                     int type)
{
    // The braces matter: they make a list holding the one code, where parentheses would make a
    // list of that many zeros.
    return graphicAttributeWithName(name, description, std::vector<int>{type});
}

QMGraphicAttribute::Ptr QMGraphicAttribute::graphicAttributeWithName(const QString &name, const QString &description,
                                                                     std::vector<int> types)
{
    // Without expressions from the caller, the attribute gets a single entry under its own name,
    // with "%@" as the expression. Kind is 0.
    return std::make_shared<QMGraphicAttribute>(name, description, std::move(types), 0,
                                                PropertyExpressions{{name, QStringLiteral("%@")}});
}

QMGraphicAttribute::Ptr QMGraphicAttribute::graphicAttributeWithName(const QString &name, const QString &description,
                                                                     int type, PropertyExpressions propertyExpressions)
{
    return graphicAttributeWithName(name, description, type, 0, std::move(propertyExpressions));
}

QMGraphicAttribute::Ptr QMGraphicAttribute::graphicAttributeWithName(const QString &name, const QString &description,
                                                                     int type, int kind,
                                                                     PropertyExpressions propertyExpressions)
{
    return std::make_shared<QMGraphicAttribute>(name, description, std::vector<int>{type}, kind,
                                                std::move(propertyExpressions));
}

bool QMGraphicAttribute::hasType(int type) const
{
    // Exact match on the code; no code acts as a wildcard, not even 0.
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

QMGraphicAttribute::Ptr QMGraphicAttribute::graphicAttributeWithName(const QString &name, const QString &description,
                                                                     std::vector<int> types,
                                                                     PropertyExpressions propertyExpressions)
{
    return std::make_shared<QMGraphicAttribute>(name, description, std::move(types), 0,
                                                std::move(propertyExpressions));
}

QString QMGraphicAttribute::typeName(int type)
{
    // Compared as unsigned 32-bit codes: negative ones fall through to the error name.
    switch (std::uint32_t(type)) {
    case 0:
        return QStringLiteral("Unknown");
    case 2:
        return QStringLiteral("Number");
    case 3:
        return QStringLiteral("String");
    case 4:
        return QStringLiteral("Boolean");
    case 5:
        return QStringLiteral("Color");
    case 6:
        return QStringLiteral("Gradient");
    case 7:
        return QStringLiteral("Shadow");
    case 8:
        return QStringLiteral("Image");
    case 9:
        return QStringLiteral("Point");
    case 10:
        return QStringLiteral("Rectangle");
    case 11:
        return QStringLiteral("Size");
    // Code 1 and those above 11 land here too, so different unnamed codes share one name and look
    // alike in the identifier.
    default:
        return QStringLiteral("!ErrorType!");
    }
}

// For example, name "opacity", description "Opacity", types {2, 3} and kind 0 give
// "opacity!Opacity!Number,String!0". The order of the types counts, and the property expressions
// are left out, so attributes that differ only in those are equal.
QString QMGraphicAttribute::uniqueAttributeIdentifier() const
{
    QStringList names;
    for (int type : m_types)
        names.append(typeName(type));
    // One arg call with all four strings substitutes them in a single pass, so a "%2" inside a
    // name stays as it is; chained calls would replace it.
    return QStringLiteral("%1!%2!%3!%4").arg(m_name, m_description, names.join(QLatin1Char(',')), QString::number(m_kind));
}

bool QMGraphicAttribute::isEqual(const QMGraphicAttribute *other) const
{
    // Compares content, not addresses; null equals nothing.
    return other && uniqueAttributeIdentifier() == other->uniqueAttributeIdentifier();
}

std::size_t QMGraphicAttribute::hash() const
{
    // Must use the same string as isEqual, or equal attributes could hash apart.
    return std::size_t(qHash(uniqueAttributeIdentifier()));
}
