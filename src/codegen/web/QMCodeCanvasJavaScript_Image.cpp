/*
 * Declares an image as a script Image element whose source is chosen by scale, and adds it to the
 * generator's resources. Usage goes through the bound variable's class if there is one; otherwise
 * the image is named by its identifier and its declaration is requested.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Image.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "foundation/StringAdditions.h"
#include "library/QMImage.h"
#include "library/QMVariable.h"

QString QMCodeCanvasJavaScript_Image::declarationOfImage(QMImage &image, QMCodeProcedural &code) const
{
    auto shared = std::dynamic_pointer_cast<QMImage>(image.weak_from_this().lock());
    code.addToResourcesImage(shared);
    const QString id = image.identifier();
    QString text = code.line(code.declarationOfVariableWithIdentifier(id, code.imageType(), QStringLiteral("new Image()")));
    const auto *script = dynamic_cast<const QMCodeCanvasJavaScript *>(&code);
    const auto url = [&](double scale) {
        return qm::sanitizedLiteralStringForJavaScript(QMCode::urlForImage(image, scale, code.isWebTarget()));
    };
    // The choice is left to the script, as the display's pixel ratio is known only at run time.
    // Without a double-size image or resolution independence, the single-size file is used.
    if (image.hasImageWithScale(2) && script && script->isResolutionIndependent())
        text += code.line(QStringLiteral("%1.src = window.devicePixelRatio >= 2 ? %2 : %3;").arg(id, url(2), url(1)));
    else
        text += code.line(QStringLiteral("%1.src = %2;").arg(id, url(1)));
    return text;
}

QString QMCodeCanvasJavaScript_Image::usageExpressionOfImage(QMImage &image, QMVariable *variable,
                                                             QMCodeProcedural &code) const
{
    // A variable without a generator class falls through to the image's own identifier.
    if (variable)
        if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(variable, code))
            return cls->usageExpressionOfVariable(*variable, code);
    code.setImageNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(image.weak_from_this().lock()));
    return image.identifier();
}
