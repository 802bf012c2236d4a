/*
 * Overrides the hooks through which a procedural generator obtains the text of variables and
 * expressions, for a target script in JavaScript. Every method is const and returns a QString, and
 * the class declares no fields, so nothing of its own is carried from one variable to the next.
 * What a method needs comes in as arguments, in most of them together with the generator itself.
 */
#pragma once

#include "codegen/core/QMCodeProcedural_Variable.h"

// Variables and expressions of the canvas script: "var" declarations, point, size and
// rectangle objects, Math functions in degrees, and global functions for function variables.
class QMCodeCanvasJavaScript_Variable : public QMCodeProcedural_Variable {
public:
    QString typeExpressionOfType(int type, QMCodeProcedural &code) const override;
    // Point values as makePoint objects.
    QString declarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const override;
    // The page has no Stylebook object: a Stylebook variable is named as its own declaration.
    QString usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const override;
    QString expressionOfRealNode(const PLNode &node, const PLNode *parentNode, QMVariable *variable,
                                 QMCodeProcedural &code) const override;
    QString xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
    QString yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
    QString widthAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
    QString heightAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &code) const override;
    QString moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *variable) const override;
    QString expressionOfConcatenationOfString1(const QString &string1, const QString &string2,
                                               QMVariable *variable) const override;
    // The mixed case has a hook of its own because joining a number to a string can need a
    // conversion in a target language; JavaScript's + converts the number by itself.
    QString expressionOfConcatenationOfString(const QString &string, const QString &number,
                                              QMVariable *variable) const override;
    QString expressionOfNodeConstant(const QString &constant, QMVariable *variable, QMCodeProcedural &code) const override;
    // The type matters here: in JavaScript two separate objects are unequal under ==, even when
    // their x and y agree. With negate set, the same method answers for the inequality.
    QString equalityExpressionForLeft(const QString &left, const QString &right, int type, bool negate,
                                      QMVariable *variable, QMCodeProcedural &code) const override;
    QString functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                    const std::vector<int> &argumentPriorities, QMVariable *variable,
                                                    QMCodeProcedural &code) const override;
    QString globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const override;
};
