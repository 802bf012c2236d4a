/*
 * Declares the ways a gradient reaches the bytecode: as a read, as a value on its own, or as a
 * declaration under its identifier.
 */
#pragma once

#include <vector>

#include "bytecode/INKCompiler_LibraryItem.h"

// Gradients: their stops (with blended midpoints) and MakeGradient, or fetched by name.
class INKCompiler_Gradient : public INKCompiler_LibraryItem {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    INKBytecode usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const override;
    // With forceColorConstants the colours are written out as constants; otherwise each stop goes
    // through the usage expression of its library colour.
    static void getGradientColors(std::vector<INKBytecode> *colors, std::vector<INKBytecode> *locations,
                                  const QMLibraryItemPtr &gradient, bool forceColorConstants, INKCompiler &code);
    // A non-null variable takes the place of the gradient.
    static INKBytecode usageExpressionOfGradient(const QMLibraryItemPtr &gradient, const QMLibraryItemPtr &variable,
                                                 INKCompiler &code);
    // The stops and MakeGradient, without Set.
    static INKBytecode valueOfGradient(const QMLibraryItemPtr &gradient, bool forceColorConstants, INKCompiler &code);
    // Stores the value under the identifier that usageExpressionOfGradient reads.
    static INKBytecode declarationsOfGradient(const QMLibraryItemPtr &gradient, INKCompiler &code);
    static INKBytecode globalDeclarationsOfGradient(const QMLibraryItemPtr &gradient, INKCompiler &code);
};
