/*
 * Turns parts of the expression language into Objective-C text: types, comparisons, string joins,
 * function calls, constants and whole function definitions. Arguments arrive as text that is
 * already generated, with a priority telling how tightly each binds, and parentheses are added
 * where an operator placed around one would split it. Some expressions rely on helpers, such as a
 * category, a colour space or a placeholder object, and request them from the code object while
 * the text is made. The platform decides between AppKit and UIKit spellings.
 */
#include "codegen/objc/QMCodeObjectiveC_Variable.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "expressions/PLNode.h"
#include "library/QMValueProviderFunction.h"
#include "library/QMVariable.h"

namespace {

bool isIOSCode(QMCodeProcedural &code)
{
    return QMCodeObjectiveC::templatesOf(code).isIOS;
}

// Trigonometric functions of the expression language take degrees.
QString degreesToRadians(const char *function, const QString &argument, int priority, int multiplication)
{
    // For the argument a + b this writes sin((a + b) * M_PI/180); without the parentheses only b
    // would be converted.
    const QString operand = priority < multiplication ? QStringLiteral("(%1)").arg(argument) : argument;
    return QStringLiteral("%1(%2 * M_PI/180)").arg(QString::fromLatin1(function), operand);
}

} // namespace

// Only gradients (6) and shadows (7) on iOS are decided here; everything else goes to the shared
// class. A gradient is an object when the gradient class is needed and a plain CGGradientRef
// otherwise, so the answer depends on the state of the code object.
QString QMCodeObjectiveC_Variable::typeExpressionOfType(int type, QMCodeProcedural &code) const
{
    if (isIOSCode(code)) {
        if (type == 7)
            return code.pointerTypeFromType(QStringLiteral("NSShadow"));
        if (type == 6)
            return code.needsGradientClass() ? code.pointerTypeFromType(QStringLiteral("QKGradient"))
                                             : QStringLiteral("CGGradientRef");
    }
    return QMCodeProcedural_Variable::typeExpressionOfType(type, code);
}

// Points, rectangles and sizes are C structs, which have no == operator, so they go through the
// platform's comparison functions; strings are compared by content. Negation puts "!" before a
// call but turns == into !=. A negated point comparison on iOS reads !CGPointEqualToPoint(a, b).
// An unlisted type gives a marker that is not valid Objective-C, so the problem shows when the
// output is compiled.
QString QMCodeObjectiveC_Variable::equalityExpressionForLeft(const QString &left, const QString &right, int type,
                                                             bool negate, QMVariable *, QMCodeProcedural &code) const
{
    const bool ios = isIOSCode(code);
    const QString bang = negate ? QStringLiteral("!") : QString();
    const auto call = [&](const char *osx, const char *iosName) {
        return QStringLiteral("%1%2(%3, %4)").arg(bang, QString::fromLatin1(ios ? iosName : osx), left, right);
    };
    switch (type) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return QStringLiteral("%1 %2 %3").arg(left, negate ? QStringLiteral("!=") : QStringLiteral("=="), right);
    case 3: return QStringLiteral("%1[%2 isEqualToString: %3]").arg(bang, left, right);
    case 9: return call("NSEqualPoints", "CGPointEqualToPoint");
    case 10: return call("NSEqualRects", "CGRectEqualToRect");
    case 11: return call("NSEqualSizes", "CGSizeEqualToSize");
    default: return QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!");
    }
}

QString QMCodeObjectiveC_Variable::moduloExpressionForLeft(const QString &left, const QString &right,
                                                           QMVariable *) const
{
    // C's % operator takes integers only. The result of fmod keeps the sign of the left operand:
    // fmod(-1, 3) is -1.
    return QStringLiteral("fmod(%1, %2)").arg(left, right);
}

QString QMCodeObjectiveC_Variable::expressionOfConcatenationOfString1(const QString &string1, const QString &string2,
                                                                      QMVariable *) const
{
    return QStringLiteral("[%1 stringByAppendingString: %2]").arg(string1, string2);
}

QString QMCodeObjectiveC_Variable::expressionOfConcatenationOfString(const QString &string, const QString &number,
                                                                     QMVariable *) const
{
    // The number is rounded to a whole one first, so 2.6 is appended as "3". QString's arg leaves
    // %ld alone, because its own markers have a digit after the percent sign.
    return QStringLiteral("[%1 stringByAppendingFormat: @\"%ld\", (NSInteger)round(%2)]").arg(string, number);
}

QString QMCodeObjectiveC_Variable::functionExpressionForFunctionIdentifier(const QString &function,
                                                                           const QStringList &arguments,
                                                                           const std::vector<int> &priorities,
                                                                           QMVariable *, QMCodeProcedural &code) const
{
    const bool ios = isIOSCode(code);
    // An index past the end yields an empty argument or the priority 80 instead of an out-of-range
    // read.
    const auto a = [&](int i) { return arguments.value(i); };
    const auto p = [&](int i) { return std::size_t(i) < priorities.size() ? priorities[std::size_t(i)] : 80; };
    const int multiplication = priorityOfNodeTag(PLNodeMultiply, code);
    if (function == QLatin1String("min"))
        return QStringLiteral("MIN(%1, %2)").arg(a(0), a(1));
    if (function == QLatin1String("max"))
        return QStringLiteral("MAX(%1, %2)").arg(a(0), a(1));
    if (function == QLatin1String("floor"))
        return QStringLiteral("floor(%1)").arg(a(0));
    if (function == QLatin1String("ceil"))
        return QStringLiteral("ceil(%1)").arg(a(0));
    if (function == QLatin1String("round"))
        return QStringLiteral("round(%1)").arg(a(0));
    // The sign is kept: -1.25 gives -0.25, not 0.75.
    if (function == QLatin1String("frac"))
        return QStringLiteral("fmod(%1, 1)").arg(a(0));
    if (function == QLatin1String("sin"))
        return degreesToRadians("sin", a(0), p(0), multiplication);
    if (function == QLatin1String("cos"))
        return degreesToRadians("cos", a(0), p(0), multiplication);
    if (function == QLatin1String("tan"))
        return degreesToRadians("tan", a(0), p(0), multiplication);
    if (function == QLatin1String("sqrt"))
        return QStringLiteral("sqrt(%1)").arg(a(0));
    // The conversion to degrees makes a product, which the caller places as a single call: the
    // parentheses keep "a / asin(x)" a quotient of the whole.
    if (function == QLatin1String("asin"))
        return QStringLiteral("(asin(%1) * 180/M_PI)").arg(a(0));
    if (function == QLatin1String("acos"))
        return QStringLiteral("(acos(%1) * 180/M_PI)").arg(a(0));
    if (function == QLatin1String("atan2"))
        return QStringLiteral("(atan2(%1, %2) * 180/M_PI)").arg(a(0), a(1));
    if (function == QLatin1String("abs"))
        return QStringLiteral("fabs(%1)").arg(a(0));
    if (function == QLatin1String("makeColor"))
        return (ios ? QStringLiteral("[UIColor colorWithRed: %1 green: %2 blue: %3 alpha: %4]")
                    : QStringLiteral("[NSColor colorWithCalibratedRed: %1 green: %2 blue: %3 alpha: %4]"))
            .arg(a(0), a(1), a(2), a(3));
    if (function == QLatin1String("makeGradient")) {
        if (ios) {
            code.requestCGColorSpace();
            return QStringLiteral("[QKGradient gradientWithStartingColor: %1 endingColor: %2]").arg(a(0), a(1));
        }
        // The gradient is created in the middle of an expression, with no variable through which
        // it could be released later, so manual counting needs the autorelease.
        const QString made = QStringLiteral("[NSGradient.alloc initWithStartingColor: %1 endingColor: %2]").arg(a(0), a(1));
        // Under automatic reference counting an explicit autorelease does not compile.
        auto *objc = dynamic_cast<QMCodeObjectiveC *>(&code);
        return objc && objc->isARC() ? made : QStringLiteral("[%1 autorelease]").arg(made);
    }
    // The factory method in the result comes from the NSShadow category, so the category is
    // requested on both platforms, OS X included.
    if (function == QLatin1String("makeShadow")) {
        if (auto *objc = dynamic_cast<QMCodeObjectiveC *>(&code))
            objc->requestNSShadowCategory();
        QString y = a(2);
        if (ios) {
            // UIKit's y axis points down. Dropping or adding a sign only negates a term, a product
            // or a quotient; a sum or anything looser is negated as a whole.
            if (p(2) >= multiplication)
                y = y.startsWith(QLatin1Char('-')) ? y.mid(1) : QLatin1Char('-') + y;
            else
                y = QStringLiteral("-(%1)").arg(y);
        }
        return QStringLiteral("[NSShadow shadowWithColor: %1 offset: CGSizeMake(%2, %3) blurRadius: %4]")
            .arg(a(0), a(1), y, a(3));
    }
    if (function == QLatin1String("makeRect"))
        return code.rectFromExpressionsX(a(0), a(1), a(2), a(3));
    if (function == QLatin1String("makePoint"))
        return code.pointFromExpressionX(a(0), a(1));
    if (function == QLatin1String("makeSize"))
        return code.sizeFromExpressionX(a(0), a(1));
    if (function == QLatin1String("stringFromNumber"))
        return QStringLiteral("[NSString stringWithFormat: @\"%ld\", (long)round(%1)]").arg(a(0));
    // Any other name becomes a plain C call with the arguments in order, the form in which
    // globalFunctionDeclarationOfVariable defines its functions.
    return QStringLiteral("%1(%2)").arg(function, arguments.join(QStringLiteral(", ")));
}

// Several spellings of the truth values map to the language's own. Each MISSING_ constant first
// requests its placeholder and then returns the placeholder's name, because the name alone would
// refer to something never declared. An unknown constant gives a marker that does not compile.
QString QMCodeObjectiveC_Variable::expressionOfNodeConstant(const QString &constant, QMVariable *,
                                                            QMCodeProcedural &code) const
{
    if (constant == QLatin1String("yes") || constant == QLatin1String("YES") || constant == QLatin1String("true"))
        return code.boolExpressionForBool(true);
    if (constant == QLatin1String("no") || constant == QLatin1String("NO") || constant == QLatin1String("false"))
        return code.boolExpressionForBool(false);
    if (constant == QLatin1String("PI"))
        return QStringLiteral("M_PI");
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
    return QStringLiteral("!ExpressionOfNodeConstantCodeGenError!");
}

// Writes a function whose body is a single return of the variable's value expression, with the
// provider's argument names as parameters. A variable without a function provider gets an empty
// parameter list. The expressions come from the class chosen for this variable, not from this
// object.
QString QMCodeObjectiveC_Variable::globalFunctionDeclarationOfVariable(QMVariable &variable,
                                                                       QMCodeProcedural &code) const
{
    const QMCodeProcedural_Variable *cls = classOfVariable(&variable, code);
    const QString name = cls->usageExpressionOfVariable(variable, code);
    code.registerIdentifier(name);
    const auto *provider = dynamic_cast<const QMValueProviderFunction *>(variable.valueProvider().get());
    const QStringList names = provider ? provider->argumentNames() : QStringList();
    const std::vector<int> types = provider ? provider->argumentTypes() : std::vector<int>();
    // The function and argument names are registered even when no definition is written, so both
    // paths leave the same identifiers taken.
    if (!code.writesGlobalFunctions()) {
        for (const QString &argument : names)
            code.registerIdentifier(argument);
        return {};
    }
    QStringList list;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The language's names, as callers pass them (a gradient object where the drawing has one).
        const int type = std::size_t(i) < types.size() ? types[std::size_t(i)] : 0;
        list << QStringLiteral("%1 %2").arg(cls->typeExpressionOfType(type, code).trimmed(), names.at(i));
        code.registerIdentifier(names.at(i));
    }
    QString text = code.line(QStringLiteral("%1 %2(%3)")
                                 .arg(cls->typeExpressionOfVariable(variable, code), name, list.join(QStringLiteral(", "))));
    text += code.line(QStringLiteral("{"));
    code.indent();
    text += code.line(QStringLiteral("return %1;").arg(cls->valueExpressionOfVariable(variable, code)));
    code.dedent();
    text += code.line(QStringLiteral("}"));
    return text + QLatin1Char('\n');
}
