#pragma once

#include "library/QMLibrary.h"

// The order in which generated code declares a library's colours and variables: every item
// after the items it uses.
class QMCodeProcedural_Library {
public:
    // The system colours, then the colours, each after the colours it is derived from; the
    // library keeps it until its colours change.
    static std::shared_ptr<const QMLibraryItemList> colorsOptimallyOrderedForDeclarationsFromLibrary(const QMLibrary &library);
    // The variables, each after the variables its expression uses.
    static QMLibraryItemList variablesOptimallyOrderedForDeclarationsFromLibrary(const QMLibrary &library);
};
