/*
 * Writes one variable declaration for a library image, named by the image's identifier and filled
 * by imageNamed:. The class name is the template's kit prefix followed by Image, which lets one
 * routine serve both platforms.
 */
#include "codegen/objc/QMCodeObjectiveC_Image.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "foundation/StringAdditions.h"
#include "library/QMImage.h"

QString QMCodeObjectiveC_Image::declarationOfImage(QMImage &image, QMCodeProcedural &code) const
{
    const QString kit = QString::fromLatin1(QMCodeObjectiveC::templatesOf(code).kit) + QStringLiteral("Image");
    // The stored extension is outside input: the whole name is an escaped literal.
    const QString name = qm::sanitizedLiteralStringForObjectiveC(
        QStringLiteral("%1.%2").arg(image.identifier(), image.extension()));
    return code.line(code.declarationOfVariableWithIdentifier(image.identifier(), code.pointerTypeFromType(kit),
                                                              QStringLiteral("[%1 imageNamed: %2]").arg(kit, name)));
}
