#pragma once

#include <vector>

#include "library/QMLibrary.h"
#include "library/QMVariable.h"

class QMDocument;
class QMLibraryTableView;
class QMenu;

// What the variables table asks of the sidebar that owns it: its rows, its document, and the
// commands the table hands on (removal, the contextual menu, selection changes).
class QMVariablesTableOwner {
public:
    virtual ~QMVariablesTableOwner() = default;
    // The library's variables, in library order.
    virtual QMVariableList itemsForTableView(QMLibraryTableView *table) = 0;
    virtual QMDocument *document() = 0;
    virtual void variableTableViewSelectionDidChange(QMLibraryTableView *table) = 0;
    // The delete key: the selected variables through the document's tryRemoveItems.
    virtual void removeItemFromTableView(QMLibraryTableView *table) = 0;
    // The menu of a right click on a row (already selected alone), kept by the owner; none
    // gives no menu.
    virtual QMenu *contextualMenuForTableView(QMLibraryTableView *table) = 0;
    // A double click: on a row it edits the variable, on the empty part it adds one.
    virtual void editItemFromTableView(QMLibraryTableView *) {}
};
