#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "platform/Object.h"
#include "platform/OrderedMap.h"
#include "platform/OrderedSet.h"

class QMCanvas;
class QMDesk;
class QMGraphic;
class QMLibraryItem;
class QMVariable;

// The record of one change batch of a document: what changed, by kind of change. A passive
// value; the document fills it through its will/did callbacks and posts it with
// QMDocumentDidChangeNotification under "changes". Sets keep each member once, in the order
// of its first report; the graphic maps are keyed by the canvas's key.
class QMDocumentChanges : public qm::Object {
public:
    template <class T>
    using Set = qm::OrderedSet<std::shared_ptr<T>>;
    using ClassSet = qm::OrderedSet<QString>; // library item class names ("QMColor", ...)
    using CanvasKey = std::uint64_t;
    using GraphicMap = qm::OrderedMap<CanvasKey, Set<QMGraphic>>;

    static std::shared_ptr<QMDocumentChanges> documentChanges();

    // Unique to this record among all records of the process, never 0.
    const std::uint64_t serial;

    QMDocumentChanges();

    bool desksStructureDidChange = false;
    bool selectedDeskDidChange = false;
    bool stylebookModeDidChange = false;
    bool libraryChangedUsageStructure = false;
    bool libraryChangedColorsHierarchy = false;
    bool codeGenerationAttributeDidChange = false;
    bool inspectorDidChange = false;

    Set<QMLibraryItem> libraryItemsWithChangedName;
    Set<QMLibraryItem> libraryItemsWithChangedValue;
    Set<QMLibraryItem> libraryItemsWithChangedUsage;
    Set<QMVariable> variablesWithChangedKind;
    ClassSet libraryClassesWithChangedStructure;
    Set<QMCanvas> canvasesWithChangedInterfaces;
    Set<QMCanvas> canvasesWithChangedContent;
    // Content changes the canvas made itself (origin, flip, scale, background), not through a graphic.
    Set<QMCanvas> canvasesWithChangedOwnContent;
    Set<QMCanvas> canvasesWithChangedEntireContent;
    Set<QMCanvas> canvasesWithChangedSize;
    Set<QMCanvas> canvasesWithChangedDisplaySize;
    Set<QMCanvas> canvasesWithChangedStructure;
    Set<QMCanvas> canvasesWithChangedName;
    Set<QMCanvas> canvasesWithChangedUsage;
    Set<QMCanvas> canvasesWithChangedVariableUsage;
    Set<QMCanvas> canvasesWithChangedOtherSymbolProviderAttribute;
    Set<QMCanvas> canvasesWithInvalidatedSymbolCache;
    GraphicMap graphicsWithChangedNameInCanvases;
    GraphicMap graphicsWithChangedAppearanceInCanvases;
    // Those of them whose every change in the batch was a move that left their drawing on the
    // canvas where it was (a group's anchor moved against its members): their code changes, no
    // pixel does.
    GraphicMap graphicsMovedInPlaceInCanvases;
    GraphicMap changedSelectionInCanvases; // the selection last reported per canvas
    Set<QMDesk> desksWithChangedSelectedCanvas;
    Set<QMDesk> desksWithChangedStructure;
    Set<QMDesk> desksWithChangedName;

    // True when nothing at all was recorded.
    bool isEmpty() const;

    // A listing for diagnostics: "QMDocumentChanges: \n", then each non-empty set and map as
    // "<field>: <member>, ...\n", then each set flag's name on a line.
    QString description() const;
};
