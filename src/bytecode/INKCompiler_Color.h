/*
 * Offers three kinds of colour fragment: usage expressions that read a colour, value expressions
 * that compute it, and declarations that store it. Usage has a side effect on the compiler, since
 * it requests the declaration that makes the identifier readable.
 */
#pragma once

#include "bytecode/INKCompiler_LibraryItem.h"
#include "platform/Color.h"

// Colours: read from their variable; declared as constants, derived from their parent, or
// fetched by name (Stylebook).
class INKCompiler_Color : public INKCompiler_LibraryItem {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    INKBytecode usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const override;
    static INKBytecode usageExpressionOfColor(const QMLibraryItemPtr &color, const QMLibraryItemPtr &variable,
                                              INKCompiler &code);
    static INKBytecode usageExpressionOfColorBlended(const QMLibraryItemPtr &color1, double fraction,
                                                     const QMLibraryItemPtr &color2, INKCompiler &code);
    // Yields the value without storing it; declarationOfColor adds the store.
    static INKBytecode expressionOfColor(const QMLibraryItemPtr &color, INKCompiler &code);
    static INKBytecode colorExpressionOfNSColor(const qm::Color &color);
    static INKBytecode declarationOfColor(const QMLibraryItemPtr &color, INKCompiler &code);
    static INKBytecode globalDeclarationOfColor(const QMLibraryItemPtr &color, INKCompiler &code);
};
