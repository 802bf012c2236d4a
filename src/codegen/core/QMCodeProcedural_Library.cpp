/*
 * Hands out declaration orders: for colours the list shared by the library, for variables a fresh
 * copy that is ordered again on each call, so callers should keep the result.
 */
#include "codegen/core/QMCodeProcedural_Library.h"

#include "library/QMLibrary.h"
#include "library/QMVariable.h"

std::shared_ptr<const QMLibraryItemList>
QMCodeProcedural_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(const QMLibrary &library)
{
    return library.colorsInDeclarationOrder();
}

QMLibraryItemList QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(const QMLibrary &library)
{
    const QMLibraryItemList variables(library.variables().begin(), library.variables().end());
    return QMLibrary::itemsOptimallyOrderedForDeclarations(variables);
}
