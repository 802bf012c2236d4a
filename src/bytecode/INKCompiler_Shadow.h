/*
 * Declares the shadow compiler, whose static methods take the INKCompiler that collects
 * declaration requests, so an instance is needed only for the two overrides.
 */
#pragma once

#include "bytecode/INKCompiler_LibraryItem.h"

class QMPathGraphic;

// Shadows: declarations, outer shadows as context state, inner shadows of shapes and text.
class INKCompiler_Shadow : public INKCompiler_LibraryItem {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    INKBytecode usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const override;
    // Returns empty bytecode when the item is not a QMShadow.
    static INKBytecode declarationsOfShadow(const QMLibraryItemPtr &shadow, INKCompiler &code);
    static INKBytecode globalDeclarationsOfShadow(const QMLibraryItemPtr &shadow, INKCompiler &code);
    // A non-null variable wins over the shadow; without a variable or a QMShadow the result reads
    // missingShadow.
    static INKBytecode usageExpressionOfShadow(const QMLibraryItemPtr &shadow, const QMLibraryItemPtr &variable,
                                               INKCompiler &code);
    static INKBytecode setShadow(const QMLibraryItemPtr &shadow, const QMLibraryItemPtr &variable, INKCompiler &code);
    // The graphic's path must already be stored under its identifier plus "Path".
    static INKBytecode usageOfShadowAsInnerShadowForGraphic(const QMLibraryItemPtr &shadow,
                                                            const QMLibraryItemPtr &variable, QMPathGraphic &graphic,
                                                            INKCompiler &code);
    // Returns empty bytecode when no INKCompiler_PathGraphic element is found for the graphic.
    static INKBytecode usageOfShadowAsInnerShadowForTextInGraphic(const QMLibraryItemPtr &shadow,
                                                                  const QMLibraryItemPtr &variable,
                                                                  QMPathGraphic &graphic, INKCompiler &code);
};
