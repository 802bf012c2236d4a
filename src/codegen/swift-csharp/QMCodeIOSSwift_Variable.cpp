/*
 * Spells variables and the operators, functions and constants of their expressions in iOS Swift.
 * Texts that depend on the language come from QMCodeExpressionTexts, called with kIOSSwift, while
 * simple operators and property accesses are joined here. Operands arrive as finished text and are
 * inserted without added brackets.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Variable.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeExpressionTexts.h"
#include "library/QMVariable.h"

namespace {
constexpr auto kIOSSwift = QMCodeExpressionTexts::Language::IOSSwift;
}

QString QMCodeIOSSwift_Variable::typeExpressionForVariableType(int type)
{
    return QMCodeExpressionTexts::typeOfValueType(kIOSSwift, type);
}

QString QMCodeIOSSwift_Variable::typeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    Q_UNUSED(code);
    // Type 2 is declared with an explicit CGFloat; the others use let and leave the type to
    // Swift's inference.
    return variable.type() == 2 ? QStringLiteral("CGFloat") : QStringLiteral("let");
}

QString QMCodeIOSSwift_Variable::usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // Kind 14 passes whatever its usage; other kinds pass only with usage 0, 1 or 4. Kind 3 with
    // usage 2, for example, gives the marker text in place of an expression.
    if (variable.kind() != 14 && variable.usage() != 0 && variable.usage() != 1 && variable.usage() != 4)
        return QStringLiteral("!UsageExpressionOfVariableCodMonoTouchGenError!");
    return QMCodeProcedural_Variable::usageExpressionOfVariable(variable, code);
}

QString QMCodeIOSSwift_Variable::equalityExpressionForLeft(const QString &left, const QString &right, int type, bool negate,
                                       QMVariable *, QMCodeProcedural &) const
{
    return QMCodeExpressionTexts::equality(left, right, type, negate);
}

QString QMCodeIOSSwift_Variable::moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *) const
{
    // The lone % followed by a space is no place marker for arg(), so it stays as the Swift
    // operator. An operand that binds more loosely, such as a + b, must arrive bracketed.
    return QStringLiteral("%1 % %2").arg(left, right);
}

QString QMCodeIOSSwift_Variable::expressionOfConcatenationOfString1(const QString &string1, const QString &string2, QMVariable *) const
{
    return QStringLiteral("%1 + %2").arg(string1, string2);
}

QString QMCodeIOSSwift_Variable::expressionOfConcatenationOfString(const QString &string, const QString &number, QMVariable *) const
{
    return QMCodeExpressionTexts::concatenationWithNumber(kIOSSwift, string, number);
}

QString QMCodeIOSSwift_Variable::functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                    const std::vector<int> &argumentPriorities, QMVariable *,
                                                    QMCodeProcedural &code) const
{
    return QMCodeExpressionTexts::function(kIOSSwift, function, arguments, argumentPriorities, code);
}

QString QMCodeIOSSwift_Variable::expressionOfNodeConstant(const QString &constant, QMVariable *, QMCodeProcedural &code) const
{
    return QMCodeExpressionTexts::constant(kIOSSwift, constant, code);
}

QString QMCodeIOSSwift_Variable::globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // The name comes from the class registered for the variable, not from this object directly, so
    // the declaration and the uses of the function agree.
    const QString name = classOfVariable(&variable, code)->usageExpressionOfVariable(variable, code);
    return QMCodeExpressionTexts::globalFunction(kIOSSwift, variable, name, nodeExpressionOfVariable(variable, code), code);
}

QString QMCodeIOSSwift_Variable::xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    // The accessor binds to the last term only: a + b would become a + b.x, so compound
    // expressions need brackets before they get here. The same holds for the three accessors
    // below.
    return expression + QStringLiteral(".x");
}

QString QMCodeIOSSwift_Variable::yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".y");
}

QString QMCodeIOSSwift_Variable::widthAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".width");
}

QString QMCodeIOSSwift_Variable::heightAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".height");
}
