/*
 * Turns variables and the parts of their expressions into C# text. Operators and member access are
 * written here, while types, functions, constants and global functions come from
 * QMCodeExpressionTexts, which is told the language through kCSharp. Operands arrive as finished
 * text and are put together without being parsed.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Variable.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeExpressionTexts.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch.h"
#include "library/QMVariable.h"

namespace {
// Passed to the shared text functions that differ by language; another value would make them
// answer for another language.
constexpr auto kCSharp = QMCodeExpressionTexts::Language::CSharp;
}

QString QMCodeIOSMonoTouch_Variable::typeExpressionForVariableType(int type)
{
    return QMCodeExpressionTexts::typeOfValueType(kCSharp, type);
}

QString QMCodeIOSMonoTouch_Variable::typeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    Q_UNUSED(variable);
    Q_UNUSED(code);
    // C# infers the type of a local from its initial value, so neither the variable nor the
    // generator is consulted.
    return QStringLiteral("var");
}

QString QMCodeIOSMonoTouch_Variable::usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // Kind 14 passes with any usage; other kinds pass only with usage 0, 1 or 4. So kind 3 with
    // usage 2 gives the marker text in place of an expression, while kind 14 with usage 2 goes on
    // to the base class.
    if (variable.kind() != 14 && variable.usage() != 0 && variable.usage() != 1 && variable.usage() != 4)
        return QStringLiteral("!UsageExpressionOfVariableCodMonoTouchGenError!");
    return QMCodeProcedural_Variable::usageExpressionOfVariable(variable, code);
}

QString QMCodeIOSMonoTouch_Variable::equalityExpressionForLeft(const QString &left, const QString &right, int type, bool negate,
                                       QMVariable *, QMCodeProcedural &) const
{
    // No language is passed: the equality text depends only on the operands, the type and the
    // negation.
    return QMCodeExpressionTexts::equality(left, right, type, negate);
}

QString QMCodeIOSMonoTouch_Variable::moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *) const
{
    return QStringLiteral("%1 % %2").arg(left, right);
}

QString QMCodeIOSMonoTouch_Variable::expressionOfConcatenationOfString1(const QString &string1, const QString &string2, QMVariable *) const
{
    // Two strings need no conversion; a string with a number takes the separate method below.
    return QStringLiteral("%1 + %2").arg(string1, string2);
}

QString QMCodeIOSMonoTouch_Variable::expressionOfConcatenationOfString(const QString &string, const QString &number, QMVariable *) const
{
    // The number is handed over as text already, and the shared function decides how it joins the
    // string in C#.
    return QMCodeExpressionTexts::concatenationWithNumber(kCSharp, string, number);
}

QString QMCodeIOSMonoTouch_Variable::functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                    const std::vector<int> &argumentPriorities, QMVariable *,
                                                    QMCodeProcedural &code) const
{
    return QMCodeExpressionTexts::function(kCSharp, function, arguments, argumentPriorities, code);
}

QString QMCodeIOSMonoTouch_Variable::expressionOfNodeConstant(const QString &constant, QMVariable *, QMCodeProcedural &code) const
{
    return QMCodeExpressionTexts::constant(kCSharp, constant, code);
}

QString QMCodeIOSMonoTouch_Variable::globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // The name is asked of the class registered for this variable, which need not be this one, so
    // the declaration and the uses of the function get the same name.
    const QString name = classOfVariable(&variable, code)->usageExpressionOfVariable(variable, code);
    return QMCodeExpressionTexts::globalFunction(kCSharp, variable, name, nodeExpressionOfVariable(variable, code), code);
}

QString QMCodeIOSMonoTouch_Variable::xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    // Members are upper case in C#, unlike in Swift: point p gives p.X.
    return expression + QStringLiteral(".X");
}

QString QMCodeIOSMonoTouch_Variable::yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".Y");
}

QString QMCodeIOSMonoTouch_Variable::widthAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".Width");
}

QString QMCodeIOSMonoTouch_Variable::heightAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".Height");
}

