#pragma once

#include "library/QMFunctionArgument.h"
#include "library/QMFunctionEvaluationContext.h"
#include "library/QMValueProviderExpression.h"

// A user function: an expression over arguments inferred from its text. It has no value of
// its own; its type is the return type.
class QMValueProviderFunction : public QMValueProviderExpression {
public:
    QMValueProviderFunction() = default;
    // Answers the provider also when the text does not compile (then without a tree).
    static std::shared_ptr<QMValueProviderFunction> providerWithFunctionArguments(
        const QMFunctionArguments &arguments, const QString &expression, QMValueProviderDelegate *delegate,
        std::optional<PLError> &error);
    static QMFunctionArguments argumentsWithIdentifiers(const QStringList &identifiers, const std::vector<int> &types);

    PLContextProtocol *context() override;
    void update() override;

    const QMFunctionArguments &arguments() const { return m_arguments; }
    void setArguments(const QMFunctionArguments &arguments);
    // Values in argument order; a wrong count answers none. The calls of functions within one
    // evaluation (the outermost open CallBudgetScope) are counted: past
    // kMaximumCallsPerEvaluation they answer none.
    PLValue valueForArgumentValues(const std::vector<PLValue> &values);
    static constexpr long kMaximumCallsPerEvaluation = 10000;
    // Open while an expression is evaluated; nested scopes share the outermost one's budget.
    class CallBudgetScope {
    public:
        CallBudgetScope();
        ~CallBudgetScope();
        CallBudgetScope(const CallBudgetScope &) = delete;
        CallBudgetScope &operator=(const CallBudgetScope &) = delete;
    };
    std::vector<int> argumentTypes() const;
    QStringList argumentNames() const;
    bool hasArgumentWithIdentifier(const QString &identifier) const;

    QMLibraryItemSet allFreeVariablesOfNode(const PLNode &node) override;
    static QString stringNumberOfArguments(qsizetype count);

    bool isEquivalentTo(const QMValueProvider &other) const override;

    QString archiveClassName() const override { return QStringLiteral("QMValueProviderFunction"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    bool revalidate(QString *message = nullptr) override;

protected:
    PLContextProtocol *inferredContextForNode(const PLNode &node, const QMFunctionArgumentPreferences &data,
                                              QMFunctionArguments *inferredData) override;
    void changeWithInferredData(const QMFunctionArguments &inferredData) override;
    std::optional<PLError> checkAdditionalValidityInNode(const PLNode &node, PLContextProtocol *inferredContext,
                                                         const QMFunctionArguments &inferredData) override;
    QString descriptionOfChangedTypeError(int oldType, int newType) const override;
    QString descriptionOfCyclicalErrorForVariableIdentifier(const QString &identifier) const override;

private:
    QMFunctionArguments m_arguments;
    std::unique_ptr<QMFunctionEvaluationContext> m_typeContext;
    std::unique_ptr<QMFunctionEvaluationContext> m_inferredContext;
};
