/*
 * Writes the C# expression for a font: a system font of operating system 2 becomes a UIFont method
 * call, others are looked up by name. The size is text throughout, so it may be a number or an
 * expression.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Font.h"

#include "codegen/core/QMCodeProcedural.h"
#include "foundation/StringAdditions.h"
#include "library/QMFont.h"
#include "platform/Font.h"

QString QMCodeIOSMonoTouch_Font::stringForSizeExpression(const QString &size, QMFont &font,
                                                         QMCodeProcedural &code) const
{
    if (font.operatingSystem() != 2)
        return size;
    static const struct {
        double points;
        const char *name;
    } sizes[] = {{17, "LabelFontSize"}, {18, "ButtonFontSize"}, {12, "SmallSystemFontSize"}, {14, "SystemFontSize"}};
    // Compares formatted text, not numbers: 17.0f becomes UIFont.LabelFontSize, while a variable's
    // name matches nothing and passes unchanged.
    for (const auto &standard : sizes)
        if (size == code.formattedPrettyFloat2(standard.points))
            return QStringLiteral("UIFont.%1").arg(QString::fromLatin1(standard.name));
    return size;
}

QString QMCodeIOSMonoTouch_Font::usageExpressionForSizeExpression(const QString &size, QMFont &font,
                                                                  QMCodeProcedural &code) const
{
    const QString s = stringForSizeExpression(size, font, code);
    if (font.isSystemFont() && font.operatingSystem() == 2)
        return QStringLiteral("UIFont.%1OfSize(%2)").arg(qm::stringWithCapitalizedFirstChar(font.systemName()), s);
    // A font without a platform font falls back to a default-constructed one for its name.
    return QStringLiteral("UIFont.FromName(%1, %2)")
        .arg(code.sanitizedStringExpressionForString(QMFont::iosFontNameForNSFont(font.nsFont().value_or(qm::Font()))), s);
}
