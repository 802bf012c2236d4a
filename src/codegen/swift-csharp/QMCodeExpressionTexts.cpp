/*
 * Builds Swift and C# source text for expressions from operand texts that are already translated,
 * choosing the spelling by Language. Operands come in as strings, with priorities where
 * parentheses may be needed, and a finished string goes back. Some texts rely on names such as
 * missingColor or colorSpace, so the generator passed as code is asked for them in the same step.
 * Value types are numeric codes from 2 to 11, and an unknown code or constant yields a marker text
 * between exclamation marks in the generated source instead of stopping the run.
 */
#include "codegen/swift-csharp/QMCodeExpressionTexts.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMValueProviderFunction.h"
#include "library/QMVariable.h"

namespace QMCodeExpressionTexts {

namespace {

// An operand of lower priority needs parentheses before it can stand to the left of * or %.
constexpr int kMultiplyPriority = 50;
// Higher than the product, so a product is also put in parentheses before a minus sign goes in
// front: priority 50 gives -(a * b).
constexpr int kNegatePriority = 60;

// The comparison is strict: with limit 50, a text of priority 50 stays bare, because a * b * c
// already groups from the left, while one of priority 40 is wrapped.
QString wrappedBelow(const QString &text, int priority, int limit)
{
    return priority < limit ? QStringLiteral("(%1)").arg(text) : text;
}

// The y offset of a shadow made in an expression, for the flipped axis of UIKit.
QString negatedOffset(const QString &text, int priority)
{
    // This test has to come before the one for a leading minus. For -a + b at priority 40,
    // dropping the first character would give a + b, which is not the negated value; wrapping
    // gives -(-a + b).
    if (priority < kNegatePriority)
        return QStringLiteral("-(%1)").arg(text);
    // A term that is already negative loses its sign, so -5 becomes 5. Adding another minus would
    // write --5, which both languages read as a decrement operator.
    if (text.startsWith(QLatin1Char('-')))
        return text.mid(1);
    return QLatin1Char('-') + text;
}

} // namespace

// C# shares the UIKit and Core Graphics names with iOS Swift from code 5 on and differs in the
// basic types. Other codes, including the 0 that globalFunction passes for a parameter without a
// type, reach the default marker.
QString typeOfValueType(Language language, int type)
{
    const bool osx = language == Language::OSXSwift;
    const bool cs = language == Language::CSharp;
    switch (type) {
    case 2: return cs ? QStringLiteral("float") : QStringLiteral("CGFloat");
    case 3: return cs ? QStringLiteral("string") : QStringLiteral("String");
    case 4: return cs ? QStringLiteral("bool") : QStringLiteral("Bool");
    case 5: return osx ? QStringLiteral("NSColor") : QStringLiteral("UIColor");
    case 6: return osx ? QStringLiteral("NSGradient") : QStringLiteral("CGGradient");
    case 7: return QStringLiteral("NSShadow");
    case 8: return osx ? QStringLiteral("NSImage") : QStringLiteral("UIImage");
    case 9: return osx ? QStringLiteral("NSPoint") : QStringLiteral("CGPoint");
    case 10: return osx ? QStringLiteral("NSRect") : QStringLiteral("CGRect");
    case 11: return osx ? QStringLiteral("NSSize") : QStringLiteral("CGSize");
    default: return QStringLiteral("!typeExpressionMonoTouchCodeGenError!");
    }
}

// Both languages write the comparison alike, so no Language is needed. The operands go in without
// added parentheses, and arg fills both places in one pass, so a percent sequence inside left is
// not replaced by right.
QString equality(const QString &left, const QString &right, int type, bool negate)
{
    if (type < 2 || type > 11)
        return QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!");
    return QString::fromLatin1(negate ? "%1 != %2" : "%1 == %2").arg(left, right);
}

// The number is rounded to a whole one before it is joined: 2.6 appends 3. In Swift the conversion
// to Int also keeps a trailing .0 out of the string.
QString concatenationWithNumber(Language language, const QString &string, const QString &number)
{
    if (language == Language::CSharp)
        return QStringLiteral("%1 + NMath.Round(%2).ToString()").arg(string, number);
    return QStringLiteral("%1 + \"\\(Int(round(%2)))\"").arg(string, number);
}

// For the MISSING_ names the request and the returned name belong together: the request asks the
// generator for the declaration, and the name must match the one declared there, as in
// declarationOfMissingColor of QMCodeIOSMonoTouch.
QString constant(Language language, const QString &name, QMCodeProcedural &code)
{
    // The comparison is case-sensitive, so a spelling such as True is not matched and ends at the
    // marker on the last line.
    if (name == QLatin1String("yes") || name == QLatin1String("YES") || name == QLatin1String("true"))
        return code.boolExpressionForBool(true);
    if (name == QLatin1String("no") || name == QLatin1String("NO") || name == QLatin1String("false"))
        return code.boolExpressionForBool(false);
    // M_PI is a Double in Swift, hence the conversion to the CGFloat used for numbers here.
    if (name == QLatin1String("PI"))
        return language == Language::CSharp ? QStringLiteral("NMath.PI") : QStringLiteral("CGFloat(M_PI)");
    if (name == QLatin1String("MISSING_COLOR")) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    if (name == QLatin1String("MISSING_GRADIENT")) {
        code.requestMissingGradient();
        return QStringLiteral("missingGradient");
    }
    if (name == QLatin1String("MISSING_SHADOW")) {
        code.requestMissingShadow();
        return QStringLiteral("missingShadow");
    }
    if (name == QLatin1String("MISSING_IMAGE")) {
        code.requestMissingImage();
        return QStringLiteral("missingImage");
    }
    return QStringLiteral("!ExpressionOfNodeConstantCodeGenError!");
}

// Tries the built-in names in turn; any other name falls through to a plain call. Built-ins
// therefore win over a function variable of the same name.
QString function(Language language, const QString &name, const QStringList &arguments,
                 const std::vector<int> &priorities, QMCodeProcedural &code)
{
    const bool cs = language == Language::CSharp;
    const bool osx = language == Language::OSXSwift;
    // A missing argument becomes an empty text instead of an index out of range.
    const auto arg = [&arguments](qsizetype i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    // A missing priority counts as 80, above both limits, so that text is not wrapped.
    const auto priority = [&priorities](std::size_t i) { return i < priorities.size() ? priorities[i] : 80; };
    // The swift text serves both Swift targets; a built-in that differs between OS X and iOS
    // cannot use this helper.
    const auto one = [&](const char *swift, const char *csharp) {
        return QString::fromLatin1(cs ? csharp : swift).arg(arg(0));
    };
    const auto two = [&](const char *swift, const char *csharp) {
        return QString::fromLatin1(cs ? csharp : swift).arg(arg(0), arg(1));
    };
    // The argument becomes the left operand of a product.
    const QString angle = wrappedBelow(arg(0), priority(0), kMultiplyPriority);
    if (name == QLatin1String("min"))
        return two("min(%1, %2)", "NMath.Min(%1, %2)");
    if (name == QLatin1String("max"))
        return two("max(%1, %2)", "NMath.Max(%1, %2)");
    if (name == QLatin1String("floor"))
        return one("floor(%1)", "NMath.Floor(%1)");
    if (name == QLatin1String("ceil"))
        return one("ceil(%1)", "NMath.Ceiling(%1)");
    if (name == QLatin1String("round"))
        return one("round(%1)", "NMath.Round(%1)");
    // Between the parentheses of fmod the argument needs no wrapping, but before % it does: a + b
    // at priority 40 gives ((a + b) % 1). The outer pair keeps the remainder one term, and the
    // space in "% 1" stops arg from taking it for a place marker.
    if (name == QLatin1String("frac")) {
        if (osx)
            return QStringLiteral("fmod(%1, 1)").arg(arg(0));
        // The argument is the left operand of "%".
        return QStringLiteral("(%1 % 1)").arg(wrappedBelow(arg(0), priority(0), kMultiplyPriority));
    }
    // Arguments are in degrees and the target functions take radians. Without the wrapping done
    // for angle, a + 90 would have just its 90 scaled; with it the text is sin((a + 90) *
    // CGFloat(M_PI)/180). C# needs the capitalized Sin, Cos or Tan.
    if (name == QLatin1String("sin") || name == QLatin1String("cos") || name == QLatin1String("tan")) {
        if (cs)
            return QStringLiteral("NMath.%1(%2 * NMath.PI/180.0f)").arg(name.at(0).toUpper() + name.mid(1), angle);
        return QStringLiteral("%1(%2 * CGFloat(M_PI)/180)").arg(name, angle);
    }
    if (name == QLatin1String("sqrt"))
        return one("sqrt(%1)", "NMath.Sqrt(%1)");
    // The conversion to degrees stays one term for the operators around the call.
    if (name == QLatin1String("asin"))
        return one("(asin(%1) * 180/CGFloat(M_PI))", "(NMath.Asin(%1) * 180.0f / NMath.PI)");
    if (name == QLatin1String("acos"))
        return one("(acos(%1) * 180/CGFloat(M_PI))", "(NMath.Acos(%1) * 180.0f / NMath.PI)");
    // In C# the parentheses after the cast make it cover the whole quotient and not just the Atan2
    // call.
    if (name == QLatin1String("atan2"))
        return two("(atan2(%1, %2) * 180/CGFloat(M_PI))", "(nfloat)(NMath.Atan2(%1, %2) * 180.0f / NMath.PI)");
    if (name == QLatin1String("abs"))
        return QString::fromLatin1(osx ? "fabs(%1)" : cs ? "NMath.Abs(%1)" : "abs(%1)").arg(arg(0));
    if (name == QLatin1String("makeColor"))
        return QString::fromLatin1(osx  ? "NSColor(red: %1, green: %2, blue: %3, alpha: %4)"
                                   : cs ? "UIColor.FromRGBA(%1, %2, %3, %4)"
                                        : "UIColor(red: %1, green: %2, blue: %3, alpha: %4)")
            .arg(arg(0), arg(1), arg(2), arg(3));
    if (name == QLatin1String("makeGradient")) {
        if (osx)
            return QStringLiteral("NSGradient(startingColor: %1, endingColor: %2)").arg(arg(0), arg(1));
        // Both remaining texts use the variable colorSpace, so it is requested here; the OS X text
        // has returned before this and does without it.
        code.requestCGColorSpace();
        return QString::fromLatin1(cs ? "new CGGradient(colorSpace, new CGColor [] {%1.CGColor, %2.CGColor})"
                                      : "CGGradientCreateWithColors(colorSpace, [%1.CGColor, %2.CGColor], nil)")
            .arg(arg(0), arg(1));
    }
    if (name == QLatin1String("makeShadow")) {
        code.setNeedsShadowCategory(true);
        // The y axis points down in UIKit, so the offset changes sign there: 5 becomes -5, and a -
        // b at priority 40 becomes -(a - b). OS X keeps the value.
        const QString y = osx ? arg(2) : negatedOffset(arg(2), priority(2));
        return QString::fromLatin1(
                   osx  ? "NSShadow(color: %1, offset: NSMakeSize(%2, %3), blurRadius: %4)"
                   : cs ? "new NSShadow { ShadowColor = %1, ShadowOffset = new CGSize(%2, %3), ShadowBlurRadius = %4 }"
                        : "NSShadow(color: %1, offset: CGSizeMake(%2, %3), blurRadius: %4)")
            .arg(arg(0), arg(1), y, arg(3));
    }
    // Rects, points and sizes go through the generator's own builders, so an expression gets the
    // same spelling as geometry written elsewhere.
    if (name == QLatin1String("makeRect"))
        return code.rectFromExpressionsX(arg(0), arg(1), arg(2), arg(3));
    if (name == QLatin1String("makePoint"))
        return code.pointFromExpressionX(arg(0), arg(1));
    if (name == QLatin1String("makeSize"))
        return code.sizeFromExpressionX(arg(0), arg(1));
    if (name == QLatin1String("stringFromNumber"))
        return one("\"\\(Int(round(%1)))\"", "NMath.Round(%1).ToString()");
    return QStringLiteral("%1(%2)").arg(name, arguments.join(QStringLiteral(", ")));
}

// Writes a function variable as a function with one return statement. For C#, name half, a number
// x and body x / 2 give "public static float half(float x)" and "return x / 2;" in braces; Swift
// gives "func half(x: CGFloat) -> CGFloat".
QString globalFunction(Language language, QMVariable &variable, const QString &name, const QString &body,
                       QMCodeProcedural &code)
{
    const bool cs = language == Language::CSharp;
    code.registerIdentifier(name);
    // If the value provider is not a function, the cast gives null and the result is a function
    // without parameters.
    const auto *provider = dynamic_cast<const QMValueProviderFunction *>(variable.valueProvider().get());
    const QStringList names = provider ? provider->argumentNames() : QStringList();
    const std::vector<int> types = provider ? provider->argumentTypes() : std::vector<int>();
    QStringList parameters;
    for (qsizetype i = 0; i < names.size(); ++i) {
        code.registerIdentifier(names.at(i));
        // The names drive the loop. If there are fewer types than names, code 0 stands in and the
        // error marker appears as the type.
        const QString type = typeOfValueType(language, std::size_t(i) < types.size() ? types[std::size_t(i)] : 0);
        parameters.append(cs ? QStringLiteral("%1 %2").arg(type, names.at(i))
                             : QStringLiteral("%1: %2").arg(names.at(i), type));
    }
    const QString result = typeOfValueType(language, variable.type());
    const QString list = parameters.join(QStringLiteral(", "));
    QString text = code.line(cs ? QStringLiteral("public static %1 %2(%3)").arg(result, name, list)
                                : QStringLiteral("%1 %2(%3) -> %4")
                                      // A Stylebook's class methods call it: a class method too.
                                      .arg(code.shouldGenerateClassMethod() ? QStringLiteral("class func")
                                                                            : QStringLiteral("func"),
                                           name, list, result));
    text += code.line(QStringLiteral("{"));
    // The level belongs to the generator, which the caller goes on using, so indent and dedent
    // must stay paired.
    code.indent();
    text += code.line(QString::fromLatin1(cs ? "return %1;" : "return %1").arg(body));
    code.dedent();
    text += code.line(QStringLiteral("}"));
    return text + QLatin1Char('\n');
}

} // namespace QMCodeExpressionTexts
