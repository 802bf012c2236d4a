#include "graphics/QMGraphicAttribute.h"

#include <algorithm>

QMGraphicAttribute::QMGraphicAttribute(QString name, QString description, std::vector<int> types, int kind,
                                       PropertyExpressions propertyExpressions)
    : m_name(std::move(name)), m_description(std::move(description)), m_types(std::move(types)), m_kind(kind),
      m_propertyExpressions(std::move(propertyExpressions))
{
}

QMGraphicAttribute::Ptr QMGraphicAttribute::graphicAttributeWithName(const QString &name, const QString &description,
                                                                     int type)
{
    return graphicAttributeWithName(name, description, std::vector<int>{type});
}

QMGraphicAttribute::Ptr QMGraphicAttribute::graphicAttributeWithName(const QString &name, const QString &description,
                                                                     std::vector<int> types)
{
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
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}
