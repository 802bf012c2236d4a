#pragma once

#include "library/QMValueProviderExpression.h"
#include "ui/browsers/items/QMArgumentList.h"
#include "ui/browsers/items/QMExpressionController.h"

// The expression controller of a function: it keeps the argument strip in step with what the
// text implies (also when a later check fails) and feeds the user's order and type choices back
// into the provider's inference as preferred positions and types.
class QMFunctionExpressionController : public QMExpressionController, public QMArgumentListDelegate {
public:
    void setArgumentListView(QMArgumentList *list);
    QMArgumentList *argumentListView() const { return m_argumentList; }
    const QMFunctionArgumentPreferences &preferredArgumentsInfo() const { return m_preferred; }

    void setValueProviderExpression(const std::shared_ptr<QMValueProviderExpression> &provider) override;
    void derivedVariablesDidChange();
    void didChangeArgumentsInList(QMArgumentList *list) override;
    void updateInterfaceWithArguments(const QMFunctionArguments &arguments);
    void enrichPreferredArgumentsInfoWithArguments(const QMFunctionArguments &arguments);

protected:
    void expressionDidChange() override;
    QString observedState() const override;
    std::optional<PLError> compileText(const QString &text) override;

private:
    QMFunctionArguments providerArguments() const;

    QPointer<QMArgumentList> m_argumentList;
    QMFunctionArgumentPreferences m_preferred;
};
