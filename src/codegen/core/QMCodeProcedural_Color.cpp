/*
 * Chooses the text by which generated code refers to a color or one of its components. Calls that
 * start from a color are routed through classOfColor to the generator element registered for that
 * color's class, which supplies the language's syntax. The hooks defined here return marker texts,
 * so an element lacking an override leaves a visible marker in the output. Component arguments are
 * single-bit values shared by the naming, indexing and color space helpers.
 */
#include "codegen/core/QMCodeProcedural_Color.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

QMCodeIdentifiers QMCodeProcedural_Color::allIdentifierSuffixes() const
{
    // The same two names that colorSpaceStringForComponent returns.
    return {QStringLiteral("RGBA"), QStringLiteral("HSBA")};
}

const QMCodeProcedural_Color &QMCodeProcedural_Color::classOfColor(QMColor &color, QMCodeProcedural &code)
{
    if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Color>(&color))
        return *element;
    // Used when the generator has no element for the color. Being a plain instance of this base,
    // it answers the hooks with their marker texts; as a static it outlives every reference
    // returned.
    static const QMCodeProcedural_Color shared;
    return shared;
}

QString QMCodeProcedural_Color::componentName(int component)
{
    // Only single bits match: a combined mask such as 3 (red and green) gives the marker.
    switch (component) {
    case 1: return QStringLiteral("red");
    case 2: return QStringLiteral("green");
    case 4: return QStringLiteral("blue");
    case 8: return QStringLiteral("alpha");
    case 16: return QStringLiteral("hue");
    case 32: return QStringLiteral("saturation");
    case 64: return QStringLiteral("brightness");
    default: return QStringLiteral("!BadComponent!");
    }
}

// Position of the component within its own color space, so green (2) and saturation (32) both give
// 1. Red, hue and unrecognized values all give 0, so a 0 does not prove the component valid.
int QMCodeProcedural_Color::componentIndex(int component)
{
    switch (component) {
    case 2:
    case 32: return 1;
    case 4:
    case 64: return 2;
    case 8: return 3;
    default: return 0;
    }
}

QString QMCodeProcedural_Color::colorSpaceStringForComponent(int component)
{
    // Alpha alone counts as HSBA, since 8 & 7 is 0; a mask that also holds red, 9, gives RGBA.
    return component & (1 | 2 | 4) ? QStringLiteral("RGBA") : QStringLiteral("HSBA");
}

QString QMCodeProcedural_Color::usageExpressionOfColor(QMColor &, QMVariable *, QMCodeProcedural &) const
{
    return QStringLiteral("!UsageExpressionCodeGenError!");
}

QString QMCodeProcedural_Color::usageExpressionOfColorBlendedWithFraction(QMColor &, double, QMColor &,
                                                                          QMCodeProcedural &) const
{
    return QStringLiteral("!UsageExpressionOfColorBlendedWithFractionOfColorCodeGenError!");
}

QString QMCodeProcedural_Color::expressionForComponentAlphaPreferringColorSpace(int, const QString &, QMColor &,
                                                                                QMCodeProcedural &) const
{
    return QStringLiteral("!Code Generation Error!");
}

QString QMCodeProcedural_Color::colorExpressionOfNSColor(const qm::Color &, QMCodeProcedural &) const
{
    return QStringLiteral("!ColorExpressionCodeGenerationError!");
}

QString QMCodeProcedural_Color::setFillOfColor(QMColor &, QMVariable *, QMCodeProcedural &) const
{
    return QStringLiteral("!SetFillColorCodeGenError!");
}

QString QMCodeProcedural_Color::setStrokeOfColor(QMColor &, QMVariable *, QMCodeProcedural &) const
{
    return QStringLiteral("!SetStrokeColorCodeGenError!");
}

// Finds the library's counterpart of a system color for the given operating system. The result is
// a non-owning pointer, and null when the color is not a system color, is derived, has no library
// to search, or has no match that is a QMColor.
QMColor *QMCodeProcedural_Color::systemColorMostCompatibleWithColor(QMColor &color, int operatingSystem,
                                                                   QMCodeProcedural &code)
{
    if (!color.isSystem() || color.isDerived() || !code.library())
        return nullptr;
    // Values 4 and 128 share the system colors of 2, so the lookup sees only 2 for all three.
    if (operatingSystem == 4 || operatingSystem == 128)
        operatingSystem = 2;
    auto match = code.library()->systemColorMostCompatibleWithSystemColor(color, operatingSystem);
    return dynamic_cast<QMColor *>(match.get());
}

QString QMCodeProcedural_Color::declarationOfColor(QMColor &, QMCodeProcedural &, int) const
{
    return QStringLiteral("!ColorDeclarationCodeGenError!");
}

QString QMCodeProcedural_Color::usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                                     QMCodeProcedural &code) const
{
    // A Stylebook color is referred to by name, and variable plays no part. For an identifier
    // accent and a Stylebook named Kit, the cache code gets _accent and other code gets
    // Kit.accent. System colors skip this branch even with Stylebook usage and take the element's
    // expression.
    if (color.usage() == QMLibraryItemUsageStylebook && !color.isSystem())
        return code.isGeneratingStylebookCache()
                   ? QStringLiteral("_%1").arg(color.identifier())
                   : QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), color.identifier());
    return classOfColor(color, code).usageExpressionOfColor(color, variable, code);
}

QString QMCodeProcedural_Color::usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const
{
    auto *color = dynamic_cast<QMColor *>(&item);
    if (!color)
        return QStringLiteral("!UsageExpressionCodeGenError!");
    // Goes straight to the element's expression with no variable, bypassing the Stylebook naming
    // of usageExpressionForDeclarationOfColor.
    return classOfColor(*color, code).usageExpressionOfColor(*color, nullptr, code);
}

QString QMCodeProcedural_Color::expressionForComponent(int component, QMColor &color, QMCodeProcedural &code) const
{
    // RGBA is passed whatever the component is, even for hue; callers needing alpha with another
    // color space use expressionForAlphaComponentInColorSpace.
    return classOfColor(color, code).expressionForComponentAlphaPreferringColorSpace(component, QStringLiteral("RGBA"),
                                                                                     color, code);
}

QString QMCodeProcedural_Color::expressionForAlphaComponentInColorSpace(const QString &colorSpace, QMColor &color,
                                                                        QMCodeProcedural &code) const
{
    // 8 is the alpha bit, as in componentName.
    return classOfColor(color, code).expressionForComponentAlphaPreferringColorSpace(8, colorSpace, color, code);
}

QString QMCodeProcedural_Color::colorExpressionOfColor(QMColor &color, QMCodeProcedural &code) const
{
    // The color picks the element, but only its nsColor() value is handed on, so the resulting
    // expression is built from the value and not from the library item.
    return classOfColor(color, code).colorExpressionOfNSColor(color.nsColor(), code);
}
