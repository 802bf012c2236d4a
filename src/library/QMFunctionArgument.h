/*
 * Holds one argument of a user function as an identifier and a list of type codes whose front
 * entry is the type in force. Both factories end in the same constructor, and type() reads the
 * list anew at each call, so replacing the list also changes what isEqual compares and what an
 * evaluation context reports for the name.
 */
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/Archivable.h"
#include "platform/Object.h"

// One argument of a user function: its name and admissible types, the current choice first.
class QMFunctionArgument : public qm::Object, public qm::Archivable {
public:
    QMFunctionArgument() = default;
    QMFunctionArgument(const QString &identifier, std::vector<int> types)
        : m_identifier(identifier), m_types(std::move(types)) {}
    static std::shared_ptr<QMFunctionArgument> functionArgumentWithIdentifier(const QString &identifier, int type)
    {
        return std::make_shared<QMFunctionArgument>(identifier, std::vector<int>{type});
    }
    static std::shared_ptr<QMFunctionArgument> functionArgumentWithIdentifierAlternativeTypes(
        const QString &identifier, std::vector<int> types)
    {
        return std::make_shared<QMFunctionArgument>(identifier, std::move(types));
    }

    // The first type, or number when there is none.
    int type() const { return m_types.empty() ? 2 : m_types.front(); }
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    const std::vector<int> &types() const { return m_types; }
    void setTypes(std::vector<int> types) { m_types = std::move(types); }

    // Same identifier and same type.
    bool isEqual(const QMFunctionArgument &other) const
    {
        // Compares types in force, not whole lists: {2, 6} equals {2}, and an empty list equals
        // {2} as well, because type() answers 2 for it.
        return m_identifier == other.m_identifier && type() == other.type();
    }
    QString description() const;

    QString archiveClassName() const override { return QStringLiteral("QMFunctionArgument"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    QString m_identifier;
    std::vector<int> m_types;
};
