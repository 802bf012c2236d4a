/*
 * Declares the C# side of variable handling: overrides through which the shared expression code
 * obtains its language-specific text. Each takes operands as text and returns text, with nothing
 * stored in between, so one object can serve many variables.
 */
#pragma once

#include "codegen/core/QMCodeProcedural_Variable.h"

// Expressions, variable types and global functions in IOSMonoTouch.
class QMCodeIOSMonoTouch_Variable : public QMCodeProcedural_Variable {
public:
    // The type name of a value type (number 2 … size 11); also the drawing method's parameters.
    static QString typeExpressionForVariableType(int type);

    // Gives var for any variable; typeExpressionForVariableType is the one that names real types.
    QString typeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const override;
    // Unsupported pairs of kind and usage give an error marker as the result, not an exception or
    // an empty string.
    QString usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const override;
    // With negate set, the result tests for inequality.
    QString equalityExpressionForLeft(const QString &left, const QString &right, int type, bool negate,
                                      QMVariable *variable, QMCodeProcedural &code) const override;
    QString moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *variable) const override;
    // For two strings; the next method is for a string followed by a number.
    QString expressionOfConcatenationOfString1(const QString &string1, const QString &string2,
                                               QMVariable *variable) const override;
    QString expressionOfConcatenationOfString(const QString &string, const QString &number,
                                              QMVariable *variable) const override;
    // The priorities travel with the arguments to the shared function texts.
    QString functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                    const std::vector<int> &argumentPriorities, QMVariable *variable,
                                                    QMCodeProcedural &code) const override;
    QString expressionOfNodeConstant(const QString &constant, QMVariable *variable,
                                     QMCodeProcedural &code) const override;
    QString globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const override;
    // The four access methods append a member name to the expression as it stands.
    QString xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
    QString yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
    QString widthAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
    QString heightAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
};
