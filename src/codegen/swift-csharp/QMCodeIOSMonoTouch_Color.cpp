/*
 * Turns library colours into C# expressions and declarations. Asking for a usage or a component
 * also records on the generator that the colour is needed, and declarationOfColor() then writes
 * the variable or assignment plus an array for each colour space named by its component bits.
 * Derived colours are expressed through their parent, so writing one can make the parent needed as
 * well. The names built for use and for declaration are put together in separate methods and must
 * match.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Color.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "foundation/StringAdditions.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "platform/Color.h"

using QMCodeSwiftSupport::sharedItem;

QString QMCodeIOSMonoTouch_Color::usageExpressionOfColor(QMColor &color, QMVariable *variable,
                                                         QMCodeProcedural &code) const
{
    // A variable takes precedence over the colour, which is then not recorded as needed.
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    // A matching system colour is used directly and returns before anything is recorded, so it
    // gets no declaration.
    if (QMColor *system = systemColorMostCompatibleWithColor(color, 4, code)) {
        QString name = system->identifier();
        // blackColor, common to both systems, is UIColor.Black.
        if (system->operatingSystem() == 3)
            name.chop(5);
        return QStringLiteral("UIColor.%1").arg(qm::stringWithCapitalizedFirstChar(name));
    }
    // Recorded for local and Stylebook colours alike. Colour "brand" is then written as brand when
    // local and as Kit.Brand when it belongs to Stylebook Kit.
    code.setColorNeedsDeclaration(sharedItem(color));
    if (color.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), qm::stringWithCapitalizedFirstChar(color.identifier()));
    return color.identifier();
}

QString QMCodeIOSMonoTouch_Color::usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                                       QMCodeProcedural &code) const
{
    // Inside the static constructor the property is assigned and read by its bare name, elsewhere
    // through the Stylebook class. This path does not record the colour as needed, unlike the
    // ordinary usage expression.
    if (color.usage() == QMLibraryItemUsageStylebook && !color.isSystem()) {
        const QString name = qm::stringWithCapitalizedFirstChar(color.identifier());
        return code.isGeneratingStylebookCache() ? name : QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), name);
    }
    return classOfColor(color, code).usageExpressionOfColor(color, variable, code);
}

QString QMCodeIOSMonoTouch_Color::usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction,
                                                                            QMColor &other, QMCodeProcedural &code) const
{
    // Without this request the Stylebook would leave out the extension class that defines
    // BlendedColor.
    code.requestColorBlendCategory();
    return QStringLiteral("%1.BlendedColor(%2, %3)")
        .arg(usageExpressionOfColor(color, nullptr, code), code.formattedPrettyFloat2(fraction),
             usageExpressionOfColor(other, nullptr, code));
}

QString QMCodeIOSMonoTouch_Color::expressionForComponentAlphaPreferringColorSpace(int component,
                                                                                  const QString &colorSpace,
                                                                                  QMColor &color,
                                                                                  QMCodeProcedural &code) const
{
    // Recording the component is what gets the array declared. Its name is the uncapitalized
    // identifier plus the colour space, as in brandRGBA, and must equal the one built in
    // declarationOfColor(). Alpha, bit 8, exists in both arrays, so the caller says which one to
    // read.
    code.setColor(sharedItem(color), component);
    const QString space = component == 8 ? colorSpace : colorSpaceStringForComponent(component);
    return QStringLiteral("%1%2[%3]").arg(color.identifier(), space).arg(componentIndex(component));
}

QString QMCodeIOSMonoTouch_Color::colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &code) const
{
    // The f matters here: UIColor.FromRGBA also has integer overloads that count from 0 to 255,
    // and a bare 1 could select one of those.
    return QStringLiteral("UIColor.FromRGBA(%1, %2, %3, %4)")
        .arg(code.formattedAlwaysFloat3(color.red), code.formattedAlwaysFloat3(color.green),
             code.formattedAlwaysFloat3(color.blue), code.formattedAlwaysFloat3(color.alpha));
}

QString QMCodeIOSMonoTouch_Color::setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("%1.SetFill();").arg(usageExpressionOfColor(color, variable, code)));
}

QString QMCodeIOSMonoTouch_Color::setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("%1.SetStroke();").arg(usageExpressionOfColor(color, variable, code)));
}

QString QMCodeIOSMonoTouch_Color::expressionOfColor(QMColor &color, QMCodeProcedural &code) const
{
    auto parent = std::dynamic_pointer_cast<QMColor>(color.parentColor());
    // A derived colour whose parent is gone is treated like a plain one. A plain colour becomes a
    // system colour if one matches, otherwise a literal.
    if (!color.isDerived() || !parent) {
        if (systemColorMostCompatibleWithColor(color, 4, code))
            return usageExpressionOfColor(color, nullptr, code);
        return colorExpressionOfColor(color, code);
    }
    // This call also records the parent as needed, even for the operations that read only its
    // components.
    const QString p = usageExpressionOfColor(*parent, nullptr, code);
    const double amount = color.operationAmount();
    const QString a = code.formattedPrettyFloat3(amount);
    const QString n = code.formattedPrettyFloat3(1 - amount);
    const auto component = [&](int bits) { return expressionForComponent(bits, *parent, code); };
    const auto alpha = [&](const char *space) {
        return expressionForAlphaComponentInColorSpace(QString::fromLatin1(space), *parent, code);
    };
    const QString hsb = QStringLiteral("UIColor.FromHSBA(%1, %2, %3, %4)");
    switch (color.operation()) {
    // Moves all four components towards 1: with amount 0.25 a component of 0.4 becomes 0.4 * 0.75
    // + 0.25 = 0.55.
    case 0:
        return QStringLiteral("UIColor.FromRGBA((%1 * %5 + %6), (%2 * %5 + %6), (%3 * %5 + %6), (%4 * %5 + %6))")
            .arg(component(1), component(2), component(4), alpha("RGBA"), n, a);
    // Moves red, green and blue towards 0 but alpha towards 1: with amount 0.25, 0.4 becomes 0.3
    // while an alpha of 0.6 becomes 0.7.
    case 1:
        return QStringLiteral("UIColor.FromRGBA((%1 * %5), (%2 * %5), (%3 * %5), (%4 * %5 + %6))")
            .arg(component(1), component(2), component(4), alpha("RGBA"), n, a);
    case 2: return QStringLiteral("%1.ColorWithAlpha(%2)").arg(p, code.formattedPrettyFloat2(amount));
    // Operations 3, 4 and 5 put the amount in place of saturation, hue and brightness in turn and
    // keep the parent's other values.
    case 3: return hsb.arg(component(16), a, component(64), alpha("HSBA"));
    case 4: return hsb.arg(a, component(32), component(64), alpha("HSBA"));
    case 5: return hsb.arg(component(16), component(32), a, alpha("HSBA"));
    case 6: return p;
    default: return {};
    }
}

QString QMCodeIOSMonoTouch_Color::declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const
{
    // A local colour becomes a var. A Stylebook colour is assigned only while the static
    // constructor is being written; elsewhere it gets just its component arrays, as the property
    // already holds the value.
    const bool stylebook = color.usage() == QMLibraryItemUsageStylebook;
    const QString name = stylebook ? qm::stringWithCapitalizedFirstChar(color.identifier()) : color.identifier();
    QString text;
    if (!stylebook)
        text += code.line(code.declarationOfVariableWithIdentifier(name, QStringLiteral("var"), expressionOfColor(color, code)));
    else if (code.isGeneratingStylebookCache())
        text += code.line(QStringLiteral("%1 = %2;").arg(name, expressionOfColor(color, code)));
    // Runs after the colour itself has been written, because the getter call reads it.
    const auto arrays = [&](const char *space, const char *getter) {
        const QString array = color.identifier() + QLatin1String(space);
        text += code.line(code.declarationOfVariableWithIdentifier(array, QStringLiteral("var"), QStringLiteral("new nfloat[4]")));
        text += code.line(QString::fromLatin1(getter).arg(usageExpressionForDeclarationOfColor(color, nullptr, code), array));
    };
    // 7 covers bits 1, 2 and 4 for red, green and blue, and 112 covers 16, 32 and 64 for hue,
    // saturation and brightness. Alpha's 8 is in neither, so its array comes from the other
    // components read with it.
    if (components & 7)
        arrays("RGBA", "%1.GetRGBA(out %2[0], out %2[1], out %2[2], out %2[3]);\n");
    if (components & 112)
        arrays("HSBA", "%1.GetHSBA(out %2[0], out %2[1], out %2[2], out %2[3]);\n");
    return text;
}
