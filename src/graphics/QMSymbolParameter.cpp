/*
 * Stores what describes one symbol parameter and derives its type from the attributes instead of
 * keeping a separate field. The first type code of the first attribute decides; nameOfType turns
 * that code into text, and description combines it with the identifier.
 */
#include "graphics/QMSymbolParameter.h"

// The initializers follow the declaration order of the members, which differs from the order of
// the arguments.
QMSymbolParameter::QMSymbolParameter(QString identifier, std::shared_ptr<qm::Object> object,
                                     std::vector<QMGraphicAttribute::Ptr> attributes, Limits propertyLimits,
                                     qm::Value defaultValue, DefaultValues propertyDefaultValues, bool isSymbolFrame)
    : m_isSymbolFrame(isSymbolFrame), m_identifier(std::move(identifier)), m_object(std::move(object)),
      m_attributes(std::move(attributes)), m_propertyLimits(std::move(propertyLimits)),
      m_propertyDefaultValues(std::move(propertyDefaultValues)), m_defaultValue(std::move(defaultValue))
{
}

QMSymbolParameter::Ptr QMSymbolParameter::symbolParameterWithIdentifier(
    QString identifier, std::shared_ptr<qm::Object> object, std::vector<QMGraphicAttribute::Ptr> attributes,
    Limits propertyLimits, qm::Value defaultValue, DefaultValues propertyDefaultValues, bool isSymbolFrame)
{
    return std::make_shared<QMSymbolParameter>(std::move(identifier), std::move(object), std::move(attributes),
                                               std::move(propertyLimits), std::move(defaultValue),
                                               std::move(propertyDefaultValues), isSymbolFrame);
}

int QMSymbolParameter::type() const
{
    // The checks must stay in this order: front() needs a non-empty list, and types() a non-null
    // attribute.
    if (m_attributes.empty() || !m_attributes.front() || m_attributes.front()->types().empty())
        return 0;
    return m_attributes.front()->types().front();
}

QString QMSymbolParameter::nameOfType(int type)
{
    static const char *const names[] = {"Number", "String", "Boolean", "Color", "Gradient",
                                        "Shadow", "Image",  "Point",   "Rectangle", "Size"};
    if (type == 0)
        return QStringLiteral("Unknown");
    // The table starts at code 2: 5 reads names[3], "Color", and 11 reads names[9], "Size". Code 1
    // has no entry and falls through to the error text. A new name needs the upper bound raised
    // with it.
    if (type >= 2 && type <= 11)
        return QString::fromLatin1(names[type - 2]);
    return QStringLiteral("!ErrorType!");
}

QString QMSymbolParameter::description() const
{
    return QStringLiteral("QMSymbolParameter(%1: %2)").arg(m_identifier, nameOfType(type()));
}
