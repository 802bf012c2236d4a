/*
 * Declares the hooks that turn variables and expressions into Objective-C text. The methods are
 * const and hand their text back as a QString. Where a QMCodeProcedural is passed in, an override
 * can also call on the generator; where it is not, the text has to come from the operands and the
 * variable.
 */
#pragma once

#include "codegen/core/QMCodeProcedural_Variable.h"

// Variables and expressions in Objective-C, both platforms: constants, equality by value type,
// remainder, string concatenation, the built-in functions and function variables as C
// functions. Everything else is the shared translation.
class QMCodeObjectiveC_Variable : public QMCodeProcedural_Variable {
public:
    QString typeExpressionOfType(int type, QMCodeProcedural &code) const override;
    QString equalityExpressionForLeft(const QString &left, const QString &right, int type, bool negate,
                                      QMVariable *variable, QMCodeProcedural &code) const override;
    QString moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *variable) const override;
    QString expressionOfConcatenationOfString1(const QString &string1, const QString &string2,
                                               QMVariable *variable) const override;
    // The second operand is a number, so its text has to be converted to a string before the two
    // can be joined. Two strings go through expressionOfConcatenationOfString1 instead.
    QString expressionOfConcatenationOfString(const QString &string, const QString &number,
                                              QMVariable *variable) const override;
    QString functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                    const std::vector<int> &argumentPriorities, QMVariable *variable,
                                                    QMCodeProcedural &code) const override;
    QString expressionOfNodeConstant(const QString &constant, QMVariable *variable,
                                     QMCodeProcedural &code) const override;
    QString globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const override;
};
