#pragma once

#include <memory>

#include <QString>

#include "library/QMLibraryItem.h"

namespace qm {
class UndoManager;
}
class PLContextProtocol;
class QMValueProvider;

// How a value provider asks its owner (a graphic or a variable) for the undo manager, the
// expression context and variables, reports changes, and asks whether a cycle or a type
// change is allowed.
class QMValueProviderDelegate {
public:
    virtual ~QMValueProviderDelegate() = default;

    virtual qm::UndoManager *undoManager() const = 0;
    // Null while the owner is not attached to a library.
    virtual PLContextProtocol *context() = 0;
    virtual QMLibraryItemPtr variableWithIdentifier(const QString &identifier) = 0;
    virtual void willChangeValueOfProvider(QMValueProvider &provider) = 0;
    virtual void didChangeValueOfProvider(QMValueProvider &provider) = 0;
    virtual void willChangeUsedItemsOfProvider(QMValueProvider &provider) = 0;
    virtual void didChangeUsedItemsOfProvider(QMValueProvider &provider) = 0;
    // False with the offending variable in badVariable when using one would make a cycle.
    virtual bool canProviderUseVariables(QMValueProvider &provider, const QMLibraryItemSet &variables,
                                         QMLibraryItemPtr *badVariable) = 0;
    virtual bool shouldMaintainTypeOfProvider(QMValueProvider &provider) = 0;
};
