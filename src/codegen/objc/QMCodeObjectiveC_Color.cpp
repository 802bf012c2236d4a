/*
 * Writes Objective-C expressions and declarations for library colours, as NSColor or UIColor
 * depending on the generator's table. Asking for a usage expression is not a pure query: it also
 * tells the generator that the colour needs a declaration, and on iOS reading a component records
 * which one is wanted. The declaration step then takes those needs as a bit mask and fills CGFloat
 * arrays, whose names must match the ones the component expressions refer to. Derived colours are
 * written in terms of their parent, through AppKit methods where they exist and through component
 * arithmetic on iOS.
 */
#include "codegen/objc/QMCodeObjectiveC_Color.h"

#include <bit>
#include <cstdint>
#include <unordered_map>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "foundation/StringAdditions.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace {

int targetSystem(QMCodeProcedural &code)
{
    // A generator that is not Objective-C counts as OS X, because templatesOf falls back to that
    // table.
    return QMCodeObjectiveC::templatesOf(code).isIOS ? 2 : 1;
}

QString kit(QMCodeProcedural &code)
{
    return QString::fromLatin1(QMCodeObjectiveC::templatesOf(code).kit);
}

// A component value as prettyFloat3 writes it. Remembered: the colours of a drawing share few
// component values (a byte each in most files), and a large drawing declares many colours.
QString prettyComponent(double value)
{
    // Keyed by the value's bits, so that only the very same value shares a text.
    thread_local std::unordered_map<std::uint64_t, QString> written;
    constexpr std::size_t kMaxRemembered = 4096;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (const auto found = written.find(bits); found != written.end())
        return found->second;
    // Emptying the whole map at 4096 entries bounds the memory of each thread. Texts are returned
    // by value, so those handed out earlier survive the clearing.
    if (written.size() >= kMaxRemembered)
        written.clear();
    return written.emplace(bits, QMCodeProcedural::prettyFloat3(value)).first->second;
}

bool isARC(QMCodeProcedural &code)
{
    const auto *objc = dynamic_cast<const QMCodeObjectiveC *>(&code);
    // Any generator that is not Objective-C gives false, the same answer as manual memory
    // management.
    return objc && objc->isARC();
}

} // namespace

// The order of the tests matters: a variable wins over the colour, and a matching system colour
// returns before the declaration request, so no declaration is requested for something the
// platform already provides. A system colour redColor on iOS becomes UIColor.redColor, while a
// stylebook colour accent is reached through the stylebook's name.
QString QMCodeObjectiveC_Color::usageExpressionOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    if (variable)
        return QMCodeProcedural_Variable::classOfVariable(variable, code)->usageExpressionOfVariable(*variable, code);
    if (QMColor *system = systemColorMostCompatibleWithColor(color, targetSystem(code), code))
        return QStringLiteral("%1Color.%2").arg(kit(code), system->identifier());
    code.setColorNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(color.weak_from_this().lock()));
    if (color.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), color.identifier());
    return color.identifier();
}

QString QMCodeObjectiveC_Color::usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction,
                                                                          QMColor &other, QMCodeProcedural &code) const
{
    // UIColor has no blendedColorWithFraction:ofColor: of its own, so the category has to be
    // requested whenever this call is written.
    code.requestColorBlendCategory();
    return QStringLiteral("[%1 blendedColorWithFraction: %2 ofColor: %3]")
        .arg(usageExpressionOfColor(color, nullptr, code), QMCodeProcedural::prettyFloat2(fraction),
             usageExpressionOfColor(other, nullptr, code));
}

QString QMCodeObjectiveC_Color::expressionForComponentAlphaPreferringColorSpace(int component,
                                                                                const QString &colorSpace,
                                                                                QMColor &color,
                                                                                QMCodeProcedural &code) const
{
    // NSColor offers an accessor per component, so the expression needs no array and no component
    // is recorded.
    if (!QMCodeObjectiveC::templatesOf(code).isIOS)
        return QStringLiteral("%1.%2Component")
            .arg(usageExpressionForDeclarationOfColor(color, nullptr, code), componentName(component));
    // Recording the component lets the generator know which array to declare; without it the
    // expression below could name an array that was never written.
    code.setColor(std::dynamic_pointer_cast<QMLibraryItem>(color.weak_from_this().lock()), component);
    // Alpha sits in both the RGBA and the HSBA array, so the caller says which one to read and can
    // reuse the array its other components already need.
    const QString space = component == 8 ? colorSpace : colorSpaceStringForComponent(component);
    return QStringLiteral("%1%2[%3]").arg(color.identifier(), space).arg(componentIndex(component));
}

QString QMCodeObjectiveC_Color::colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &code) const
{
    // Joined rather than formatted: every colour of a library is declared this way.
    QString expression;
    expression.reserve(80);
    expression.append(QMCodeObjectiveC::templatesOf(code).isIOS ? QLatin1StringView("[UIColor colorWithRed: ")
                                                                : QLatin1StringView("[NSColor colorWithCalibratedRed: "));
    expression.append(prettyComponent(color.red));
    expression.append(QLatin1StringView(" green: "));
    expression.append(prettyComponent(color.green));
    expression.append(QLatin1StringView(" blue: "));
    expression.append(prettyComponent(color.blue));
    expression.append(QLatin1StringView(" alpha: "));
    expression.append(prettyComponent(color.alpha));
    expression.append(QLatin1Char(']'));
    return expression;
}

QString QMCodeObjectiveC_Color::setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    // Going through the usage expression means that setting a colour also requests its
    // declaration, unless it is a variable or a system colour.
    return code.line(
        qm::stringByFillingPlaces(QLatin1StringView("[%1 setFill];"), {usageExpressionOfColor(color, variable, code)}));
}

QString QMCodeObjectiveC_Color::setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const
{
    return code.line(
        qm::stringByFillingPlaces(QLatin1StringView("[%1 setStroke];"), {usageExpressionOfColor(color, variable, code)}));
}

QString QMCodeObjectiveC_Color::expressionOfColor(QMColor &color, QMCodeProcedural &code) const
{
    const bool ios = QMCodeObjectiveC::templatesOf(code).isIOS;
    auto parent = std::dynamic_pointer_cast<QMColor>(color.parentColor());
    // A colour marked as derived whose parent is missing or is not a colour also takes this path,
    // and is written as a plain colour without applying its operation.
    if (!color.isDerived() || !parent) {
        if (systemColorMostCompatibleWithColor(color, targetSystem(code), code))
            return usageExpressionOfColor(color, nullptr, code);
        return colorExpressionOfColor(color, code);
    }
    // This runs before the switch even where p is not part of the result. On iOS that matters,
    // because it requests the parent's declaration, which the component arithmetic below relies
    // on.
    const QString p = ios ? usageExpressionOfColor(*parent, nullptr, code)
                          : usageExpressionForDeclarationOfColor(*parent, nullptr, code);
    const double a = color.operationAmount();
    const QString amount = QMCodeProcedural::prettyFloat3(a);
    const QString rest = QMCodeProcedural::prettyFloat3(1 - a);
    const auto component = [&](int bits) { return expressionForComponent(bits, *parent, code); };
    const auto alphaIn = [&](const char *space) {
        return expressionForAlphaComponentInColorSpace(QString::fromLatin1(space), *parent, code);
    };
    const QString hsbFormat = ios ? QStringLiteral("[UIColor colorWithHue: %1 saturation: %2 brightness: %3 alpha: %4]")
                                  : QStringLiteral("[NSColor colorWithCalibratedHue: %1 saturation: %2 brightness: %3 alpha: %4]");
    switch (color.operation()) {
    case 0:
        if (!ios)
            return QStringLiteral("[%1 highlightWithLevel: %2]").arg(p, amount);
        // Each component, alpha included, moves towards 1 by the amount, as a blend with opaque
        // white does. With an amount of 0.25, a parent red of 0.4 becomes 0.4 * 0.75 + 0.25 =
        // 0.55.
        return QStringLiteral("[UIColor colorWithRed: (%1 * %5 + %6) green: (%2 * %5 + %6) blue: (%3 * %5 + %6) "
                              "alpha: (%4 * %5 + %6)]")
            .arg(component(1), component(2), component(4), alphaIn("RGBA"), rest, amount);
    case 1:
        if (!ios)
            return QStringLiteral("[%1 shadowWithLevel: %2]").arg(p, amount);
        // This is a blend with opaque black, so the colour components only shrink while alpha
        // still moves towards 1. With an amount of 0.25, a red of 0.4 becomes 0.3 and an alpha of
        // 0.8 becomes 0.85.
        return QStringLiteral("[UIColor colorWithRed: (%1 * %5) green: (%2 * %5) blue: (%3 * %5) alpha: (%4 * %5 + %6)]")
            .arg(component(1), component(2), component(4), alphaIn("RGBA"), rest, amount);
    case 2:
        return QStringLiteral("[%1 colorWithAlphaComponent: %2]")
            .arg(p, ios ? QMCodeProcedural::prettyFloat2(a) : amount);
    // In cases 3 to 5 the amount replaces saturation, hue or brightness outright and does not
    // scale it; the other two components and alpha come from the parent.
    case 3: return hsbFormat.arg(component(16), amount, component(64), alphaIn("HSBA"));
    case 4: return hsbFormat.arg(amount, component(32), component(64), alphaIn("HSBA"));
    case 5: return hsbFormat.arg(component(16), component(32), amount, alphaIn("HSBA"));
    // An unknown operation leaves the parent's colour unchanged.
    default: return p;
    }
}

// Writes either a local variable or, while the stylebook cache is generated, an assignment to the
// static with the leading underscore. A stylebook colour used elsewhere gets neither, yet its
// component arrays are still written when components asks for them.
QString QMCodeObjectiveC_Color::declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const
{
    const bool stylebook = color.usage() == QMLibraryItemUsageStylebook;
    const QString name = stylebook ? QStringLiteral("_") + color.identifier() : color.identifier();
    QString text;
    if (color.usage() == 0) {
        text += code.line(code.declarationOfVariableWithIdentifier(
            name, code.pointerTypeFromType(kit(code) + QStringLiteral("Color")), expressionOfColor(color, code)));
    } else if (stylebook && code.isGeneratingStylebookCache()) {
        // The colour expression gives an object that is not owned, so without ARC the static has
        // to retain it to outlive the current autorelease pool.
        text += code.line((isARC(code) ? QStringLiteral("%1 = %2;") : QStringLiteral("%1 = [%2 retain];"))
                              .arg(name, expressionOfColor(color, code)));
    }
    if (components == 0)
        return text;
    const QString receiver = usageExpressionForDeclarationOfColor(color, nullptr, code);
    const auto arrays = [&](const char *space, const char *getter) {
        // The array takes the plain identifier without the underscore, giving accentRGBA for
        // accent, because the component expressions build the same name.
        const QString array = color.identifier() + QString::fromLatin1(space);
        text += code.line(code.declarationOfArrayVariableWithIdentifier(array, QStringLiteral("CGFloat"), 4, std::nullopt));
        text += code.line(QString::fromLatin1(getter).arg(receiver, array));
    };
    // Bits 1, 2 and 4 are red, green and blue, and 16, 32 and 64 are hue, saturation and
    // brightness. Alpha, bit 8, is in neither mask, so it never causes an array by itself: 9 (red
    // and alpha) writes only the RGBA array, 80 (hue and brightness) only the HSBA one, and 17
    // writes both.
    if (components & 7)
        arrays("RGBA", "[%1 getRed: &%2[0] green: &%2[1] blue: &%2[2] alpha: &%2[3]];\n");
    if (components & 0x70)
        arrays("HSBA", "[%1 getHue: &%2[0] saturation: &%2[1] brightness: &%2[2] alpha: &%2[3]];\n");
    return text;
}
