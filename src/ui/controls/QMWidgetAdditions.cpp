/*
 * Free functions over Qt widgets: pointer and focus queries, the geometry of splitter dividers,
 * and editing of toolbars by identifier. The toolbar functions share one convention:
 * makeToolbarItem stores the identifier as the action's object name, and lookup and removal
 * compare that name. Insertion and appending both go through insertToolbarItem, which builds the
 * action and places it.
 */
#include "ui/controls/QMWidgetAdditions.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QWidgetAction>

#include "ui/controls/QMControlDrawing.h"

qm::Point mousePosition(const QWidget *widget)
{
    return QMControlDrawing::pointerInView(widget, false);
}

bool isFirstResponder(const QWidget *widget)
{
    // Asks the window for its focus widget instead of calling hasFocus(), so the answer holds
    // while the window is inactive.
    return widget && widget->window() && widget->window()->focusWidget() == widget;
}

int numberOfDividers(const QSplitter *splitter)
{
    return std::max(0, splitter->count() - 1);
}

double positionOfDividerAtIndex(const QSplitter *splitter, int index)
{
    if (index < 0 || index >= splitter->count())
        return 0;
    const QList<int> sizes = splitter->sizes();
    int at = index;
    // Walks back over collapsed (size 0) and hidden panes. With sizes 100, 0, 200 and index 1 it
    // stops at pane 0 and returns its far edge, 100.
    while (at >= 0 && (sizes.value(at) == 0 || splitter->widget(at)->isHidden()))
        --at;
    if (at < 0)
        return 0;
    const QRect frame = splitter->widget(at)->geometry();
    // Side by side (Qt's horizontal splitter) the edge is the right one, else the bottom (y down here).
    return splitter->orientation() == Qt::Horizontal ? frame.x() + frame.width() : frame.y() + frame.height();
}

QString flexibleSpaceItemIdentifier()
{
    return QStringLiteral("NSToolbarFlexibleSpaceItem");
}

QString spaceItemIdentifier()
{
    return QStringLiteral("NSToolbarSpaceItem");
}

namespace {

QAction *makeToolbarItem(const QString &identifier, QToolBar *toolbar, const ToolbarItemFactory &factory)
{
    QAction *item = nullptr;
    // Both spaces are built here and never reach the factory.
    if (identifier == flexibleSpaceItemIdentifier() || identifier == spaceItemIdentifier()) {
        auto *spacer = new QWidget(toolbar);
        if (identifier == flexibleSpaceItemIdentifier())
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        else
            spacer->setFixedWidth(8);
        auto *widgetItem = new QWidgetAction(toolbar);
        widgetItem->setDefaultWidget(spacer);
        item = widgetItem;
    } else {
        // A factory may return null to refuse an identifier; insertToolbarItem then adds nothing.
        item = factory ? factory(identifier, toolbar) : new QAction(identifier, toolbar);
    }
    if (item)
        item->setObjectName(identifier);
    return item;
}

void insertToolbarItem(QToolBar *toolbar, const QString &identifier, int index, const ToolbarItemFactory &factory)
{
    QAction *item = makeToolbarItem(identifier, toolbar, factory);
    if (!item)
        return;
    const QList<QAction *> items = toolbar->actions();
    // insertAction appends when given null, so a negative index or one past the end puts the item
    // last.
    toolbar->insertAction(index >= 0 && index < items.size() ? items[index] : nullptr, item);
}

} // namespace

bool isVisibleItemWithIdentifier(const QToolBar *toolbar, const QString &identifier)
{
    // An action that is present but set invisible does not count.
    for (const QAction *item : toolbar->actions())
        if (item->objectName() == identifier && item->isVisible())
            return true;
    return false;
}

void insertItemWithIdentifier(QToolBar *toolbar, const QString &identifier, int index, const ToolbarItemFactory &factory)
{
    if (!isVisibleItemWithIdentifier(toolbar, identifier))
        insertToolbarItem(toolbar, identifier, index, factory);
}

void appendItemWithIdentifier(QToolBar *toolbar, const QString &identifier, const ToolbarItemFactory &factory)
{
    if (isVisibleItemWithIdentifier(toolbar, identifier))
        return;
    // Calls insertToolbarItem directly, because the visibility check in insertItemWithIdentifier
    // would refuse a second flexible space. The size is read again for the space, so it lands
    // behind the new item.
    insertToolbarItem(toolbar, identifier, int(toolbar->actions().size()), factory);
    insertToolbarItem(toolbar, flexibleSpaceItemIdentifier(), int(toolbar->actions().size()), factory);
}

void removeItemWithIdentifier(QToolBar *toolbar, const QString &identifier, bool removeAlsoPrecedingSpace)
{
    // A copy of the list, so items[i - 1] is still the old neighbour after the removal below.
    const QList<QAction *> items = toolbar->actions();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->objectName() != identifier)
            continue;
        toolbar->removeAction(items[i]);
        // removeAction only detaches the action. Deleting it later lets an action be removed from
        // within its own signal.
        items[i]->deleteLater();
        if (removeAlsoPrecedingSpace && i > 0) {
            const QString before = items[i - 1]->objectName();
            if (before == flexibleSpaceItemIdentifier() || before == spaceItemIdentifier()) {
                toolbar->removeAction(items[i - 1]);
                items[i - 1]->deleteLater();
            }
        }
        return;
    }
}
