/*
 * Declares a name-resolving context that puts a function's arguments in front of an outer context.
 * The constructor chosen sets the mode: with values it can evaluate, without them it can report
 * types alone. Arguments and outer context can be replaced later, but the values and the mode flag
 * have no setter.
 */
#pragma once

#include <memory>
#include <vector>

#include "expressions/PLContextProtocol.h"
#include "library/QMFunctionArgument.h"

// The context a function's text is typed and evaluated in: only the arguments are
// variables; functions and constants come from the outer context.
class QMFunctionEvaluationContext : public PLContextProtocol {
public:
    using Arguments = std::vector<std::shared_ptr<QMFunctionArgument>>;

    QMFunctionEvaluationContext(Arguments arguments, std::vector<PLValue> values, PLContextProtocol *context)
        : m_context(context), m_arguments(std::move(arguments)), m_values(std::move(values)), m_hasValues(true) {}
    // A type-only context: asking for values logs and answers none.
    QMFunctionEvaluationContext(Arguments arguments, PLContextProtocol *context)
        : m_context(context), m_arguments(std::move(arguments)) {}

    void getTypeValueForArgument(int *type, PLValue *value, const QString &name) const;

    PLValue valueForVariable(const QString &name) override;
    int typeForVariable(const QString &name) override;
    bool hasVariable(const QString &name) override;
    std::optional<QString> closestAvailableIdentifierForIdentifier(const QString &) override { return std::nullopt; }
    bool hasFunction(const QString &name) override;
    std::vector<int> argumentTypesForFunction(const QString &name) override;
    int typeForFunction(const QString &name) override;
    PLValue valueForFunction(const QString &name, const std::vector<PLValue> &arguments) override;
    PLValue valueForConstant(const QString &name) override;

    PLContextProtocol *context() const { return m_context; }
    void setContext(PLContextProtocol *context) { m_context = context; }
    // The values are left as they are and stay paired by index, so a reordered list would read
    // other arguments' values.
    void setArguments(Arguments arguments) { m_arguments = std::move(arguments); }
    const Arguments &arguments() const { return m_arguments; }
    const std::vector<PLValue> &values() const { return m_values; }

private:
    // Not owned: the outer context must stay alive while this object uses it.
    PLContextProtocol *m_context = nullptr;
    Arguments m_arguments;
    std::vector<PLValue> m_values;
    // An empty m_values can't serve as this flag, since a function without arguments is evaluated
    // with an empty list.
    bool m_hasValues = false;
};
