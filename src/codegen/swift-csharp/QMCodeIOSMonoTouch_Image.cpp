/*
 * Declares a C# local for an image, named by its identifier and loaded from identifier, dot and
 * extension: logo and png give logo.png.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Image.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMImage.h"

QString QMCodeIOSMonoTouch_Image::declarationOfImage(QMImage &image, QMCodeProcedural &code) const
{
    return code.line(code.declarationOfVariableWithIdentifier(
        image.identifier(), QStringLiteral("var"),
        QStringLiteral("UIImage.FromFile(%1)").arg(code.sanitizedStringExpressionForString(image.identifier() + QLatin1Char('.') + image.extension()))));
}
