#pragma once

#include "bytecode/INKBytecode.h"
#include "codegen/core/QMCodeElement.h"
#include "library/QMLibraryItem.h"

class INKCompiler;

// The compiler classes of library items: how an expression reads an item by name.
class INKCompiler_LibraryItem : public QMCodeElement {
public:
    // The source generators' form stays callable beside the compiler's.
    using QMCodeElement::usageExpressionOfLibraryItem;
    virtual INKBytecode usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const = 0;
};
