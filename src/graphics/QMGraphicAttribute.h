#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

// One attribute that a graphic or a symbol offers to the inspector: the properties behind it,
// each with the expression format ("%@" stands for a variable identifier) that extracts the
// property from a value of the attribute's type.
class QMGraphicAttribute {
public:
    using Ptr = std::shared_ptr<const QMGraphicAttribute>;
    using PropertyExpressions = std::vector<std::pair<QString, QString>>; // in display order

    // One property, the attribute's own name, with the format "%@".
    static Ptr graphicAttributeWithName(const QString &name, const QString &description, int type);
    static Ptr graphicAttributeWithName(const QString &name, const QString &description, std::vector<int> types);
    static Ptr graphicAttributeWithName(const QString &name, const QString &description, int type,
                                        PropertyExpressions propertyExpressions);
    static Ptr graphicAttributeWithName(const QString &name, const QString &description, int type, int kind,
                                        PropertyExpressions propertyExpressions);
    static Ptr graphicAttributeWithName(const QString &name, const QString &description, std::vector<int> types,
                                        PropertyExpressions propertyExpressions);

    const QString &name() const { return m_name; }
    const QString &description() const { return m_description; }
    // The first is the attribute's type.
    const std::vector<int> &types() const { return m_types; }
    int kind() const { return m_kind; }
    const PropertyExpressions &propertyExpressions() const { return m_propertyExpressions; }
    bool hasType(int type) const;

    // "name!description!Type,Names!kind": what the inspector intersects and keys editors by.
    // The property expressions take no part, so neither do they in equality and hash.
    QString uniqueAttributeIdentifier() const;
    // The name of a value type code in identifiers; "!ErrorType!" for codes without one.
    static QString typeName(int type);
    // No for a null attribute.
    bool isEqual(const QMGraphicAttribute *other) const;
    friend bool operator==(const QMGraphicAttribute &a, const QMGraphicAttribute &b) { return a.isEqual(&b); }
    std::size_t hash() const;

    QMGraphicAttribute(QString name, QString description, std::vector<int> types, int kind,
                       PropertyExpressions propertyExpressions);

private:
    QString m_name;
    QString m_description;
    std::vector<int> m_types;
    int m_kind = 0;
    PropertyExpressions m_propertyExpressions;
};
