#pragma once

#include <QString>

#include "bytecode/INKCompiler_LibraryItem.h"

class PLNode;
class QMVariable;

// Variables and expression trees, in postfix order.
class INKCompiler_Variable : public INKCompiler_LibraryItem {
public:
    INKBytecode usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const override;
    static INKBytecode usageExpressionOfVariable(const QMLibraryItemPtr &variable, INKCompiler &code);
    static INKBytecode valueExpressionOfVariable(QMVariable &variable, INKCompiler &code);
    static INKBytecode localDeclarationOfVariable(QMVariable &variable, INKCompiler &code);
    static INKBytecode declarationOfVariable(QMVariable &variable, INKCompiler &code);
    static INKBytecode nodeExpressionOfNode(const PLNode *node, INKCompiler &code);
    static INKBytecode expressionOfNodeConstant(const QString &name, INKCompiler &code);
    static INKBytecode equalityExpression(const INKBytecode &left, const INKBytecode &right, int type, bool negate);
    static INKBytecode functionExpression(const QString &function, const std::vector<INKBytecode> &arguments,
                                          int resultType);
    // What stands in for a value of the type after a warning: 0, "", No, the missing items,
    // zero geometry.
    static INKBytecode placeholderOfType(int type, INKCompiler &code);
};
