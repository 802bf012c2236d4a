/*
 * Writes NSFont expressions. The size text first goes through stringForSizeExpression, which may
 * swap a literal for a named AppKit size, and the result is then placed in either a system font
 * call or a lookup by font name.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Font.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMFont.h"
#include "platform/Font.h"

// There is no AppKit here to ask; these are the sizes it reports.
const QMCodeOSXSwift_Font::StandardSize QMCodeOSXSwift_Font::kStandardSizes[6] = {
    {10, "NSFont.labelFontSize()"},
    {11, "NSFont.smallSystemFontSize()"},
    {13, "NSFont.systemFontSize()"},
    {13, "NSFont.systemFontSizeForControlSize(NSControlSize.RegularControlSize)"},
    {11, "NSFont.systemFontSizeForControlSize(NSControlSize.SmallControlSize)"},
    {9, "NSFont.systemFontSizeForControlSize(NSControlSize.MiniControlSize)"},
};

QString QMCodeOSXSwift_Font::stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const
{
    if (font.operatingSystem() != 1)
        return size;
    // The comparison is between texts, so a size that is a variable or a formula stays as it is.
    // The first match wins: 13 becomes NSFont.systemFontSize(), although a later row also holds
    // 13.
    for (const StandardSize &standard : kStandardSizes)
        if (size == code.formattedPrettyFloat2(standard.points))
            return QString::fromLatin1(standard.expression);
    return size;
}

QString QMCodeOSXSwift_Font::usageExpressionForSizeExpression(const QString &size, QMFont &font,
                                                              QMCodeProcedural &code) const
{
    const QString s = stringForSizeExpression(size, font, code);
    if (font.isSystemFont() && font.operatingSystem() == 1)
        return QStringLiteral("NSFont.%1OfSize(%2)").arg(font.systemName(), s);
    // Names come from documents: written as escaped literals.
    return QStringLiteral("NSFont(name: %1, size: %2)!")
        .arg(code.sanitizedStringExpressionForString(QMFont::nsFontForIOSFontName(font.fontName()).fontName()), s);
}
