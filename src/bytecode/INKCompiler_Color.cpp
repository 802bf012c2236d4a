/*
 * Builds the bytecode that makes, derives, blends or looks up colours and stores them under their
 * identifiers, and the bytecode that reads them back. Reading a colour also asks the compiler to
 * declare it, and a derived colour reads its parent in the same way, so building one declaration
 * can request another. In the joined fragments, operands come before the instruction that uses
 * them.
 */
#include "bytecode/INKCompiler_Color.h"

#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Variable.h"
#include "library/QMColor.h"

QMCodeIdentifiers INKCompiler_Color::allIdentifierSuffixes() const
{
    return QMCodeIdentifiers({QStringLiteral("RGBA"), QStringLiteral("HSBA")});
}

INKBytecode INKCompiler_Color::usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const
{
    return usageExpressionOfColor(item, nullptr, code);
}

INKBytecode INKCompiler_Color::usageExpressionOfColor(const QMLibraryItemPtr &color, const QMLibraryItemPtr &variable,
                                                      INKCompiler &code)
{
    // A variable takes precedence: the colour is then neither checked nor requested, and may be
    // null.
    if (variable)
        return INKCompiler_Variable::usageExpressionOfVariable(variable, code);
    // The cast also fails for null, so an absent colour and an item of another type both end up as
    // the shared placeholder, whose declaration is requested here.
    if (!dynamic_cast<const QMColor *>(color.get())) {
        code.requestMissingColor();
        return code.id(QStringLiteral("missingColor"));
    }
    // Without this request the identifier read on the next line would not be marked for
    // declaration.
    code.setColorNeedsDeclaration(color);
    return code.id(color->identifier());
}

INKBytecode INKCompiler_Color::usageExpressionOfColorBlended(const QMLibraryItemPtr &color1, double fraction,
                                                             const QMLibraryItemPtr &color2, INKCompiler &code)
{
    // Both colours are read without a variable, and each is requested for declaration on its own.
    return INKCompiler::join({usageExpressionOfColor(color1, nullptr, code), INKCompiler::prettyFloat2(fraction),
                              usageExpressionOfColor(color2, nullptr, code), INKCompiler::op(INKInstructionColorBlend)});
}

INKBytecode INKCompiler_Color::expressionOfColor(const QMLibraryItemPtr &item, INKCompiler &code)
{
    const auto *color = dynamic_cast<const QMColor *>(item.get());
    // An item that is not a colour becomes opaque red.
    if (!color)
        return colorExpressionOfNSColor(qm::Color::rgb(1, 0, 0, 1));
    // A derived colour that has no parent is written with its own components.
    if (!color->isDerived() || !color->parentColor())
        return colorExpressionOfNSColor(color->nsColor());
    // The parent is read by identifier, not inlined, so its value must be set before this
    // expression runs.
    const INKBytecode parent = usageExpressionOfColor(color->parentColor(), nullptr, code);
    const INKBytecode amount = INKCompiler::prettyFloat3(color->operationAmount());
    // The stored operation number indexes this table, so the order matters: operation 2 with
    // amount 0.5 gives the parent, 0.5, then ColorWithAlpha. The bound of 6 below must match its
    // length.
    static constexpr INKInstruction operations[] = {INKInstructionColorWithHighlight, INKInstructionColorWithShadow,
                                                    INKInstructionColorWithAlpha, INKInstructionColorWithSaturation,
                                                    INKInstructionColorWithHue, INKInstructionColorWithBrightness};
    const int operation = color->operation();
    if (operation >= 0 && operation < 6)
        return INKCompiler::join({parent, amount, INKCompiler::op(operations[operation])});
    // An operation outside the table leaves the parent's colour unchanged.
    return parent;
}

INKBytecode INKCompiler_Color::colorExpressionOfNSColor(const qm::Color &color)
{
    const qm::Color rgb = color.isGrayscaleSpace() ? qm::Color::rgb(color.red, color.green, color.blue, color.alpha)
                                                   : color;
    return INKCompiler::op(INKInstructionMakeColor,
                           {INKCompiler::prettyFloat3(rgb.red), INKCompiler::prettyFloat3(rgb.green),
                            INKCompiler::prettyFloat3(rgb.blue), INKCompiler::prettyFloat3(rgb.alpha)});
}

// The colour must not be null here, because its identifier is read even when the expression falls
// back to red.
INKBytecode INKCompiler_Color::declarationOfColor(const QMLibraryItemPtr &color, INKCompiler &code)
{
    return INKCompiler::join({expressionOfColor(color, code), code.set(color->identifier())});
}

// The identifier serves both as the name to look up and as the slot to set. No components are
// written and no parent is requested.
INKBytecode INKCompiler_Color::globalDeclarationOfColor(const QMLibraryItemPtr &color, INKCompiler &code)
{
    return INKCompiler::join({INKCompiler::string(color->identifier()), INKCompiler::op(INKInstructionColorWithName),
                              code.set(color->identifier())});
}
