/*
 * Writes the Swift text that names, declares and derives NSColor values. A drawing statement asks
 * usageExpressionOfColor for a name, and that call also tells the code object which colour needs a
 * declaration. declarationOfColor later writes the constant, taking its value from
 * expressionOfColor, which uses a system colour, plain components or an operation on the parent
 * colour. Names of Stylebook colours are qualified with the Stylebook's identifier, except while
 * the Stylebook's own cache is generated.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Color.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "platform/Color.h"

using QMCodeSwiftSupport::sharedItem;

// Tries a variable, then a matching system colour, then the colour's own name. The first two
// return early, so they request no declaration for this colour.
QString QMCodeOSXSwift_Color::usageExpressionOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    if (QMColor *system = systemColorMostCompatibleWithColor(color, 1, code))
        return QStringLiteral("NSColor.%1()").arg(system->identifier());
    // Registered before the usage test, so Stylebook colours are recorded as well as local ones.
    code.setColorNeedsDeclaration(sharedItem(color));
    if (color.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), color.identifier());
    return color.identifier();
}

// Unlike usageExpressionOfColor, the Stylebook branch registers nothing. Inside the Stylebook
// cache the bare identifier is used, elsewhere the qualified one.
QString QMCodeOSXSwift_Color::usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                                   QMCodeProcedural &code) const
{
    if (color.usage() == QMLibraryItemUsageStylebook && !color.isSystem())
        return code.isGeneratingStylebookCache() ? color.identifier()
                                                 : QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), color.identifier());
    return classOfColor(color, code).usageExpressionOfColor(color, variable, code);
}

// The generated call ends in "!" because blendedColorWithFraction returns an optional. The
// category request goes with each such expression, and both colours are named without a variable.
QString QMCodeOSXSwift_Color::usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction, QMColor &other,
                                                                        QMCodeProcedural &code) const
{
    code.requestColorBlendCategory();
    return QStringLiteral("%1.blendedColorWithFraction(%2, ofColor: %3)!")
        .arg(usageExpressionOfColor(color, nullptr, code), code.formattedPrettyFloat2(fraction),
             usageExpressionOfColor(other, nullptr, code));
}

// The colour space argument is ignored, since the component is read straight from the NSColor.
QString QMCodeOSXSwift_Color::expressionForComponentAlphaPreferringColorSpace(int component, const QString &,
                                                                              QMColor &color, QMCodeProcedural &code) const
{
    return QStringLiteral("%1.%2Component")
        .arg(usageExpressionForDeclarationOfColor(color, nullptr, code), componentName(component));
}

QString QMCodeOSXSwift_Color::colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &code) const
{
    return QStringLiteral("NSColor(calibratedRed: %1, green: %2, blue: %3, alpha: %4)")
        .arg(code.formattedPrettyFloat3(color.red), code.formattedPrettyFloat3(color.green),
             code.formattedPrettyFloat3(color.blue), code.formattedPrettyFloat3(color.alpha));
}

QString QMCodeOSXSwift_Color::setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("%1.setFill()").arg(usageExpressionOfColor(color, variable, code)));
}

QString QMCodeOSXSwift_Color::setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("%1.setStroke()").arg(usageExpressionOfColor(color, variable, code)));
}

// A colour marked as derived whose parent is not a QMColor is treated like a base colour.
QString QMCodeOSXSwift_Color::expressionOfColor(QMColor &color, QMCodeProcedural &code) const
{
    auto parent = std::dynamic_pointer_cast<QMColor>(color.parentColor());
    if (!color.isDerived() || !parent) {
        // The same system colour lookup succeeds again inside usageExpressionOfColor, so the value
        // is the system colour and not the constant's own name, which would declare it by itself.
        if (systemColorMostCompatibleWithColor(color, 1, code))
            return usageExpressionOfColor(color, nullptr, code);
        return colorExpressionOfColor(color, code);
    }
    const QString p = usageExpressionForDeclarationOfColor(*parent, nullptr, code);
    const QString a = code.formattedPrettyFloat3(color.operationAmount());
    const auto component = [&](int bits) { return expressionForComponent(bits, *parent, code); };
    const QString hsb = QStringLiteral("NSColor(calibratedHue: %1, saturation: %2, brightness: %3, alpha: %4)");
    // A lambda, so the alpha text is built only for operations 3 to 5, which rebuild the colour
    // from its components.
    const auto alpha = [&] { return expressionForAlphaComponentInColorSpace(QStringLiteral("HSBA"), *parent, code); };
    // Operations 3, 4 and 5 replace saturation, hue and brightness in turn and read the rest from
    // the parent; bits 16, 32 and 64 select hue, saturation and brightness. Operation 4 with
    // amount 0.5 puts 0.5 in the hue slot and keeps the other three. Operation 6 is the parent
    // unchanged, and an unknown one gives an empty string.
    switch (color.operation()) {
    case 0: return QStringLiteral("%1.highlightWithLevel(%2)!").arg(p, a);
    case 1: return QStringLiteral("%1.shadowWithLevel(%2)!").arg(p, a);
    case 2: return QStringLiteral("%1.colorWithAlphaComponent(%2)").arg(p, a);
    case 3: return hsb.arg(component(16), a, component(64), alpha());
    case 4: return hsb.arg(a, component(32), component(64), alpha());
    case 5: return hsb.arg(component(16), component(32), a, alpha());
    case 6: return p;
    default: return {};
    }
}

QString QMCodeOSXSwift_Color::declarationOfColor(QMColor &color, QMCodeProcedural &code, int) const
{
    // Components are read from the colour itself, so there are no component variables.
    if (color.usage() == QMLibraryItemUsageStylebook)
        return {};
    return code.line(code.declarationOfVariableWithIdentifier(color.identifier(), QStringLiteral("let"),
                                                               expressionOfColor(color, code)));
}
