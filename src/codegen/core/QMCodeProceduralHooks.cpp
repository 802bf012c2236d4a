// The language hooks of the procedural generators: the base answers. Every hook a language does
// not supply answers a placeholder in exclamation marks naming what is missing, so the gap shows
// in the generated text and generation never fails.
#include <algorithm>

#include "codegen/core/QMCodeProcedural.h"
#include "foundation/StringAdditions.h"
#include "platform/Logger.h"

// Answers the identifier unchanged, a usable result rather than a placeholder, so a language
// overrides this only when a rectangle variable has to be written differently where it is used.
QString QMCodeProcedural::usageExpressionForRectWithIdentifier(const QString &identifier)
{
    return identifier;
}

// Ignores both coordinates. The base pointTemplate() is null, so a language that gives a template
// must keep it in step with its override of this hook, because pointFromNumbers fills the template
// directly.
QString QMCodeProcedural::pointFromExpressionX(const QString &, const QString &)
{
    return QStringLiteral("!PointCodeGenError!");
}

QString QMCodeProcedural::sizeFromExpressionX(const QString &, const QString &)
{
    return QStringLiteral("!SizeCodeGenError!");
}

QString QMCodeProcedural::rectFromExpressionsX(const QString &, const QString &, const QString &, const QString &)
{
    return QStringLiteral("!RectCodeGenError!");
}

QString QMCodeProcedural::boundsFromExpression(const QString &)
{
    return QStringLiteral("!BoundsCodeGenError!");
}

QString QMCodeProcedural::widthFromExpression(const QString &)
{
    return QStringLiteral("!WidthCodeGenError!");
}

QString QMCodeProcedural::heightFromExpression(const QString &)
{
    return QStringLiteral("!HeightCodeGenError!");
}

QString QMCodeProcedural::minXFromExpression(const QString &)
{
    return QStringLiteral("!MinXCodeGenError!");
}

QString QMCodeProcedural::minYFromExpression(const QString &)
{
    return QStringLiteral("!MinYCodeGenError!");
}

QString QMCodeProcedural::maxXFromExpression(const QString &)
{
    return QStringLiteral("!MaxXCodeGenError!");
}

QString QMCodeProcedural::maxYFromExpression(const QString &)
{
    return QStringLiteral("!MaxYCodeGenError!");
}

QString QMCodeProcedural::midXFromExpression(const QString &)
{
    return QStringLiteral("!MidXCodeGenError!");
}

QString QMCodeProcedural::midYFromExpression(const QString &)
{
    return QStringLiteral("!MidYCodeGenError!");
}

QString QMCodeProcedural::maxFromExpression1(const QString &, const QString &)
{
    return QStringLiteral("!MaxCodeGenError!");
}

QString QMCodeProcedural::minFromExpression1(const QString &, const QString &)
{
    return QStringLiteral("!MinCodeGenError!");
}

QString QMCodeProcedural::floorFromExpression(const QString &)
{
    return QStringLiteral("!floorCodeGenError!");
}

QString QMCodeProcedural::ceilFromExpression(const QString &)
{
    return QStringLiteral("!ceilCodeGenError!");
}

// Drops the constant as well as the expression, so an override has to do both the subtraction and
// the rounding.
QString QMCodeProcedural::rounded(const QString &, double)
{
    return QStringLiteral("!RoundedMinusConstantCodeGenError!");
}

QString QMCodeProcedural::sanitizedStringExpressionForString(const QString &)
{
    return QStringLiteral("!SanitizedStringExpressionForStringCodeGenError!");
}

QString QMCodeProcedural::boolExpressionForBool(bool)
{
    return QStringLiteral("!BoolExpressionForBoolCodeGenError!");
}

// Independent of widthFromExpression: neither base answer calls the other, so a language that uses
// both forms supplies both. The differing placeholders tell which one is absent.
QString QMCodeProcedural::widthRectAccessorFromExpression(const QString &)
{
    return QStringLiteral("!WidthAccessorFromExpressionCodeGenError!");
}

QString QMCodeProcedural::heightRectAccessorFromExpression(const QString &)
{
    return QStringLiteral("!HeightAccessorFromExpressionCodeGenError!");
}

QString QMCodeProcedural::xRectAccessorFromExpression(const QString &)
{
    return QStringLiteral("!XAccessorFromExpressionCodeGenError!");
}

QString QMCodeProcedural::yRectAccessorFromExpression(const QString &)
{
    return QStringLiteral("!YAccessorFromExpressionCodeGenError!");
}

QString QMCodeProcedural::originRectAccessorFromExpression(const QString &)
{
    return QStringLiteral("!OriginAccessorFromExpressionCodeGenError!");
}

QString QMCodeProcedural::sizeRectAccessorFromExpression(const QString &)
{
    return QStringLiteral("!SizeAccessorFromExpressionCodeGenError!");
}

QString QMCodeProcedural::lengthStringAccessorFromExpression(const QString &)
{
    return QStringLiteral("!LengthStringAccessorFromExpressionCodeGenError!");
}

// Shares its placeholder with restoreGraphicsState, so the generated text alone does not tell
// which of the two was asked for.
QString QMCodeProcedural::saveGraphicsState()
{
    return QStringLiteral("!graphicsStateGenError!");
}

QString QMCodeProcedural::restoreGraphicsState()
{
    return QStringLiteral("!graphicsStateGenError!");
}

QString QMCodeProcedural::scaleContextByX(const QString &, const QString &)
{
    return QStringLiteral("!scaleContextCodeGenError!");
}

QString QMCodeProcedural::translateContextByX(const QString &, const QString &)
{
    return QStringLiteral("!translateContextCodeGenError!");
}

QString QMCodeProcedural::codeForDrawingImage(const QString &, const QString &)
{
    return QStringLiteral("!drawImageGenError!");
}

QString QMCodeProcedural::codeForWidthOfImage(const QString &)
{
    return QStringLiteral("!codeForWidthOfImageError!");
}

QString QMCodeProcedural::codeForHeightOfImage(const QString &)
{
    return QStringLiteral("!codeForHeightOfImageError!");
}

QString QMCodeProcedural::codeForPathAddClip(const QString &)
{
    return QStringLiteral("!PathAddClipCodeGenError!");
}

// Empty here while starSuffix is a space, which puts the star next to the type. A language that
// wants the star next to the identifier overrides both.
QString QMCodeProcedural::starPrefix()
{
    return QString();
}

QString QMCodeProcedural::starSuffix()
{
    return QStringLiteral(" ");
}

QString QMCodeProcedural::declarationOfMissingColor()
{
    return QStringLiteral("!DeclarationOfMissingColorCodeGenError!");
}

QString QMCodeProcedural::declarationOfMissingGradient()
{
    return QStringLiteral("!DeclarationOfMissingGradientCodeGenError!");
}

QString QMCodeProcedural::declarationOfMissingShadow()
{
    return QStringLiteral("!DeclarationOfMissingShadowCodeGenError!");
}

QString QMCodeProcedural::declarationOfMissingImage()
{
    return QStringLiteral("!DeclarationOfMissingImageCodeGenError!");
}

QString QMCodeProcedural::declarationOfIsRetinaConstant()
{
    return QStringLiteral("!DeclarationOfIsRetinaConstantCodeGenError!");
}

QString QMCodeProcedural::declarationOfCGColorSpace()
{
    return QStringLiteral("!CGColorSpaceDeclarationCodeGenError!");
}

// A placeholder, not an empty text: a language whose missing gradient needs no release still has
// to override this with an empty answer.
QString QMCodeProcedural::cleanUpOfMissingGradient()
{
    return QStringLiteral("!CleanUpOfMissingGradientCodeGenError!");
}

QString QMCodeProcedural::cleanUpOfMissingShadow()
{
    return QStringLiteral("!CleanUpOfMissingShadowCodeGenError!");
}

// Empty because many languages have nothing to release here; line() writes nothing for an empty
// statement, so no blank line appears. The matching declaration hook does answer a placeholder.
QString QMCodeProcedural::CGColorSpaceCleanup()
{
    return QString();
}

QString QMCodeProcedural::declarationOfCGContext()
{
    return QStringLiteral("!CGContextDeclarationCodeGenError!");
}

QString QMCodeProcedural::declarationOfCGAffineTransform()
{
    return QStringLiteral("!CGAffineTransformDeclarationCodeGenError!");
}

QString QMCodeProcedural::declarationOfUserSpaceOffset()
{
    return QStringLiteral("!UserSpaceOffsetDeclarationCodeGenError!");
}

// A type placeholder travels on into whatever is built from it: a declaration of x with value 1
// becomes "!FloatTypeCodeGenError! x = 1;".
QString QMCodeProcedural::floatType()
{
    return QStringLiteral("!FloatTypeCodeGenError!");
}

QString QMCodeProcedural::rectType()
{
    return QStringLiteral("!RectTypeCodeGenError!");
}

QString QMCodeProcedural::sizeType()
{
    return QStringLiteral("!SizeTypeCodeGenError!");
}

QString QMCodeProcedural::boolType()
{
    return QStringLiteral("!BoolTypeCodeGenError!");
}

QString QMCodeProcedural::colorType()
{
    return QStringLiteral("!ColorTypeCodeGenError!");
}

QString QMCodeProcedural::gradientType()
{
    return QStringLiteral("!GradientTypeCodeGenError!");
}

QString QMCodeProcedural::shadowType()
{
    return QStringLiteral("!ShadowTypeCodeGenError!");
}

QString QMCodeProcedural::imageType()
{
    return QStringLiteral("!imageTypeCodeGenError!");
}

QString QMCodeProcedural::fontType()
{
    return QStringLiteral("!FontTypeCodeGenError!");
}

QString QMCodeProcedural::stringType()
{
    return QStringLiteral("!StringTypeCodeGenError!");
}

QString QMCodeProcedural::pointType()
{
    return QStringLiteral("!PointTypeCodeGenError!");
}

// Empty like areaSuffix, so a language without surrounding lines adds nothing to the main text.
QString QMCodeProcedural::areaPrefix()
{
    return QString();
}

QString QMCodeProcedural::areaSuffix()
{
    return QString();
}

// The placeholder carries no line feed, unlike the complete lines an override answers, so text
// appended after it continues on the same line.
QString QMCodeProcedural::drawingMethodHeaderWithPrefix(const QString &, const QString &, bool, const QString &)
{
    return QStringLiteral("!drawingMethodHeaderWithPrefixCodeGenError!");
}

// generateMainResource stores the main text under this name, so without an override the text ends
// up under the placeholder.
QString QMCodeProcedural::mainResource() const
{
    return QStringLiteral("!MainResourceCodeGenError!");
}

QString QMCodeProcedural::resourceForCopy() const
{
    return QStringLiteral("!resourceForCopyCodeGenError!");
}

// With the base star hooks "CGContextRef" becomes "CGContextRef* "; with a prefix of one space and
// an empty suffix it becomes "CGContextRef *". Both endings are ones the declaration hook accepts
// without adding another space.
QString QMCodeProcedural::pointerTypeFromType(const QString &type)
{
    return type + starPrefix() + QLatin1Char('*') + starSuffix();
}

// The four shorter declaration hooks below all end here, so overriding this one changes the form
// of every one of them. An override must also register the identifier, since those callers do not.
QString QMCodeProcedural::declarationOfVariableWithIdentifierTypeArraySuffix(
    const QString &identifier, const QString &type, const QString &arraySuffix,
    const std::optional<QString> &valueExpression, bool helper)
{
    // Registration is a side effect of asking for the text: a caller that discards the answer has
    // still logged the name, and asking twice logs it twice. Each call writes to just one of the
    // two logs.
    if (helper)
        registerHelperIdentifier(identifier);
    else
        registerIdentifier(identifier);
    QString spacedType = type;
    // "CGFloat" gains a space, while "UIColor *" and "UIColor* " stay as they are, giving "UIColor
    // *color" and "UIColor* color". An empty type also gains a space, so its declaration starts
    // with one.
    if (!spacedType.endsWith(QLatin1Char('*')) && !spacedType.endsWith(QLatin1Char(' ')))
        spacedType += QLatin1Char(' ');
    // Tests whether a value was given, not whether it has text: an empty string still yields " =
    // ;", and only std::nullopt leaves the assignment out. "CGFloat", "width", no suffix and "10"
    // give "CGFloat width = 10;".
    if (valueExpression)
        return qm::stringByFillingPlaces(QLatin1StringView("%1%2%3 = %4;"),
                                         {spacedType, identifier, arraySuffix, *valueExpression});
    return qm::stringByFillingPlaces(QLatin1StringView("%1%2%3;"), {spacedType, identifier, arraySuffix});
}

QString QMCodeProcedural::declarationOfVariableWithIdentifier(const QString &identifier, const QString &type,
                                                              const std::optional<QString> &valueExpression)
{
    return declarationOfVariableWithIdentifierTypeArraySuffix(identifier, type, QString(), valueExpression, false);
}

QString QMCodeProcedural::declarationOfHelperVariableWithIdentifier(const QString &identifier, const QString &type,
                                                                    const std::optional<QString> &valueExpression)
{
    return declarationOfVariableWithIdentifierTypeArraySuffix(identifier, type, QString(), valueExpression, true);
}

// The type is that of one element and the count goes into the suffix unchecked: "CGFloat", "stops"
// and 3 give "CGFloat stops[3]", followed by the value if there is one.
QString QMCodeProcedural::declarationOfArrayVariableWithIdentifier(const QString &identifier, const QString &type,
                                                                   std::int64_t count,
                                                                   const std::optional<QString> &valueExpression)
{
    return declarationOfVariableWithIdentifierTypeArraySuffix(identifier, type, QStringLiteral("[%1]").arg(count),
                                                              valueExpression, false);
}

// In C the length of such an array comes from its initializer; without a value the answer is just
// "CGFloat stops[];".
QString QMCodeProcedural::declarationOfOpenArrayVariableWithIdentifier(const QString &identifier, const QString &type,
                                                                       const std::optional<QString> &valueExpression)
{
    return declarationOfVariableWithIdentifierTypeArraySuffix(identifier, type, QStringLiteral("[]"), valueExpression,
                                                              false);
}

// The leading line feed ends the header the brace is appended to, and the brace itself gets no
// line feed, so the caller adds one. The indentation is read at the call, so it must still be that
// of the header.
QString QMCodeProcedural::curlyLeft()
{
    return QLatin1Char('\n') + indentString() + QLatin1Char('{');
}

// Pairs names and expressions by position. The answer has already passed through line(), so
// callers append it as it is; a second line() would indent and end it twice.
QString QMCodeProcedural::codeForCallingMethodOnTarget(const QString &target, const QString &prefix,
                                                       const QStringList &parameterNames,
                                                       const QStringList &parameterExpressions)
{
    if (parameterNames.size() != parameterExpressions.size())
        qm::Logger::assertFailed(QStringLiteral("Parameter names should have matching number of parameter expressions"));
    // A name without an expression (or the reverse) would read past the shorter list.
    const qsizetype count = std::min(parameterNames.size(), parameterExpressions.size());
    // Also reached when just one of the lists is empty. Without parameters the prefix is the whole
    // method name, so it gets no "With" and is registered itself: "[self drawCanvas];".
    if (count == 0) {
        registerIdentifier(prefix);
        return line(QStringLiteral("[%1 %2];").arg(target, prefix));
    }
    QString call = QStringLiteral("[") + target;
    for (qsizetype i = 0; i < count; ++i) {
        // Only the first label carries the method's name: prefix "drawCanvas" and name "frame"
        // give "drawCanvasWithFrame", and later names are used unchanged.
        const QString label = i == 0 ? QStringLiteral("%1With%2").arg(prefix, qm::stringWithCapitalizedFirstChar(parameterNames.at(0)))
                                     : parameterNames.at(i);
        // Registers the labels but not the expressions, whose identifiers are left to whoever made
        // them.
        registerIdentifier(label);
        // Both texts go into one arg call, which replaces them in a single pass; chained calls
        // would also replace a "%1" or "%2" that the label brought in. Target "self", prefix
        // "draw", names "frame" and "color" and expressions "f" and "c" end as "[self
        // drawWithFrame: f color: c];".
        call += QStringLiteral(" %1: %2").arg(label, parameterExpressions.at(i));
    }
    return line(call + QStringLiteral("];"));
}
