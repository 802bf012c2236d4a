/*
 * Declares an image constant from NSImage(named:), using the identifier, a dot and the extension
 * as an escaped literal. The "!" is there because that initialiser returns an optional.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Image.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMImage.h"

QString QMCodeOSXSwift_Image::declarationOfImage(QMImage &image, QMCodeProcedural &code) const
{
    return code.line(code.declarationOfVariableWithIdentifier(
        image.identifier(), QStringLiteral("let"),
        QStringLiteral("NSImage(named: %1)!").arg(code.sanitizedStringExpressionForString(image.identifier() + QLatin1Char('.') + image.extension()))));
}
