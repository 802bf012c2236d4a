/*
 * Turns a library image into the text that generated code uses for it, picking the class
 * registered for the image, or a shared one, and preferring a bound variable over the image's own
 * name.
 */
#include "codegen/core/QMCodeProcedural_Image.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "library/QMImage.h"
#include "library/QMVariable.h"

const QMCodeProcedural_Image &QMCodeProcedural_Image::classOfImage(QMImage &image, QMCodeProcedural &code)
{
    if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Image>(&image))
        return *element;
    // Shared by all images without a registered class; it holds no state of its own.
    static const QMCodeProcedural_Image shared;
    return shared;
}

QString QMCodeProcedural_Image::declarationOfImage(QMImage &, QMCodeProcedural &) const
{
    return QStringLiteral("!DeclarationsOfImageCodeGenError!");
}

QString QMCodeProcedural_Image::usageExpressionOfImage(QMImage &image, QMVariable *variable,
                                                       QMCodeProcedural &code) const
{
    // A usable variable ends the method here, so the image is not marked for declaration. If the
    // variable has no class, the image itself is used instead.
    if (variable)
        if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(variable, code))
            return cls->usageExpressionOfVariable(*variable, code);
    code.setImageNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(image.weak_from_this().lock()));
    // Stylebook images are qualified with the stylebook's identifier; others go by their bare
    // name.
    if (image.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), image.identifier());
    return image.identifier();
}

QString QMCodeProcedural_Image::usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const
{
    auto *image = dynamic_cast<QMImage *>(&item);
    if (!image)
        return QStringLiteral("!UsageExpressionCodeGenError!");
    return classOfImage(*image, code).usageExpressionOfImage(*image, nullptr, code);
}
