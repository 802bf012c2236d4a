#include "codegen/core/QMCodeProcedural_Library.h"

#include "library/QMLibrary.h"
#include "library/QMVariable.h"

QMLibraryItemList QMCodeProcedural_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(const QMLibrary &library)
{
    QMLibraryItemList ordered = library.systemColors();
    const QMLibraryItemList colors = QMLibrary::itemsOptimallyOrderedForDeclarations(library.colors());
    ordered.insert(ordered.end(), colors.begin(), colors.end());
    return ordered;
}

QMLibraryItemList QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(const QMLibrary &library)
{
    const QMLibraryItemList variables(library.variables().begin(), library.variables().end());
    return QMLibrary::itemsOptimallyOrderedForDeclarations(variables);
}
