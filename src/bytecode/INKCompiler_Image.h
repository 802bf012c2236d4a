/*
 * Declares reads and declarations of images, which meet at the image's identifier.
 */
#pragma once

#include "bytecode/INKCompiler_LibraryItem.h"

// Images: always named; the interpreter's context supplies the pixels.
class INKCompiler_Image : public INKCompiler_LibraryItem {
public:
    INKBytecode usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const override;
    static INKBytecode declarationOfImage(const QMLibraryItemPtr &image, INKCompiler &code);
    // Differs from declarationOfImage only in the instruction that looks up the name.
    static INKBytecode globalDeclarationOfImage(const QMLibraryItemPtr &image, INKCompiler &code);
    // A non-null variable takes precedence over the image.
    static INKBytecode usageExpressionOfImage(const QMLibraryItemPtr &image, const QMLibraryItemPtr &variable,
                                              INKCompiler &code);
};
