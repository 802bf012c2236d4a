#pragma once

#include <functional>

#include <QString>

#include "platform/Point.h"

class QAction;
class QSplitter;
class QToolBar;
class QWidget;

// Small additions to widgets, split views and toolbars. Toolbar items are actions named by
// their identifier (object name); a flexible space is a spacer widget's action.

// The pointer in the widget's coordinates (y up), through the installed pointer provider.
qm::Point mousePosition(const QWidget *widget);
bool isFirstResponder(const QWidget *widget);

// Subviews minus one; 0 with fewer than two.
int numberOfDividers(const QSplitter *splitter);
// The far edge of the last uncollapsed subview at or before index; 0 when all are collapsed or
// the index is negative. The divider's own thickness is not added.
double positionOfDividerAtIndex(const QSplitter *splitter, int index);

QString flexibleSpaceItemIdentifier();
QString spaceItemIdentifier();
// Makes the item of an identifier; the default makes a plain action titled by it.
using ToolbarItemFactory = std::function<QAction *(const QString &identifier, QToolBar *toolbar)>;
bool isVisibleItemWithIdentifier(const QToolBar *toolbar, const QString &identifier);
void insertItemWithIdentifier(QToolBar *toolbar, const QString &identifier, int index,
                              const ToolbarItemFactory &factory = {});
// Appends the item and a flexible space after it, unless the item is there already.
void appendItemWithIdentifier(QToolBar *toolbar, const QString &identifier, const ToolbarItemFactory &factory = {});
// Removes the first item of the identifier, and the space before it when asked.
void removeItemWithIdentifier(QToolBar *toolbar, const QString &identifier, bool removeAlsoPrecedingSpace);
