#pragma once

#include <map>
#include <memory>
#include <set>

#include <QWidget>

#include "platform/NotificationCenter.h"
#include "ui/browsers/QMCatalogViewDataSource.h"

class QAction;
class QMenu;
class QMAddCatalogItem;
class QMCanvas;
class QMCanvasView;
class QMCatalogView;
class QMDesk;
class QMDocument;
class QMDocumentChanges;
class QMLibraryItem;
class QMTitleCatalogItem;

// The Stylebook tab: the grid of what the document's Stylebook export holds (library colours,
// gradients, shadows and images at usage level 4, canvases with a usage), with an add item at
// the end of each section. Membership lives in the model; a drag of library items over the grid
// shows its items as provisional members drawn at half opacity without touching the model, and
// writes their levels once, on the drop, as one undo step.
class QMStylebookController : public QWidget, public QMCatalogViewDataSource {
    Q_OBJECT

public:
    static constexpr const char *kColorsDragType = "Halvorin Quillmark Colors Local Drag Pasteboard Type";
    static constexpr const char *kGradientsDragType = "Halvorin Quillmark Gradients Local Drag Pasteboard Type";
    static constexpr const char *kShadowsDragType = "Halvorin Quillmark Shadows Local Drag Pasteboard Type";
    static constexpr const char *kImagesDragType = "Halvorin Quillmark Images Local Drag Pasteboard Type";

    explicit QMStylebookController(QMDocument *document, QWidget *parent = nullptr);
    ~QMStylebookController() override;

    QMDocument *document() const { return m_document; }
    QMCatalogView *colorCatalog() const { return m_catalog; }
    QMCanvasView *canvasView() const { return m_canvasView; }
    void setCanvasView(QMCanvasView *view) { m_canvasView = view; }
    void refresh();

    std::vector<std::shared_ptr<QMCanvas>> canvasesForDrawings() const;
    // The desks that imitate a control the catalog can show live, in document order.
    std::vector<std::shared_ptr<QMDesk>> desksForControls() const;
    // The cached item of a library item or canvas; none when not cached.
    std::shared_ptr<QMCatalogItem> cachedCatalogItem(const void *object) const;
    const std::set<std::shared_ptr<QMLibraryItem>> &temporaryItems() const { return m_temporaryItems; }

    // The menu an add item opens (made afresh each time; the caller owns it).
    QMenu *addMenuForItem(QMCatalogItem *addItem);
    void didSelectLibraryItem(const std::shared_ptr<QMLibraryItem> &item);
    void didSelectCanvas(const std::shared_ptr<QMCanvas> &canvas);
    // "Color", "Gradient", "Shadow" or "Image": a new library item of that kind, a member.
    std::shared_ptr<QMLibraryItem> didAddLibraryItem(const QString &kind);

    // QMCatalogViewDataSource
    Items itemsForCatalogView(QMCatalogView &catalog) override;
    void removeItems(const Items &items, QMCatalogView &catalog) override;
    void selectItem(QMCatalogItem *item, QMCatalogView &catalog) override;
    void focusOnItem(QMCatalogItem *item, QMCatalogView &catalog) override;
    void addTemporaryItems(const QStringList &identifiers, QMCatalogView &catalog) override;
    void removeTemporaryItemsFromCatalogView(QMCatalogView &catalog) override;
    void commitTemporaryItemsFromCatalogView(QMCatalogView &catalog) override;
    void addItemOfKind(QMCatalogItem *addItem, QMCatalogView &catalog) override;
    bool canAddSomeOfItems(const QStringList &identifiers, QMCatalogView &catalog) override;
    QStringList pasteboardTypesForCatalogView(QMCatalogView &catalog) override;

    void documentDidChange(const QMDocumentChanges &changes);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isMember(const QMLibraryItem &item) const;
    std::shared_ptr<QMCatalogItem> catalogItemForLibraryItem(const std::shared_ptr<QMLibraryItem> &item);
    std::shared_ptr<QMCatalogItem> catalogItemForCanvas(const std::shared_ptr<QMCanvas> &canvas);
    std::shared_ptr<QMCatalogItem> catalogItemForDesk(const std::shared_ptr<QMDesk> &desk);
    void consolidateCachedCatalogItems();
    void appendLibraryItems(Items &items, const std::vector<std::shared_ptr<QMLibraryItem>> &libraryItems);
    void selectObject(const void *object);

    QMDocument *m_document;
    QMCanvasView *m_canvasView = nullptr;
    QMCatalogView *m_catalog = nullptr;
    bool m_reloadsWhenShown = false; // a reload waits while the catalog is hidden
    std::map<const void *, std::shared_ptr<QMCatalogItem>> m_cachedCatalogItems;
    std::shared_ptr<QMCatalogItem> m_colorsTitle, m_gradientsTitle, m_shadowsTitle, m_imagesTitle, m_drawingsTitle,
        m_controlsTitle;
    std::shared_ptr<QMCatalogItem> m_colorsAdd, m_gradientsAdd, m_shadowsAdd, m_imagesAdd, m_drawingsAdd;
    // The drag over the grid: the items it would make members, shown but not written.
    std::set<std::shared_ptr<QMLibraryItem>> m_temporaryItems;
    qm::NotificationCenter::ScopedObserver m_changes;
};
