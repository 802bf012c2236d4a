#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include "library/QMLibrary.h"
#include "library/QMLibraryItem.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMPopover.h"

class QLabel;
class QMAuxiliaryTableView;
class QMDocument;

// "Show Usage": a popover beside a library list telling where an item is used, one row per
// place under group headings (tabs, canvases, groups, shapes, colours, gradients, shadows,
// variables, the Stylebook); choosing a shape, canvas, tab or the Stylebook goes there.
class QMUsageViewController : public QWidget {
public:
    using Thing = std::shared_ptr<qm::Object>;
    using Things = std::vector<Thing>;
    static constexpr int kWidth = 333;
    static constexpr int kMaximumGrowingRows = 15;
    static constexpr int kHeadingHeight = 25;
    static constexpr int kPlaceHeight = 18;

    explicit QMUsageViewController(QMDocument *document, QWidget *parent = nullptr);
    ~QMUsageViewController() override;

    // The entry point of the sidebar's "Show Usage": shows the item's uses in a popover beside
    // the rectangle of the list (in the list's coordinates). Again while shown: the new item.
    void showUsageForItem(const QMLibraryItemPtr &item, QWidget *list, const QRect &rect);
    void close();
    // The popover that shows this view, made on first use as a child of the parent.
    QMPopover *makePopover(QWidget *parent);

    const QMLibraryItemPtr &itemToInspect() const { return m_itemToInspect; }
    void setItemToInspect(const QMLibraryItemPtr &item);
    const Things &usageArray() const { return m_usageArray; }
    Things usageArrayForItem(const QMLibraryItemPtr &item) const;
    static Things sortedArrayOfAffectedItems(const Things &places);
    static bool isItemUsedInStylebook(const qm::Object *thing);
    bool isItemUsed(const QMLibraryItemPtr &item) const;
    // Sizes the popover for the rows (or the one sentence without any).
    void updatePopOverContent();
    QSize contentSize() const { return m_contentSize; }
    QString sentence() const;
    QMPopover *popover() const { return m_popover; }
    QMAuxiliaryTableView *usageTableView() const { return m_table; }
    // The popover stays open while the mouse is over the inspected list.
    bool popoverShouldClose() const;
    void setTableView(QWidget *list) { m_inspectedList = list; }
    QWidget *tableView() const { return m_inspectedList; }
    bool isForcedToRemainOpen() const { return m_isForcedToRemainOpen; }
    void setIsForcedToRemainOpen(bool forced) { m_isForcedToRemainOpen = forced; }
    void selectRow(int row);

    // The row of the Stylebook: it names the document without keeping it alive (the document
    // keeps the delete sheet that lists it).
    class StylebookRow : public qm::Object {
    public:
        explicit StylebookRow(QMDocument *document) : document(document) {}
        QMDocument *document;
    };
    static bool isStylebookRow(const qm::Object *thing) { return dynamic_cast<const StylebookRow *>(thing); }

    // Shared with the delete sheet. What each canvas (desk by desk) has that uses some of the
    // items: its shapes and frames, then its groups using one themselves.
    static Things graphicsUsingItems(QMDocument &document, const QMLibraryItemSet &items);
    // The library's items using some of the items, directly or not: colours, gradients,
    // shadows, variables, each kind in library order.
    static QMLibraryItemList usersOfItems(QMDocument &document, const QMLibraryItemSet &items);
    static QString nameOfThing(const qm::Object *thing);
    static QImage imageOfThing(qm::Object *thing);
    static bool isHeading(const qm::Object *thing);
    // Takes the user to a graphic (its tab, canvas, group and selection), a canvas, a desk or,
    // for the document, the Stylebook tab; library items go nowhere.
    static void goToThing(QMDocument &document, const Thing &thing);

private:
    void rowSelectionChanged();

    QMDocument *m_document;
    QMLibraryItemPtr m_itemToInspect;
    Things m_usageArray;
    QPointer<QMPopover> m_popover;
    QPointer<QWidget> m_inspectedList;
    QLabel *m_title = nullptr;
    QLabel *m_image = nullptr;
    QMAuxiliaryTableView *m_table = nullptr;
    class Model;
    Model *m_model = nullptr;
    QSize m_contentSize;
    bool m_isForcedToRemainOpen = false;
    qm::NotificationCenter::ScopedObserver m_escapeObserver;
};
