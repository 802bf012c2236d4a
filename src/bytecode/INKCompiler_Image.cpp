/*
 * Turns a library image into bytecode. A use reads the image by identifier and marks it for
 * declaration, and the declaration stores under that identifier what MakeImage or, in the global
 * form, ImageWithName gives for the name.
 */
#include "bytecode/INKCompiler_Image.h"

#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Variable.h"
#include "library/QMImage.h"

INKBytecode INKCompiler_Image::usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const
{
    return usageExpressionOfImage(item, nullptr, code);
}

INKBytecode INKCompiler_Image::declarationOfImage(const QMLibraryItemPtr &image, INKCompiler &code)
{
    return INKCompiler::join({INKCompiler::op(INKInstructionMakeImage, {INKCompiler::string(image->identifier())}),
                              code.set(image->identifier())});
}

INKBytecode INKCompiler_Image::globalDeclarationOfImage(const QMLibraryItemPtr &image, INKCompiler &code)
{
    return INKCompiler::join({INKCompiler::op(INKInstructionImageWithName, {INKCompiler::string(image->identifier())}),
                              code.set(image->identifier())});
}

INKBytecode INKCompiler_Image::usageExpressionOfImage(const QMLibraryItemPtr &image, const QMLibraryItemPtr &variable,
                                                      INKCompiler &code)
{
    // A bound variable replaces the image, which is then not marked for declaration.
    if (variable)
        return INKCompiler_Variable::usageExpressionOfVariable(variable, code);
    // A null item or one of another type falls back to the shared name missingImage, and the
    // compiler is told that this name is needed.
    if (!dynamic_cast<const QMImage *>(image.get())) {
        code.requestMissingImage();
        return code.id(QStringLiteral("missingImage"));
    }
    code.setImageNeedsDeclaration(image);
    return code.id(image->identifier());
}
