/*
 * Writes Swift expressions and declarations for library colours. Using a colour also records on
 * the generator that it, or one of its components, is needed, and declarationOfColor() later
 * writes the constant and the component variables that such expressions name. A derived colour is
 * expressed through its parent, either by a call to the UIColor extension or by arithmetic on the
 * parent's components. The suffixes of the component variables appear in three methods and must
 * stay identical in all of them.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Color.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "platform/Color.h"

using QMCodeSwiftSupport::sharedItem;

// Alpha has no suffix here because it is read with CGColorGetAlpha and gets no variable of its
// own.
QMCodeIdentifiers QMCodeIOSSwift_Color::allIdentifierSuffixes() const
{
    QMCodeIdentifiers suffixes = QMCodeProcedural_Color::allIdentifierSuffixes();
    for (const char *name : {"RedComponent", "GreenComponent", "BlueComponent", "HueComponent", "SaturationComponent",
                             "BrightnessComponent"})
        suffixes.insert(QString::fromLatin1(name));
    return suffixes;
}

// The order of the tests matters: a variable wins over the colour itself, and a system colour is
// written as a UIColor class method. Both return before the colour is marked, so neither asks for
// a declaration.
QString QMCodeIOSSwift_Color::usageExpressionOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    if (QMColor *system = systemColorMostCompatibleWithColor(color, 128, code))
        return QStringLiteral("UIColor.%1()").arg(system->identifier());
    // Stylebook colours are marked too, although declarationOfColor() writes nothing for them.
    code.setColorNeedsDeclaration(sharedItem(color));
    if (color.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), color.identifier());
    return color.identifier();
}

// Names a colour from within declaration code. A Stylebook colour is written bare while the
// Stylebook cache is being generated and through the Stylebook otherwise, and unlike
// usageExpressionOfColor() this branch does not mark it as needing a declaration.
QString QMCodeIOSSwift_Color::usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                                   QMCodeProcedural &code) const
{
    if (color.usage() == QMLibraryItemUsageStylebook && !color.isSystem())
        return code.isGeneratingStylebookCache() ? color.identifier()
                                                 : QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), color.identifier());
    return classOfColor(color, code).usageExpressionOfColor(color, variable, code);
}

QString QMCodeIOSSwift_Color::usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction, QMColor &other,
                                                                        QMCodeProcedural &code) const
{
    // The call written below exists only in the generated extension, so the extension has to be
    // requested along with it.
    code.requestColorBlendCategory();
    return QStringLiteral("%1.blendedColorWithFraction(%2, ofColor: %3)")
        .arg(usageExpressionOfColor(color, nullptr, code), code.formattedPrettyFloat2(fraction),
             usageExpressionOfColor(other, nullptr, code));
}

// Expects exactly one component bit: 1, 2 and 4 for red, green and blue, 8 for alpha, and 16, 32
// and 64 for hue, saturation and brightness. A combination such as 3 falls through to the marker
// text. The colour space argument is ignored.
QString QMCodeIOSSwift_Color::expressionForComponentAlphaPreferringColorSpace(int component, const QString &,
                                                                              QMColor &color, QMCodeProcedural &code) const
{
    // Recorded before the name is returned, because the expression refers to a variable that has
    // to be declared ahead of its use.
    code.setColor(sharedItem(color), component);
    const QString c = color.identifier();
    switch (component) {
    case 1: return c + QStringLiteral("RedComponent");
    case 2: return c + QStringLiteral("GreenComponent");
    case 4: return c + QStringLiteral("BlueComponent");
    case 8: return QStringLiteral("CGColorGetAlpha(%1.CGColor)").arg(c);
    case 16: return c + QStringLiteral("HueComponent");
    case 32: return c + QStringLiteral("SaturationComponent");
    case 64: return c + QStringLiteral("BrightnessComponent");
    default: return QStringLiteral("!ExpressionComponentSwiftError!");
    }
}

QString QMCodeIOSSwift_Color::colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &code) const
{
    return QStringLiteral("UIColor(red: %1, green: %2, blue: %3, alpha: %4)")
        .arg(code.formattedAlwaysFloat3(color.red), code.formattedAlwaysFloat3(color.green),
             code.formattedAlwaysFloat3(color.blue), code.formattedAlwaysFloat3(color.alpha));
}

QString QMCodeIOSSwift_Color::setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    // Going through the usage expression means that filling with a colour also marks it for
    // declaration where it needs one.
    return code.line(QStringLiteral("%1.setFill()").arg(usageExpressionOfColor(color, variable, code)));
}

QString QMCodeIOSSwift_Color::setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("%1.setStroke()").arg(usageExpressionOfColor(color, variable, code)));
}

QString QMCodeIOSSwift_Color::expressionOfColor(QMColor &color, QMCodeProcedural &code) const
{
    auto parent = std::dynamic_pointer_cast<QMColor>(color.parentColor());
    // A derived colour whose parent is absent or not a QMColor is treated as a plain one and
    // written from its own value.
    if (!color.isDerived() || !parent) {
        if (systemColorMostCompatibleWithColor(color, 128, code))
            return usageExpressionOfColor(color, nullptr, code);
        return colorExpressionOfColor(color, code);
    }
    // Asking for the parent's usage also marks the parent for declaration, which the derived
    // expression depends on.
    const QString p = usageExpressionOfColor(*parent, nullptr, code);
    const double amount = color.operationAmount();
    const QString a = code.formattedPrettyFloat3(amount);
    if (code.needsColorCategory()) {
        // Indexed by operation number, so the order must agree with the cases of the switch below.
        // The range check has to come before the lookup, and operation 6 means the parent
        // unchanged.
        static const char *const calls[] = {"colorWithHighlight", "colorWithShadow", "colorWithAlpha",
                                            "colorWithSaturation", "colorWithHue", "colorWithBrightness"};
        const int operation = color.operation();
        if (operation == 6)
            return p;
        if (operation < 0 || operation > 5)
            return {};
        return QStringLiteral("%1.%2(%3)").arg(p, QString::fromLatin1(calls[operation]), a);
    }
    // Without the extension the same arithmetic is written inline, with the complement computed
    // now and not at run time. Only the chosen case calls the component helpers, so only the
    // components it uses are requested.
    const QString n = code.formattedPrettyFloat3(1 - amount);
    const auto component = [&](int bits) { return expressionForComponent(bits, *parent, code); };
    const auto alpha = [&](const char *space) {
        return expressionForAlphaComponentInColorSpace(QString::fromLatin1(space), *parent, code);
    };
    const QString hsb = QStringLiteral("UIColor(hue: %1, saturation: %2, brightness: %3, alpha: %4)");
    switch (color.operation()) {
    // Same formula as colorWithHighlight. An amount of 0.25 gives %5 = 0.75 and %6 = 0.25, so a
    // red of 0.2 becomes 0.2 * 0.75 + 0.25 = 0.4.
    case 0:
        return QStringLiteral("UIColor(red: (%1 * %5 + %6), green: (%2 * %5 + %6), blue: (%3 * %5 + %6), "
                              "alpha: (%4 * %5 + %6))")
            .arg(component(1), component(2), component(4), alpha("RGBA"), n, a);
    case 1:
        return QStringLiteral("UIColor(red: (%1 * %5), green: (%2 * %5), blue: (%3 * %5), alpha: (%4 * %5 + %6))")
            .arg(component(1), component(2), component(4), alpha("RGBA"), n, a);
    // UIColor has its own method for replacing alpha, so this case needs no component variables.
    case 2: return QStringLiteral("%1.colorWithAlphaComponent(%2)").arg(p, code.formattedPrettyFloat2(amount));
    case 3: return hsb.arg(component(16), a, component(64), alpha("HSBA"));
    case 4: return hsb.arg(a, component(32), component(64), alpha("HSBA"));
    case 5: return hsb.arg(component(16), component(32), a, alpha("HSBA"));
    case 6: return p;
    default: return {};
    }
}

// Writes the constant first and then the component variables, since the getters are called on the
// colour. Stylebook colours return an empty string.
QString QMCodeIOSSwift_Color::declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const
{
    if (color.usage() == QMLibraryItemUsageStylebook)
        return {};
    QString text = code.line(code.declarationOfVariableWithIdentifier(color.identifier(), QStringLiteral("let"),
                                                                       expressionOfColor(color, code)));
    const QString c = color.identifier();
    const auto group = [&](const char *first, const char *second, const char *third, const char *getter) {
        const QStringList names = {c + QLatin1String(first), c + QLatin1String(second), c + QLatin1String(third)};
        for (const QString &name : names)
            code.registerIdentifier(name);
        // The three lines form one Swift statement joined by commas. The variables need a starting
        // value because Swift demands initialised storage for arguments passed with &.
        text += code.line(QStringLiteral("var %1: CGFloat = 1,").arg(names[0]));
        text += code.line(QStringLiteral("    %1: CGFloat = 1,").arg(names[1]));
        text += code.line(QStringLiteral("    %1: CGFloat = 1").arg(names[2]));
        text += code.line(QString::fromLatin1(getter)
                              .arg(usageExpressionForDeclarationOfColor(color, nullptr, code), names[0], names[1], names[2]));
    };
    // One requested bit brings in its whole group, as the getter fills three variables at once. A
    // mask of 17 (1 + 16) writes both groups, while 8 writes neither because alpha lies outside 7
    // and 112.
    if (components & 7)
        group("RedComponent", "GreenComponent", "BlueComponent",
              "%1.getRed(&%2, green: &%3, blue: &%4, alpha: nil)\n");
    if (components & 112)
        group("HueComponent", "SaturationComponent", "BrightnessComponent",
              "%1.getHue(&%2, saturation: &%3, brightness: &%4, alpha: nil)\n");
    return text;
}
