#pragma once

#include <vector>

#include <QString>

#include "library/QMLibraryItem.h"

namespace qm {
class UndoManager;
}
class QMLibrary;
class QMVariable;

// How the library reports every change and asks for the undo manager, free names, change
// batches and the uses outside the library. The document adopts it. Every "will" message is
// followed by its "did" message within the same operation.
class QMLibraryObserver {
public:
    virtual ~QMLibraryObserver() = default;

    // className: "QMColor", "QMGradient", "QMShadow", "QMImage" or "QMVariable".
    virtual void libraryWillChangeStructureOfClass(QMLibrary *library, const QString &className) = 0;
    virtual void libraryDidChangeStructureOfClass(QMLibrary *library, const QString &className) = 0;
    virtual void libraryWillChangeUsageStructure(QMLibrary *library) = 0;
    virtual void libraryDidChangeUsageStructure(QMLibrary *library) = 0;
    virtual void libraryWillChangeColorsHierarchy(QMLibrary *library) = 0;
    virtual void libraryDidChangeColorsHierarchy(QMLibrary *library) = 0;
    virtual void libraryWillChangeNameOfItem(QMLibrary *library, QMLibraryItem &item) = 0;
    virtual void libraryDidChangeNameOfItem(QMLibrary *library, QMLibraryItem &item) = 0;
    virtual void libraryWillChangeValueOfItem(QMLibrary *library, QMLibraryItem &item) = 0;
    virtual void libraryDidChangeValueOfItem(QMLibrary *library, QMLibraryItem &item) = 0;
    virtual void libraryWillChangeUsageOfItem(QMLibrary *library, QMLibraryItem &item) = 0;
    virtual void libraryDidChangeUsageOfItem(QMLibrary *library, QMLibraryItem &item) = 0;
    virtual void libraryWillChangeKindOfVariable(QMLibrary *library, QMVariable &variable) = 0;
    virtual void libraryDidChangeKindOfVariable(QMLibrary *library, QMVariable &variable) = 0;
    virtual void libraryDidChangeItemOldIdentifier(QMLibrary *library, const QString &oldIdentifier,
                                                   const QString &newIdentifier) = 0;
    // replacement is null for a removal.
    virtual void libraryWillReplaceItem(QMLibrary *library, const QMLibraryItemPtr &item,
                                        const QMLibraryItemPtr &replacement) = 0;
    // The items used outside the library, once per use (a counted set).
    virtual std::vector<QMLibraryItemPtr> libraryCountedSetOfUsedLibraryItems(QMLibrary *library) = 0;
    // A name whose identifier is free in the document.
    virtual QString libraryFirstAvailableNameForProposedName(QMLibrary *library, const QString &proposedName,
                                                             const QString &defaultName,
                                                             bool useSpaceBeforeNumber) = 0;
    virtual qm::UndoManager *libraryUndoManager(QMLibrary *library) = 0;
    virtual void libraryBeginChanges(QMLibrary *library) = 0;
    virtual void libraryEndChanges(QMLibrary *library) = 0;
};
