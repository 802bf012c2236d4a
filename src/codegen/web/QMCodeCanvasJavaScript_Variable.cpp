/*
 * Turns library variables and the parts of their expressions into JavaScript text.
 * declarationOfVariable chooses the form of a declaration, and usageExpressionOfVariable gives the
 * name under which a variable is used. The methods for constants, operators, comparisons and
 * function calls build their text from operands that have already been generated. Where that text
 * relies on a helper function or placeholder in the script, the generator is asked for it at the
 * same moment. Flags on the script object, switched on around certain calls, select the object
 * form of points and rectangles.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Variable.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "expressions/PLNode.h"
#include "foundation/StringAdditions.h"
#include "library/QMValueProviderFunction.h"
#include "library/QMVariable.h"

namespace {

// Priorities tell how tightly a text binds: the higher the number, the tighter. An operand below
// the limit of the operator it joins needs parentheses.
constexpr int kMultiplyPriority = 50;
constexpr int kNegatePriority = 60;

// With a limit of 50, an operand of priority 40 is put in parentheses and one of exactly 50 stays
// bare. That suits a left operand, because JavaScript groups *, / and % from the left.
QString wrappedBelow(const QString &text, int priority, int limit)
{
    return priority < limit ? QStringLiteral("(%1)").arg(text) : text;
}

// Only A to Z count, so a name that starts with an accented capital, a digit or an underscore
// gives false. The check for an empty name must come first, as at(0) needs a character.
bool startsWithCapital(const QString &name)
{
    return !name.isEmpty() && name.at(0) >= QLatin1Char('A') && name.at(0) <= QLatin1Char('Z');
}

} // namespace

QString QMCodeCanvasJavaScript_Variable::typeExpressionOfType(int, QMCodeProcedural &) const
{
    // JavaScript variables carry no type, so one keyword serves whatever type is asked for.
    return QStringLiteral("var");
}

QString QMCodeCanvasJavaScript_Variable::declarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // The flag has to be on before a branch below generates the value, and it goes off again once
    // the text is complete. Code that belongs to no canvas script has no flag to set, hence the
    // null checks.
    QMCodeCanvasJavaScript *script = QMCodeCanvasJavaScript::scriptOf(code);
    if (script)
        script->setGeneratePointAsObject(true);
    QString text;
    // The kind is tested before the usage, so a variable of kind 14 becomes a function whatever
    // its usage is.
    if (variable.kind() == 14)
        text = globalFunctionDeclarationOfVariable(variable, code);
    else if (variable.usage() == 0 || variable.usage() == QMLibraryItemUsageStylebook)
        text = localDeclarationOfVariable(variable, code);
    else
        text = QMCodeProcedural_Variable::declarationOfVariable(variable, code);
    if (script)
        script->setGeneratePointAsObject(false);
    return text;
}

QString QMCodeCanvasJavaScript_Variable::usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &) const
{
    // The capital is judged on the name the variable was given but applied to its identifier.
    // globalFunctionDeclarationOfVariable takes its name from here, which keeps the declaration
    // and the uses spelled alike.
    if (variable.kind() == 14)
        return startsWithCapital(variable.name()) ? qm::stringWithCapitalizedFirstChar(variable.identifier())
                                                  : variable.identifier();
    switch (variable.usage()) {
    case 0:
    case 1:
    case QMLibraryItemUsageStylebook: return variable.identifier();
    // An unexpected usage leaves this marker in the generated text instead of stopping the
    // generation.
    default: return QStringLiteral("!UsageExpressionOfVariableCodeGenError!");
    }
}

QString QMCodeCanvasJavaScript_Variable::expressionOfRealNode(const PLNode &node, const PLNode *, QMVariable *,
                                                              QMCodeProcedural &) const
{
    return QMCodeProcedural::fullPrettyFloat(node.value().toNumber());
}

QString QMCodeCanvasJavaScript_Variable::xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    // The suffix is attached without parentheses, as in the three methods that follow, so the
    // expression must be a single term: after a + b it would apply to b alone.
    return expression + QStringLiteral(".x");
}

QString QMCodeCanvasJavaScript_Variable::yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".y");
}

QString QMCodeCanvasJavaScript_Variable::widthAccessExpressionWithExpression(const QString &expression,
                                                                             QMCodeProcedural &) const
{
    // Sizes and rectangles in the script name their extents w and h, the same fields the clip of a
    // symbol reads.
    return expression + QStringLiteral(".w");
}

QString QMCodeCanvasJavaScript_Variable::heightAccessExpressionWithExpression(const QString &expression,
                                                                              QMCodeProcedural &) const
{
    return expression + QStringLiteral(".h");
}

QString QMCodeCanvasJavaScript_Variable::moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *) const
{
    // Only a percent sign directly followed by a digit is a placeholder for arg(), so the one
    // standing alone survives as the modulo operator.
    return QStringLiteral("%1 % %2").arg(left, right);
}

QString QMCodeCanvasJavaScript_Variable::expressionOfConcatenationOfString1(const QString &string1, const QString &string2,
                                                                            QMVariable *) const
{
    return QStringLiteral("%1 + %2").arg(string1, string2);
}

QString QMCodeCanvasJavaScript_Variable::expressionOfConcatenationOfString(const QString &string, const QString &number,
                                                                           QMVariable *) const
{
    // The number is rounded to a whole one before it joins the string, so "n" and 2.6 give "n3".
    // stringFromNumber rounds in the same way.
    return QStringLiteral("%1 + Math.round(%2)").arg(string, number);
}

QString QMCodeCanvasJavaScript_Variable::expressionOfNodeConstant(const QString &constant, QMVariable *,
                                                                  QMCodeProcedural &code) const
{
    // Three spellings of each truth value are accepted, and the comparison is case sensitive:
    // "True" matches none of them.
    if (constant == QLatin1String("yes") || constant == QLatin1String("YES") || constant == QLatin1String("true"))
        return code.boolExpressionForBool(true);
    if (constant == QLatin1String("no") || constant == QLatin1String("NO") || constant == QLatin1String("false"))
        return code.boolExpressionForBool(false);
    if (constant == QLatin1String("PI"))
        return QStringLiteral("Math.PI");
    // The placeholders for missing items follow one pattern: request the item, then return its
    // name. The two belong together, since the name alone would not tell the generator that the
    // script uses it.
    if (constant == QLatin1String("MISSING_COLOR")) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    if (constant == QLatin1String("MISSING_GRADIENT")) {
        code.requestMissingGradient();
        return QStringLiteral("missingGradient");
    }
    if (constant == QLatin1String("MISSING_SHADOW")) {
        code.requestMissingShadow();
        return QStringLiteral("missingShadow");
    }
    if (constant == QLatin1String("MISSING_IMAGE")) {
        code.requestMissingImage();
        return QStringLiteral("missingImage");
    }
    // A constant that matches nothing above shows up in the script as this marker.
    return QStringLiteral("!ExpressionOfNodeConstantCodeGenError!");
}

// Types 2 to 8 are compared with the strict operators. Points, rectangles and sizes are objects in
// the script, and === on objects tests identity, so two separate points with equal coordinates
// would count as different. They go through helper functions instead.
QString QMCodeCanvasJavaScript_Variable::equalityExpressionForLeft(const QString &left, const QString &right, int type,
                                                                   bool negate, QMVariable *, QMCodeProcedural &code) const
{
    QMCodeCanvasJavaScript *script = QMCodeCanvasJavaScript::scriptOf(code);
    // Negation goes in front of the call, as in !equalPoints(a, b). The call is a single term, so
    // it needs no parentheses.
    const auto call = [&](const char *name) {
        return QStringLiteral("%1%2(%3, %4)").arg(negate ? QStringLiteral("!") : QString(), QString::fromLatin1(name), left, right);
    };
    if (type >= 2 && type <= 8)
        return QString::fromLatin1(negate ? "%1 !== %2" : "%1 === %2").arg(left, right);
    if (type == 9) {
        if (script)
            script->requestEqualPointsFunction();
        return call("equalPoints");
    }
    if (type == 10) {
        if (script)
            script->requestEqualRectsFunction();
        return call("equalRects");
    }
    if (type == 11) {
        if (script)
            script->requestEqualSizesFunction();
        return call("equalSizes");
    }
    return QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!");
}

// Maps a function of the expression language to JavaScript text. The arguments are finished texts,
// and priorities holds the binding strength of each at the same index, which decides where
// parentheses are needed.
QString QMCodeCanvasJavaScript_Variable::functionExpressionForFunctionIdentifier(
    const QString &name, const QStringList &arguments, const std::vector<int> &priorities, QMVariable *,
    QMCodeProcedural &code) const
{
    QMCodeCanvasJavaScript *script = QMCodeCanvasJavaScript::scriptOf(code);
    // An argument that was not supplied becomes empty text, so a short list is never read past its
    // end.
    const auto arg = [&arguments](qsizetype i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    // A missing priority counts as 80, above both limits used here, so such an argument is left
    // bare.
    const auto priority = [&priorities](std::size_t i) { return i < priorities.size() ? priorities[i] : 80; };
    // A single arg() call fills every %1 in the format, which lets round use its argument twice.
    const auto one = [&](const char *format) { return QString::fromLatin1(format).arg(arg(0)); };
    // Both texts go in with one call, so a percent sign followed by a digit inside the first is
    // not mistaken for a placeholder.
    const auto two = [&](const char *format) { return QString::fromLatin1(format).arg(arg(0), arg(1)); };
    if (name == QLatin1String("min"))
        return two("Math.min(%1, %2)");
    if (name == QLatin1String("max"))
        return two("Math.max(%1, %2)");
    if (name == QLatin1String("floor"))
        return one("Math.floor(%1)");
    if (name == QLatin1String("ceil"))
        return one("Math.ceil(%1)");
    // Halves away from zero, as the evaluator rounds; Math.round rounds them up.
    if (name == QLatin1String("round"))
        return one("(Math.sign(%1) * Math.round(Math.abs(%1)))");
    // The argument is the left operand of "%".
    if (name == QLatin1String("frac"))
        return QStringLiteral("(%1 % 1)").arg(wrappedBelow(arg(0), priority(0), kMultiplyPriority));
    // The expression language works in degrees and Math in radians. An argument that binds less
    // tightly than * is wrapped, so a + b becomes Math.sin((a + b) * Math.PI/180) and the factor
    // applies to the whole sum.
    if (name == QLatin1String("sin") || name == QLatin1String("cos") || name == QLatin1String("tan"))
        return QStringLiteral("Math.%1(%2 * Math.PI/180)").arg(name, wrappedBelow(arg(0), priority(0), kMultiplyPriority));
    if (name == QLatin1String("sqrt"))
        return one("Math.sqrt(%1)");
    // The conversion to degrees stays one term for the operators around the call.
    if (name == QLatin1String("asin"))
        return one("(Math.asin(%1) * 180/Math.PI)");
    if (name == QLatin1String("acos"))
        return one("(Math.acos(%1) * 180/Math.PI)");
    if (name == QLatin1String("atan2"))
        return two("(Math.atan2(%1, %2) * 180/Math.PI)");
    if (name == QLatin1String("abs"))
        return one("Math.abs(%1)");
    if (name == QLatin1String("makeColor")) {
        if (script)
            script->requestMakeColorFunction();
        return QStringLiteral("makeColor(%1, %2, %3, %4)").arg(arg(0), arg(1), arg(2), arg(3));
    }
    if (name == QLatin1String("makeGradient")) {
        if (script)
            script->requestMakeGradientFunction();
        return two("makeGradient(%1, %2)");
    }
    if (name == QLatin1String("makeShadow")) {
        if (script)
            script->requestMakeShadowFunction();
        // The script's y axis points down.
        QString y = arg(2);
        // The sign is changed according to how the text binds. A loosely bound a + b becomes -(a +
        // b), a leading minus is removed so that -5 becomes 5, and a plain dy becomes -dy. Without
        // the second case the result would be --5, which JavaScript reads as a decrement.
        if (priority(2) < kNegatePriority)
            y = QStringLiteral("-(%1)").arg(y);
        else if (y.startsWith(QLatin1Char('-')))
            y = y.mid(1);
        else
            y = QLatin1Char('-') + y;
        return QStringLiteral("makeShadow(%1, %2, %3, %4)").arg(arg(0), arg(1), y, arg(3));
    }
    if (name == QLatin1String("makeRect")) {
        if (script)
            script->requestMakeRectFunction();
        // The earlier setting is remembered and put back after the call, so a makeRect nested in a
        // larger expression does not change how the surrounding rectangles are written.
        const bool asObject = script && script->generateRectAsObject();
        if (script)
            script->setGenerateRectAsObject(true);
        const QString rect = code.rectFromExpressionsX(arg(0), arg(1), arg(2), arg(3));
        if (script)
            script->setGenerateRectAsObject(asObject);
        return rect;
    }
    if (name == QLatin1String("makePoint")) {
        if (script)
            script->requestMakePointFunction();
        // Restoring the old value matters here, because declarationOfVariable keeps this flag on
        // for its whole run. Clearing it would change the points that come later in the same
        // declaration.
        const bool asObject = script && script->generatePointAsObject();
        if (script)
            script->setGeneratePointAsObject(true);
        const QString point = code.pointFromExpressionX(arg(0), arg(1));
        if (script)
            script->setGeneratePointAsObject(asObject);
        return point;
    }
    if (name == QLatin1String("makeSize")) {
        if (script)
            script->requestMakeSizeFunction();
        return code.sizeFromExpressionX(arg(0), arg(1));
    }
    if (name == QLatin1String("stringFromNumber"))
        return one("('' + Math.round(%1))");
    // Other names are taken as functions with the same name in the script and called with the
    // arguments in order, so f with a and b becomes f(a, b).
    return QStringLiteral("%1(%2)").arg(name, arguments.join(QStringLiteral(", ")));
}

// Writes the variable as a script function that returns its value. For a variable named f with
// arguments a and b, the first line is function f(a, b).
QString QMCodeCanvasJavaScript_Variable::globalFunctionDeclarationOfVariable(QMVariable &variable,
                                                                             QMCodeProcedural &code) const
{
    const auto *provider = dynamic_cast<const QMValueProviderFunction *>(variable.valueProvider().get());
    // A value provider that is not a function leaves the parameter list empty, and the body still
    // returns the variable's value.
    const QStringList names = provider ? provider->argumentNames() : QStringList();
    // The argument names and the function's name are registered before the body is generated, so
    // they are already known while its expression is written.
    for (const QString &argument : names)
        code.registerIdentifier(argument);
    const QString name = usageExpressionOfVariable(variable, code);
    code.registerIdentifier(name);
    QString text = code.line(QStringLiteral("function %1(%2)").arg(name, names.join(QStringLiteral(", "))));
    text += code.line(QStringLiteral("{"));
    code.indent();
    text += code.line(QStringLiteral("return %1;").arg(valueExpressionOfVariable(variable, code)));
    code.dedent();
    text += code.line(QStringLiteral("}"));
    return text + QLatin1Char('\n');
}
