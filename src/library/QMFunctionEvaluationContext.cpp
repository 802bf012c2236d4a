/*
 * Resolves names while a function is typed or evaluated. Value, type and existence queries for
 * variables share one linear search over the arguments, while function and constant queries are
 * forwarded to the outer context, or get an empty result when that pointer is null.
 */
#include "library/QMFunctionEvaluationContext.h"

#include "platform/Logger.h"

// Either out pointer may be null. The first argument with the name wins, so a later duplicate is
// hidden.
void QMFunctionEvaluationContext::getTypeValueForArgument(int *type, PLValue *value, const QString &name) const
{
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        if (m_arguments[i]->identifier() != name)
            continue;
        if (type)
            *type = m_arguments[i]->type();
        // Values pair with arguments by index: with two arguments and one value, the second
        // argument has a type but reads as a default PLValue.
        if (value)
            *value = m_hasValues && i < m_values.size() ? m_values[i] : PLValue();
        return;
    }
    // Type 0 marks an unknown name, which is what hasVariable tests for.
    if (type)
        *type = 0;
    if (value)
        *value = PLValue();
}

PLValue QMFunctionEvaluationContext::valueForVariable(const QString &name)
{
    if (!m_hasValues) {
        qm::Logger::log(QStringLiteral("valueForVariable called on type evaluation context"));
        return {};
    }
    PLValue value;
    getTypeValueForArgument(nullptr, &value, name);
    return value;
}

int QMFunctionEvaluationContext::typeForVariable(const QString &name)
{
    int type = 0;
    getTypeValueForArgument(&type, nullptr, name);
    return type;
}

bool QMFunctionEvaluationContext::hasVariable(const QString &name)
{
    return typeForVariable(name) != 0;
}

bool QMFunctionEvaluationContext::hasFunction(const QString &name)
{
    return m_context && m_context->hasFunction(name);
}

std::vector<int> QMFunctionEvaluationContext::argumentTypesForFunction(const QString &name)
{
    return m_context ? m_context->argumentTypesForFunction(name) : std::vector<int>();
}

int QMFunctionEvaluationContext::typeForFunction(const QString &name)
{
    return m_context ? m_context->typeForFunction(name) : 0;
}

PLValue QMFunctionEvaluationContext::valueForFunction(const QString &name, const std::vector<PLValue> &arguments)
{
    return m_context ? m_context->valueForFunction(name, arguments) : PLValue();
}

PLValue QMFunctionEvaluationContext::valueForConstant(const QString &name)
{
    return m_context ? m_context->valueForConstant(name) : PLValue();
}
