#pragma once

#include <memory>
#include <vector>

#include <QStringList>

class QMCatalogItem;
class QMCatalogView;

// What the Stylebook grid asks of its owner: the items to show and every decision about them.
class QMCatalogViewDataSource {
public:
    using Items = std::vector<std::shared_ptr<QMCatalogItem>>;
    virtual ~QMCatalogViewDataSource() = default;

    virtual Items itemsForCatalogView(QMCatalogView &catalog) = 0;
    virtual void removeItems(const Items &items, QMCatalogView &catalog) = 0;
    virtual void selectItem(QMCatalogItem *item, QMCatalogView &catalog) = 0;
    virtual void focusOnItem(QMCatalogItem *item, QMCatalogView &catalog) = 0;
    // The identifiers a drag of library items carries.
    virtual void addTemporaryItems(const QStringList &identifiers, QMCatalogView &catalog) = 0;
    virtual void removeTemporaryItemsFromCatalogView(QMCatalogView &catalog) = 0;
    virtual void commitTemporaryItemsFromCatalogView(QMCatalogView &catalog) = 0;
    virtual void addItemOfKind(QMCatalogItem *addItem, QMCatalogView &catalog) = 0;
    virtual bool canAddSomeOfItems(const QStringList &identifiers, QMCatalogView &catalog) = 0;
    // The drag types taken, in order of preference.
    virtual QStringList pasteboardTypesForCatalogView(QMCatalogView &catalog) = 0;
};
