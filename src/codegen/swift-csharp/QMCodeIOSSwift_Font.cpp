/*
 * Writes UIFont expressions, replacing well-known sizes by the UIFont methods that return them.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Font.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMFont.h"
#include "platform/Font.h"

QString QMCodeIOSSwift_Font::stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const
{
    if (font.operatingSystem() != 2)
        return size;
    static const struct {
        double points;
        const char *name;
    } sizes[] = {{17, "labelFontSize"}, {18, "buttonFontSize"}, {12, "smallSystemFontSize"}, {14, "systemFontSize"}};
    // The comparison is between texts, so a size matches only when written just as the formatter
    // writes it; 17 then becomes UIFont.labelFontSize().
    for (const auto &standard : sizes)
        if (size == code.formattedPrettyFloat2(standard.points))
            return QStringLiteral("UIFont.%1()").arg(QString::fromLatin1(standard.name));
    return size;
}

QString QMCodeIOSSwift_Font::usageExpressionForSizeExpression(const QString &size, QMFont &font,
                                                              QMCodeProcedural &code) const
{
    const QString s = stringForSizeExpression(size, font, code);
    if (font.isSystemFont() && font.operatingSystem() == 2)
        return QStringLiteral("UIFont.%1OfSize(%2)").arg(font.systemName(), s);
    // This initialiser returns an optional, so the generated unwrap stops the program if the font
    // is not available. A missing font falls back to a default qm::Font.
    return QStringLiteral("UIFont(name: %1, size: %2)!")
        .arg(code.sanitizedStringExpressionForString(QMFont::iosFontNameForNSFont(font.nsFont().value_or(qm::Font()))), s);
}
