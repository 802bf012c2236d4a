#pragma once

#include <map>
#include <optional>

#include "expressions/PLContextProtocol.h"
#include "expressions/PLError.h"
#include "expressions/PLNode.h"
#include "library/QMValueProvider.h"

class QMFunctionArgument;

// Preferred argument information of a function compile: identifier to position and type.
struct QMFunctionArgumentPreference {
    int position = 0;
    int type = 0;
};
using QMFunctionArgumentPreferences = std::map<QString, QMFunctionArgumentPreference>;
using QMFunctionArguments = std::vector<std::shared_ptr<QMFunctionArgument>>;

// A value computed from an expression. The text and its parsed tree belong together.
class QMValueProviderExpression : public QMValueProvider {
public:
    QMValueProviderExpression() = default;
    // Null with the error set when the text does not compile.
    static std::shared_ptr<QMValueProviderExpression> providerWithExpression(const QString &expression,
                                                                             QMValueProviderDelegate *delegate,
                                                                             std::optional<PLError> &error);

    // Compiles new text; on failure answers the error and changes nothing. The slot receives
    // the inferred arguments as soon as inference ran, also when a later check fails; it keeps
    // what it held when none ran.
    std::optional<PLError> setExpression(const QString &expression, const QMFunctionArgumentPreferences &data,
                                         QMFunctionArguments *inferredData = nullptr);

    void update() override;
    virtual PLContextProtocol *context();

    int type() const override { return m_type; }
    void setType(int type) { m_type = type; }
    qm::Value value() const override { return m_value; }
    // Stores with limit and reports; no undo step.
    void setValue(const qm::Value &value);
    const QString &expression() const { return m_expression; }
    // Stores the text only (undoable); does not parse. Compiling is the overload above.
    void setExpression(const QString &expression);
    const PLNode::Ptr &expressionNode() const { return m_expressionNode; }
    // Stores the tree (undoable), reports the used items and updates.
    void setExpressionNode(PLNode::Ptr node);

    double doubleValue() const override;
    bool boolValue() const override;
    QString stringValue() const override;
    qm::Point pointValue() const override;
    qm::Size sizeValue() const override;
    qm::Rect rectValue() const override;
    QMLibraryItemPtr colorValue() const override;
    QMLibraryItemPtr gradientValue() const override;
    QMLibraryItemPtr shadowValue() const override;
    QMLibraryItemPtr imageValue() const override;

    virtual QMLibraryItemSet allFreeVariablesOfNode(const PLNode &node);
    QMLibraryItemSet allFreeVariables();
    QMLibraryItemSet usedLibraryItems() override { return allFreeVariables(); }
    std::vector<PLNode::Ptr> allExpressionNodesSortedByLocation() const;

    void renameVariable(const QString &oldIdentifier, const QString &newIdentifier);
    void removeVariable(const QMLibraryItem &variable);
    void replaceVariable(const QMLibraryItem &variable, const QMLibraryItemPtr &replacement);

    bool isEquivalentTo(const QMValueProvider &other) const override;

    QString archiveClassName() const override { return QStringLiteral("QMValueProviderExpression"); }
    // The archive class of stored expression trees ("PLNode").
    static void registerNodeArchiveClass();
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // Re-parses and re-checks the stored text in the delegate's context, as for a new text,
    // but without undo, reports or type maintenance. False when the text does not compile or
    // would make a cycle: the owner then falls back to a default provider.
    virtual bool revalidate(QString *message = nullptr);

protected:
    virtual PLContextProtocol *inferredContextForNode(const PLNode &node, const QMFunctionArgumentPreferences &data,
                                                      QMFunctionArguments *inferredData);
    virtual void changeWithInferredData(const QMFunctionArguments &inferredData);
    virtual std::optional<PLError> checkAdditionalValidityInNode(const PLNode &node, PLContextProtocol *inferredContext,
                                                                 const QMFunctionArguments &inferredData);
    virtual QString descriptionOfChangedTypeError(int oldType, int newType) const;
    virtual QString descriptionOfCyclicalErrorForVariableIdentifier(const QString &identifier) const;
    // The checks of steps 4 to 7 of a compile; sets inferred data.
    std::optional<PLError> checkNode(const PLNode &node, const QMFunctionArgumentPreferences &data,
                                     QMFunctionArguments &inferred, bool maintainType);
    std::optional<PLError> checkCycles(const PLNode &node);
    // Compiles rewritten text, ignoring errors.
    void recompileIgnoringErrors(const QString &text);

    bool m_checkingMaintainsType = true;

private:
    int m_type = 0;
    PLNode::Ptr m_expressionNode;
    QString m_expression;
    qm::Value m_value;
};
