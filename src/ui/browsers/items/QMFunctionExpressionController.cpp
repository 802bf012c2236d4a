/*
 * Keeps a function's expression text, its argument strip and the user's argument choices in step.
 * Text travels through compileText, which gives the stored preferences to the provider's inference
 * and shows the arguments that come back. A change in the strip travels the other way:
 * didChangeArgumentsInList stores it in the preferences and then has the text tried again. Both
 * directions share the preferences map, keyed by argument identifier.
 */
#include "ui/browsers/items/QMFunctionExpressionController.h"

#include "library/QMFunctionArgument.h"
#include "library/QMValueProviderFunction.h"

void QMFunctionExpressionController::setArgumentListView(QMArgumentList *list)
{
    m_argumentList = list;
    if (list)
        list->setDelegate(this);
}

QMFunctionArguments QMFunctionExpressionController::providerArguments() const
{
    // A missing provider, or one that is not a function, gives an empty list, so callers need no
    // check.
    const auto *function = dynamic_cast<const QMValueProviderFunction *>(m_provider.get());
    return function ? function->arguments() : QMFunctionArguments();
}

QString QMFunctionExpressionController::observedState() const
{
    // The arguments change without the text when an order or a type is undone.
    QString state = QMExpressionController::observedState();
    // An argument x with types 1 and 2 adds the line "x 1 2".
    for (const auto &argument : providerArguments()) {
        state += QLatin1Char('\n') + argument->identifier();
        for (int type : argument->types())
            state += QLatin1Char(' ') + QString::number(type);
    }
    return state;
}

void QMFunctionExpressionController::setValueProviderExpression(const std::shared_ptr<QMValueProviderExpression> &provider)
{
    // Must precede the base call, after which m_provider may already equal the new provider.
    // Setting the same provider again keeps the user's choices.
    if (provider != m_provider)
        m_preferred.clear();
    QMExpressionController::setValueProviderExpression(provider);
    enrichPreferredArgumentsInfoWithArguments(providerArguments());
}

std::optional<PLError> QMFunctionExpressionController::compileText(const QString &text)
{
    // A null first element marks a slot that inference did not fill.
    QMFunctionArguments inferred{nullptr};
    std::optional<PLError> error = m_provider->setExpression(text, m_preferred, &inferred);
    // An empty list is a real result and clears the strip; a leading null leaves the strip
    // untouched.
    if (inferred.empty() || inferred.front())
        updateInterfaceWithArguments(inferred);
    return error;
}

void QMFunctionExpressionController::expressionDidChange()
{
    QMExpressionController::expressionDidChange();
    updateInterfaceWithArguments(providerArguments());
}

void QMFunctionExpressionController::derivedVariablesDidChange()
{
    updateInterfaceWithArguments(providerArguments());
}

void QMFunctionExpressionController::updateInterfaceWithArguments(const QMFunctionArguments &arguments)
{
    if (!m_argumentList)
        return;
    // Updates from the model move tokens without animation; reorders during a drag animate.
    m_argumentList->setIsAnimated(false);
    m_argumentList->setArguments(arguments);
    m_argumentList->setIsAnimated(true);
}

void QMFunctionExpressionController::enrichPreferredArgumentsInfoWithArguments(const QMFunctionArguments &arguments)
{
    // Entries are merged: an identifier absent from the list keeps its earlier position and type.
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (arguments[i])
            m_preferred[arguments[i]->identifier()] = {int(i), arguments[i]->type()};
}

void QMFunctionExpressionController::didChangeArgumentsInList(QMArgumentList *list)
{
    enrichPreferredArgumentsInfoWithArguments(list->arguments());
    tryExpression();
}
