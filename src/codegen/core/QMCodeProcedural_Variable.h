#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "codegen/core/QMCodeElement.h"

class PLNode;
class QMCodeProcedural;
class QMLibraryItem;
class QMValueProvider;
class QMVariable;

// The shared per-element class of library variables in the procedural generators: type names,
// literal values, declarations, references, and the translation of expression trees into the
// language with as few parentheses as the priorities allow. Languages replace the hooks at the
// end (equality, remainder, concatenation, functions, constants, member access).
//
// Operator priorities and hooks are asked of the variable's class in the generator, which is
// this object when the language forwards to it.
class QMCodeProcedural_Variable : public QMCodeElement {
public:
    // The language's variable class: the one registered for QMVariable under the generator's
    // class; null when the language has none. Expressions without a variable translate with it.
    static const QMCodeProcedural_Variable *variableClassInCode(QMCodeProcedural &code);
    // The class of the variable when there is one, else the language's.
    static const QMCodeProcedural_Variable *classOfVariable(QMVariable *variable, QMCodeProcedural &code);

    virtual QString typeExpressionOfType(int type, QMCodeProcedural &code) const;
    virtual QString typeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
    virtual QString valueExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
    // The declaration as a line; nothing when the language declares nothing.
    virtual QString localDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
    // What the variable section writes for the variable (the global function of a function
    // variable, at the top of the main text).
    virtual QString declarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
    virtual QString usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
    virtual QString usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const;
    // The translation of the variable's own expression.
    virtual QString nodeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
    // The translation of a tree; the variable may be null (an expression of constants).
    virtual QString nodeExpressionOfNode(const PLNode &node, const PLNode *parentNode, QMVariable *variable,
                                         QMCodeProcedural &code) const;
    virtual int priorityOfNodeTag(int tag, QMCodeProcedural &code) const;

    // ---- Language hooks ---------------------------------------------------------------------
    // Operands arrive parenthesised as needed.
    virtual QString equalityExpressionForLeft(const QString &left, const QString &right, int type, bool negate,
                                              QMVariable *variable, QMCodeProcedural &code) const;
    virtual QString moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *variable) const;
    virtual QString expressionOfConcatenationOfString1(const QString &string1, const QString &string2,
                                                       QMVariable *variable) const;
    virtual QString expressionOfConcatenationOfString(const QString &string, const QString &number,
                                                      QMVariable *variable) const;
    virtual QString functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                            const std::vector<int> &argumentPriorities,
                                                            QMVariable *variable, QMCodeProcedural &code) const;
    virtual QString expressionOfNodeConstant(const QString &constant, QMVariable *variable,
                                             QMCodeProcedural &code) const;
    virtual QString globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
    // A number in the full form, with at least one fraction digit under a division.
    virtual QString expressionOfRealNode(const PLNode &node, const PLNode *parentNode, QMVariable *variable,
                                         QMCodeProcedural &code) const;
    virtual QString xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const;
    virtual QString yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const;
    virtual QString widthAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const;
    virtual QString heightAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const;

    // An expression text inserted into a larger one, parenthesised unless its root binds at
    // least as tightly as a member access; negated as "-(…)".
    static QString parenthesizedUnlessAtomic(const QString &text, int priority);
    static QString negated(const QString &text);
};
