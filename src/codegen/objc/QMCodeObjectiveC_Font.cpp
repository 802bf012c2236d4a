#include "codegen/objc/QMCodeObjectiveC_Font.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "foundation/StringAdditions.h"
#include "library/QMFont.h"

namespace {

struct NamedSize {
    double size;
    const char *text;
};

// The sizes AppKit's font class reports on OS X, fixed here since no AppKit runs this program:
// label 10, small system 11, system 13, and the regular, small and mini control sizes 13, 11, 9.
// The first equal one names the size.
const NamedSize kOSXSizes[] = {
    {10, "NSFont.labelFontSize"},
    {11, "NSFont.smallSystemFontSize"},
    {13, "NSFont.systemFontSize"},
    {13, "[NSFont systemFontSizeForControlSize: NSRegularControlSize]"},
    {11, "[NSFont systemFontSizeForControlSize: NSSmallControlSize]"},
    {9, "[NSFont systemFontSizeForControlSize: NSMiniControlSize]"},
};

const struct {
    const char *size;
    const char *name;
} kIOSSizes[] = {
    {"17", "labelFontSize"},
    {"18", "buttonFontSize"},
    {"12", "smallSystemFontSize"},
    {"14", "systemFontSize"},
};

} // namespace

QString QMCodeObjectiveC_Font::stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const
{
    if (QMCodeObjectiveC::templatesOf(code).isIOS) {
        if (font.operatingSystem() != QMFont::IOS)
            return size;
        for (const auto &entry : kIOSSizes)
            if (size == QLatin1String(entry.size))
                return QStringLiteral("UIFont.%1").arg(QString::fromLatin1(entry.name));
        return size;
    }
    if (font.operatingSystem() != QMFont::OSX)
        return size;
    for (const NamedSize &entry : kOSXSizes)
        if (size == QMCodeProcedural::prettyFloat2(entry.size))
            return QString::fromLatin1(entry.text);
    return size;
}

QString QMCodeObjectiveC_Font::usageExpressionForSizeExpression(const QString &size, QMFont &font,
                                                                QMCodeProcedural &code) const
{
    const bool ios = QMCodeObjectiveC::templatesOf(code).isIOS;
    const QString kit = ios ? QStringLiteral("UIFont") : QStringLiteral("NSFont");
    const QString named = stringForSizeExpression(size, font, code);
    if (font.isSystemFont() && font.operatingSystem() == (ios ? QMFont::IOS : QMFont::OSX))
        return QStringLiteral("[%1 %2OfSize: %3]").arg(kit, font.systemName(), named);
    // The font keeps the name it was chosen by, also where another family draws it here.
    QString name;
    if (ios)
        name = font.nsFont() ? QMFont::iosFontNameForNSFont(*font.nsFont()) : font.fontName();
    else
        name = QMFont::nsFontForIOSFontName(font.fontName()).fontName();
    // A document's font name is outside input: written as an escaped literal.
    return QStringLiteral("[%1 fontWithName: %2 size: %3]")
        .arg(kit, qm::sanitizedLiteralStringForObjectiveC(name), named);
}
