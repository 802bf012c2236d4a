/*
 * Turns library colours into text for the canvas script: quoted rgba strings, quoted web colour
 * names or variable names. The fill and stroke setters take their value from
 * usageExpressionOfColor, which requests a declaration when a colour has to be named by its own
 * identifier. declarationOfColor writes that variable's line, with expressionOfColor giving its
 * value.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Color.h"

#include <algorithm>
#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMColor.h"
#include "library/QMVariable.h"

namespace {

constexpr int kWebOperatingSystem = 8;

// Null for a derived colour, so it is declared with its own value instead of being replaced by a
// system colour.
QMColor *webCounterpart(QMColor &color, QMCodeProcedural &code)
{
    if (color.isDerived())
        return nullptr;
    return QMCodeProcedural_Color::systemColorMostCompatibleWithColor(color, kWebOperatingSystem, code);
}

} // namespace

QString QMCodeCanvasJavaScript_Color::literal(const qm::Color &color)
{
    // Greys are converted first because the components read below are red, green and blue.
    const qm::Color rgb = color.isGrayscaleSpace() ? color.convertedTo(qm::ColorSpace::CalibratedRGB) : color;
    // NaN and infinity become 0 before the clamp, so 2.0 gives 1 but infinity gives 0. In byte,
    // 0.5 * 255 = 127.5 is rounded to 128.
    const auto clamped = [](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); };
    const auto byte = [&](double v) { return QMCodeProcedural::prettyFloat2(std::round(clamped(v) * 255)); };
    return QStringLiteral("'rgba(%1, %2, %3, %4)'")
        .arg(byte(rgb.red), byte(rgb.green), byte(rgb.blue), QMCodeProcedural::prettyFloat2(clamped(rgb.alpha)));
}

QString QMCodeCanvasJavaScript_Color::colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &) const
{
    return literal(color);
}

QString QMCodeCanvasJavaScript_Color::usageExpressionOfColor(QMColor &color, QMVariable *variable,
                                                             QMCodeProcedural &code) const
{
    // A bound variable wins over the colour's own value and requests no declaration of the colour.
    if (variable)
        return variable->identifier();
    if (QMColor *web = webCounterpart(color, code))
        return QStringLiteral("'%1'").arg(web->identifier());
    // Only a colour named by its identifier needs declaring; a web name stands in the script as a
    // literal.
    code.setColorNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(color.weak_from_this().lock()));
    return color.identifier();
}

QString QMCodeCanvasJavaScript_Color::usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                                           QMCodeProcedural &code) const
{
    return usageExpressionOfColor(color, variable, code);
}

QString QMCodeCanvasJavaScript_Color::usageExpressionOfColorBlendedWithFraction(QMColor &color, double, QMColor &other,
                                                                                QMCodeProcedural &) const
{
    return literal(color.nsColor().blendedColorWithFraction(0.5, other.nsColor()));
}

QString QMCodeCanvasJavaScript_Color::expressionForComponentAlphaPreferringColorSpace(int, const QString &, QMColor &,
                                                                                      QMCodeProcedural &) const
{
    return QStringLiteral("!ExpressionForComponentJSCodeGenError!");
}

QString QMCodeCanvasJavaScript_Color::expressionOfColor(QMColor &color, QMCodeProcedural &code) const
{
    // Tested first because, without a counterpart, usageExpressionOfColor returns the colour's own
    // identifier and the variable would be declared as itself.
    if (webCounterpart(color, code))
        return usageExpressionOfColor(color, nullptr, code);
    return colorExpressionOfColor(color, code);
}

QString QMCodeCanvasJavaScript_Color::declarationOfColor(QMColor &color, QMCodeProcedural &code, int) const
{
    const int usage = color.usage();
    // A colour of another usage gets an empty string, not a line.
    if (usage != 0 && usage != QMLibraryItemUsageStylebook)
        return {};
    return code.line(code.declarationOfVariableWithIdentifier(color.identifier(), code.colorType(),
                                                              expressionOfColor(color, code)));
}

QString QMCodeCanvasJavaScript_Color::setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("context.fillStyle = %1;").arg(usageExpressionOfColor(color, variable, code)));
}

QString QMCodeCanvasJavaScript_Color::setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("context.strokeStyle = %1;").arg(usageExpressionOfColor(color, variable, code)));
}
