/*
 * Writes the Swift text for variables and the expressions computed from them. Types, equality,
 * functions, constants and number concatenation are delegated to QMCodeExpressionTexts, mostly
 * with the OS X Swift language tag, while simple operators and member accesses are put together
 * here. Types and usages that fall outside the accepted values produce a marker text in the output
 * and raise no error.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Variable.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeExpressionTexts.h"
#include "library/QMVariable.h"

namespace {
constexpr auto kOSXSwift = QMCodeExpressionTexts::Language::OSXSwift;
}

QString QMCodeOSXSwift_Variable::typeExpressionForVariableType(int type)
{
    return QMCodeExpressionTexts::typeOfValueType(kOSXSwift, type);
}

// Accepts types 2 to 11 inclusive; 1 or 12 yields the marker, which is not valid Swift and so
// shows up when the generated code is compiled.
QString QMCodeOSXSwift_Variable::typeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    const int type = variable.type();
    if (type < 2 || type > 11)
        return QStringLiteral("!UnknownVariableTypeCodeGenError!");
    return typeExpressionOfType(type, code);
}

QString QMCodeOSXSwift_Variable::usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // Kind 14 passes with any usage; other kinds need usage 0, 1 or 4. Kind 3 with usage 2 gives
    // the marker, while kind 14 with usage 2 goes on to the base class.
    if (variable.kind() != 14 && variable.usage() != 0 && variable.usage() != 1 && variable.usage() != 4)
        return QStringLiteral("!UsageExpressionOfVariableCodeGenError!");
    return QMCodeProcedural_Variable::usageExpressionOfVariable(variable, code);
}

// Takes no language tag, unlike the other delegated texts; the variable and the code object are
// not consulted.
QString QMCodeOSXSwift_Variable::equalityExpressionForLeft(const QString &left, const QString &right, int type, bool negate,
                                       QMVariable *, QMCodeProcedural &) const
{
    return QMCodeExpressionTexts::equality(left, right, type, negate);
}

QString QMCodeOSXSwift_Variable::moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *) const
{
    // QString::arg replaces only a percent sign followed by a digit, so the middle one survives:
    // "a" and "b" give "a % b".
    return QStringLiteral("%1 % %2").arg(left, right);
}

// Both operands are strings, so Swift's + joins them directly. A number goes through the next
// method, since Swift does not add a number to a string.
QString QMCodeOSXSwift_Variable::expressionOfConcatenationOfString1(const QString &string1, const QString &string2, QMVariable *) const
{
    return QStringLiteral("%1 + %2").arg(string1, string2);
}

QString QMCodeOSXSwift_Variable::expressionOfConcatenationOfString(const QString &string, const QString &number, QMVariable *) const
{
    return QMCodeExpressionTexts::concatenationWithNumber(kOSXSwift, string, number);
}

// The argument priorities travel along with the argument texts, entry by entry.
QString QMCodeOSXSwift_Variable::functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                    const std::vector<int> &argumentPriorities, QMVariable *,
                                                    QMCodeProcedural &code) const
{
    return QMCodeExpressionTexts::function(kOSXSwift, function, arguments, argumentPriorities, code);
}

QString QMCodeOSXSwift_Variable::expressionOfNodeConstant(const QString &constant, QMVariable *, QMCodeProcedural &code) const
{
    return QMCodeExpressionTexts::constant(kOSXSwift, constant, code);
}

// The name comes from the class responsible for this variable, so it matches the name written
// where the variable is used; the body comes from the variable's node expression.
QString QMCodeOSXSwift_Variable::globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    const QString name = classOfVariable(&variable, code)->usageExpressionOfVariable(variable, code);
    return QMCodeExpressionTexts::globalFunction(kOSXSwift, variable, name, nodeExpressionOfVariable(variable, code), code);
}

// The suffix is added without parentheses, as in the three methods below. "a + b" would become "a
// + b.x", so a compound expression must arrive already parenthesised.
QString QMCodeOSXSwift_Variable::xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".x");
}

QString QMCodeOSXSwift_Variable::yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".y");
}

QString QMCodeOSXSwift_Variable::widthAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".width");
}

QString QMCodeOSXSwift_Variable::heightAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".height");
}
