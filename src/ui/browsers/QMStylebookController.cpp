/*
 * Fills a catalog grid with the library items, drawings and control desks that belong to the
 * Stylebook, and lets the user add or remove them. Membership lives in the objects' own usage
 * values, so itemsForCatalogView builds the list from the document each time, while a cache keyed
 * by object address gives an object the same tile again. The add menus write usage and then select
 * the new tile; a drag first shows temporary items, which are either dropped again or committed as
 * members. Changes reported by the document come back through documentDidChange, which reloads the
 * grid or updates single tiles.
 */
#include "ui/browsers/QMStylebookController.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMSimulatedControl.h"
#include "foundation/Precondition.h"
#include "import/QMImportProgressController.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/qt/QtImage.h"
#include "ui/browsers/QMAddCatalogItem.h"
#include "ui/browsers/QMCanvasCatalogItem.h"
#include "ui/browsers/QMCatalogItemView.h"
#include "ui/browsers/QMCatalogView.h"
#include "ui/browsers/QMControlCatalogItem.h"
#include "ui/browsers/QMLibraryCatalogItem.h"
#include "ui/browsers/QMTitleCatalogItem.h"

namespace {

// The usage that makes a library item a member; removing an item writes 0. Canvases are judged
// differently: any usage but 0 makes one a drawing.
constexpr int kMember = 4;
const qm::Size kSwatchSize(100, 100);

// The word goes into the "Add New" entry and later tells didAddLibraryItem what to create:
// "QMGradient" gives "Gradient" and the entry "Add New Gradient...". An unknown kind gives an
// empty word, which addMenuForItem answers with no menu.
QString kindWord(const QString &kind)
{
    if (kind == QLatin1String("QMColor"))
        return QStringLiteral("Color");
    if (kind == QLatin1String("QMGradient"))
        return QStringLiteral("Gradient");
    if (kind == QLatin1String("QMShadow"))
        return QStringLiteral("Shadow");
    if (kind == QLatin1String("QMImage"))
        return QStringLiteral("Image");
    return {};
}

} // namespace

QMStylebookController::QMStylebookController(QMDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("stylebookView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("stylebookScrollView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    m_catalog = new QMCatalogView();
    m_catalog->setDataSource(this);
    scroll->setWidget(m_catalog);
    layout->addWidget(scroll);
    const auto title = [](const char *text) { return std::make_shared<QMTitleCatalogItem>(QString::fromLatin1(text)); };
    // Titles and add tiles are made once and put into each new list, so they stay the same objects
    // across reloads. They must exist before the reload that ends this constructor.
    m_colorsTitle = title("Stylebook Colors");
    m_gradientsTitle = title("Stylebook Gradients");
    m_shadowsTitle = title("Stylebook Shadows");
    m_imagesTitle = title("Stylebook Images");
    m_drawingsTitle = title("Stylebook Drawing Methods");
    m_controlsTitle = title("Stylebook iOS Controls");
    const auto add = [](const char *kind, const char *text, bool circular) {
        return std::make_shared<QMAddCatalogItem>(QString::fromLatin1(kind), QString::fromLatin1(text), kSwatchSize, circular);
    };
    m_colorsAdd = add("QMColor", "Add Color", true);
    m_gradientsAdd = add("QMGradient", "Add Gradient", false);
    m_shadowsAdd = add("QMShadow", "Add Shadow", true);
    m_imagesAdd = add("QMImage", "Add Image", false);
    m_drawingsAdd = add("QMCanvas", "Add Drawing", false);
    if (document)
        m_changes = QMDocument::observeChanges(document, [this](const QMDocumentChanges &changes) {
            documentDidChange(changes);
        });
    m_catalog->reloadData();
}

// Child widgets are deleted by the QWidget base destructor, when this class's members are already
// gone. The catalog is therefore detached here, while both still exist, so that it cannot call
// back into a destroyed source.
QMStylebookController::~QMStylebookController()
{
    // The grid goes with this widget; the items' views go with it.
    m_catalog->setDataSource(nullptr);
}

void QMStylebookController::refresh()
{
    m_catalog->reloadData();
}

bool QMStylebookController::isMember(const QMLibraryItem &item) const
{
    return item.usage() == kMember;
}

// Drawings come from desks whose control is 0; the canvases of control desks are left out whatever
// their usage. The order is that of the desks and of the canvases in them.
std::vector<std::shared_ptr<QMCanvas>> QMStylebookController::canvasesForDrawings() const
{
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    if (!m_document)
        return canvases;
    for (const auto &desk : m_document->desks())
        if (desk->control() == 0)
            for (const auto &canvas : desk->canvases())
                if (canvas->usage() != 0)
                    canvases.push_back(canvas);
    return canvases;
}

std::vector<std::shared_ptr<QMDesk>> QMStylebookController::desksForControls() const
{
    std::vector<std::shared_ptr<QMDesk>> desks;
    if (!m_document)
        return desks;
    // A kind without an imitation would make an empty tile.
    for (const auto &desk : m_document->desks())
        if (desk->control() != 0 && QMSimulatedControl::simulatedControlWithDesk(desk))
            desks.push_back(desk);
    return desks;
}

// Looks up without inserting, and uses the address only as a key, never following it. An object
// that has no tile, or a null address, gives null.
std::shared_ptr<QMCatalogItem> QMStylebookController::cachedCatalogItem(const void *object) const
{
    const auto found = m_cachedCatalogItems.find(object);
    return found == m_cachedCatalogItems.end() ? nullptr : found->second;
}

std::shared_ptr<QMCatalogItem> QMStylebookController::catalogItemForLibraryItem(const std::shared_ptr<QMLibraryItem> &item)
{
    // The lookup inserts an empty slot for a new object, and the reference lets the next lines
    // fill it in place. Name and size are read only at this point; later renames reach the tile
    // through documentDidChange.
    auto &cached = m_cachedCatalogItems[item.get()];
    if (!cached)
        cached = std::make_shared<QMLibraryCatalogItem>(QMCatalogItem::Object{item, nullptr, {}, nullptr}, item->name(), kSwatchSize);
    return cached;
}

std::shared_ptr<QMCatalogItem> QMStylebookController::catalogItemForCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    // A drawing's tile takes the canvas's own size, where library items and controls use the fixed
    // swatch size.
    auto &cached = m_cachedCatalogItems[canvas.get()];
    if (!cached)
        cached = std::make_shared<QMCanvasCatalogItem>(QMCatalogItem::Object{nullptr, canvas, {}, nullptr}, canvas->name(), canvas->size());
    return cached;
}

std::shared_ptr<QMCatalogItem> QMStylebookController::catalogItemForDesk(const std::shared_ptr<QMDesk> &desk)
{
    auto &cached = m_cachedCatalogItems[desk.get()];
    if (!cached)
        cached = std::make_shared<QMControlCatalogItem>(desk, desk->name(), kSwatchSize);
    return cached;
}

// Drops the tiles of objects that are no longer candidates, so the cache does not grow with what
// was deleted. Every library item counts, member or not, so one taken out of the Stylebook keeps
// its tile; a canvas counts only while it is a drawing, and a desk only while it shows as a
// control.
void QMStylebookController::consolidateCachedCatalogItems()
{
    std::set<const void *> all;
    if (m_document) {
        QMLibrary *library = m_document->library();
        for (const auto *list : {&library->colors(), &library->gradients(), &library->shadows(), &library->images()})
            for (const auto &item : *list)
                all.insert(item.get());
    }
    for (const auto &canvas : canvasesForDrawings())
        all.insert(canvas.get());
    for (const auto &desk : desksForControls())
        all.insert(desk.get());
    // erase returns the next valid position, so the loop advances either by that or by std::next,
    // never by both.
    for (auto it = m_cachedCatalogItems.begin(); it != m_cachedCatalogItems.end();)
        it = all.count(it->first) ? std::next(it) : m_cachedCatalogItems.erase(it);
}

void QMStylebookController::appendLibraryItems(Items &items, const std::vector<std::shared_ptr<QMLibraryItem>> &libraryItems)
{
    for (const auto &item : libraryItems) {
        // Members and previews share one list in library order, so a preview appears where the
        // item will stay. The flag is written at each pass because the tile is reused: after a
        // commit the same tile must stop being temporary.
        const bool temporary = m_temporaryItems.count(item) != 0;
        if (!isMember(*item) && !temporary)
            continue;
        auto catalogItem = catalogItemForLibraryItem(item);
        catalogItem->setIsTemporary(temporary);
        items.push_back(catalogItem);
    }
}

QMCatalogViewDataSource::Items QMStylebookController::itemsForCatalogView(QMCatalogView &)
{
    Items items;
    if (!m_document)
        return items;
    // Stale tiles go first, before the lookups below fill the cache for the current objects.
    consolidateCachedCatalogItems();
    QMLibrary *library = m_document->library();
    items.push_back(m_colorsTitle);
    appendLibraryItems(items, library->colors());
    items.push_back(m_colorsAdd);
    items.push_back(m_gradientsTitle);
    appendLibraryItems(items, library->gradients());
    items.push_back(m_gradientsAdd);
    items.push_back(m_shadowsTitle);
    appendLibraryItems(items, library->shadows());
    items.push_back(m_shadowsAdd);
    items.push_back(m_imagesTitle);
    appendLibraryItems(items, library->images());
    items.push_back(m_imagesAdd);
    items.push_back(m_drawingsTitle);
    const auto drawings = canvasesForDrawings();
    for (const auto &canvas : drawings) {
        auto item = catalogItemForCanvas(canvas);
        item->setIsTemporary(false);
        items.push_back(item);
    }
    // The add tile shows while the two counts differ: with 2 drawings among 5 canvases it is
    // there, with all 5 as drawings it is not, and neither is it in a document without canvases.
    if (drawings.size() != m_document->allCanvases().size())
        items.push_back(m_drawingsAdd);
    // The control desks as live controls to press and drag; the section shows only with one.
    const auto controls = desksForControls();
    if (!controls.empty())
        items.push_back(m_controlsTitle);
    for (const auto &desk : controls) {
        auto item = catalogItemForDesk(desk);
        item->setIsTemporary(false);
        items.push_back(item);
    }
    return items;
}

// Takes objects out of the Stylebook by setting their usage to 0; they stay in the document. Tiles
// with neither a library item nor a canvas are passed over. The begin and end calls must stay
// paired around the loop so that all removals form one change.
void QMStylebookController::removeItems(const Items &items, QMCatalogView &catalog)
{
    if (m_document)
        m_document->beginChanges();
    for (const auto &item : items) {
        if (item->object().libraryItem)
            item->object().libraryItem->setUsage(0);
        else if (item->object().canvas)
            item->object().canvas->setUsage(0);
    }
    if (m_document)
        m_document->endChanges();
    catalog.reloadData();
}

// Keeps a single selection by clearing each listed tile before marking the new one; null just
// clears. Building the list also prunes the cache, so the caller must hold the tile alive during
// the call, as selectObject does with its shared pointer.
void QMStylebookController::selectItem(QMCatalogItem *item, QMCatalogView &catalog)
{
    for (const auto &listed : itemsForCatalogView(catalog))
        listed->setIsSelected(false);
    if (item)
        item->setIsSelected(true);
}

void QMStylebookController::focusOnItem(QMCatalogItem *item, QMCatalogView &)
{
    const auto canvas = item ? item->object().canvas : nullptr;
    if (!canvas || !m_document || !canvas->desk())
        return;
    // The canvas knows its desk only by plain address, while the document wants its shared
    // pointer, so the matching desk is searched for. Desk and canvas are selected before the
    // canvas area is shown and focused.
    for (const auto &desk : m_document->desks())
        if (desk.get() == canvas->desk()) {
            m_document->setSelectedDesk(desk);
            desk->setSingleSelectedCanvas(canvas);
        }
    m_document->setShowCanvas(true);
    if (m_canvasView)
        m_canvasView->focusOnCanvas(canvas.get(), {}, 0.1);
}

void QMStylebookController::addTemporaryItems(const QStringList &identifiers, QMCatalogView &catalog)
{
    // A new preview replaces the one before it instead of adding to it.
    m_temporaryItems.clear();
    if (m_document)
        for (const QString &identifier : identifiers) {
            const auto item = m_document->library()->itemWithIdentifier(identifier);
            if (!item)
                continue;
            // An item brings along what it uses, directly or through others, and members are left
            // out. A gradient of two colours, one already in the Stylebook, previews two tiles:
            // itself and the other colour. The set keeps a colour shared by several items from
            // counting twice.
            std::set<std::shared_ptr<QMLibraryItem>> involved{item};
            for (const auto &used : item->transitivelyUsedLibraryItems())
                involved.insert(used);
            for (const auto &candidate : involved)
                if (!isMember(*candidate))
                    m_temporaryItems.insert(candidate);
        }
    catalog.reloadData();
}

void QMStylebookController::removeTemporaryItemsFromCatalogView(QMCatalogView &catalog)
{
    // Previews never touched any usage, so forgetting them is all it takes to undo them.
    m_temporaryItems.clear();
    catalog.reloadData();
}

void QMStylebookController::commitTemporaryItemsFromCatalogView(QMCatalogView &catalog)
{
    // The drop writes every level at once: one change, one undo step.
    const auto items = std::move(m_temporaryItems);
    // A moved-from set may still hold something, so it is cleared explicitly. This happens before
    // the usages change, so that a reload set off by the change lists the items as members and not
    // as previews.
    m_temporaryItems.clear();
    if (m_document && !items.empty()) {
        m_document->beginChanges();
        for (const auto &item : items)
            item->setUsage(kMember);
        m_document->endChanges();
    }
    catalog.reloadData();
}

bool QMStylebookController::canAddSomeOfItems(const QStringList &identifiers, QMCatalogView &)
{
    if (!m_document)
        return false;
    // One known item outside the Stylebook is enough, so a mixed drag is taken while one made only
    // of members or unknown identifiers is refused.
    for (const QString &identifier : identifiers)
        if (const auto item = m_document->library()->itemWithIdentifier(identifier); item && !isMember(*item))
            return true;
    return false;
}

QStringList QMStylebookController::pasteboardTypesForCatalogView(QMCatalogView &)
{
    // Only library items can be dragged in; drawings join through the menu of their add tile.
    return {QString::fromLatin1(kColorsDragType), QString::fromLatin1(kGradientsDragType),
            QString::fromLatin1(kShadowsDragType), QString::fromLatin1(kImagesDragType)};
}

// Builds the menu of an add tile from what is not yet in the Stylebook, or returns null for an
// unknown kind. The menu has no parent, so the caller owns it; addItemOfKind has it delete itself
// on closing.
QMenu *QMStylebookController::addMenuForItem(QMCatalogItem *addItem)
{
    if (!addItem || !m_document)
        return nullptr;
    const QString kind = addItem->object().kind;
    QMLibrary *library = m_document->library();
    auto *menu = new QMenu();
    QFont font = menu->font();
    font.setPointSizeF(11);
    menu->setFont(font);
    if (kind == QLatin1String("QMCanvas")) {
        menu->setTitle(QStringLiteral("Canvas Add Menu"));
        for (const auto &canvas : m_document->allCanvases())
            if (canvas->usage() == 0) {
                QAction *action = menu->addAction(canvas->name());
                // The action holds its canvas weakly: one deleted while the menu is open is
                // neither kept alive nor used. The library items below are held the same way.
                connect(action, &QAction::triggered, this, [this, weak = std::weak_ptr<QMCanvas>(canvas)] {
                    if (const auto canvas = weak.lock())
                        didSelectCanvas(canvas);
                });
            }
        return menu;
    }
    const QString word = kindWord(kind);
    if (word.isEmpty()) {
        delete menu;
        return nullptr;
    }
    menu->setTitle(QStringLiteral("Library Item Add Menu"));
    // The empty-word test above has let only the four known kinds through, so the last branch can
    // only mean images.
    const QMLibraryItemList &items = kind == QLatin1String("QMColor")      ? library->colors()
                                     : kind == QLatin1String("QMGradient") ? library->gradients()
                                     : kind == QLatin1String("QMShadow")   ? library->shadows()
                                                                            : library->images();
    for (const auto &item : items)
        if (!isMember(*item)) {
            QAction *action = menu->addAction(item->name());
            action->setIcon(QIcon(QPixmap::fromImage(qm::toQImage(item->thumbnail()))));
            connect(action, &QAction::triggered, this, [this, weak = std::weak_ptr<QMLibraryItem>(item)] {
                if (const auto item = weak.lock())
                    didSelectLibraryItem(item);
            });
        }
    // The separator parts existing items from the entry for a new one, and is left out when
    // nothing stands above it.
    if (!menu->actions().isEmpty() && !menu->actions().back()->isSeparator())
        menu->addSeparator();
    QAction *addNew = menu->addAction(QStringLiteral("Add New %1...").arg(word));
    addNew->setObjectName(QStringLiteral("addNewLibraryItem"));
    connect(addNew, &QAction::triggered, this, [this, word] { didAddLibraryItem(word); });
    return menu;
}

void QMStylebookController::addItemOfKind(QMCatalogItem *addItem, QMCatalogView &)
{
    QMenu *menu = addMenuForItem(addItem);
    if (!menu || !addItem->view())
        return;
    // popup returns at once, so the menu cannot be deleted here and has to do it when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Centred on the add item.
    const QWidget *view = addItem->view();
    const QSize size = menu->sizeHint();
    // For a tile 100 wide and a menu 160 wide the left edge is 50 - 80 = -30, so the menu stands
    // out 30 on either side.
    menu->popup(view->mapToGlobal(QPoint(view->width() / 2 - size.width() / 2, view->height() / 2 - size.height() / 2)));
}

void QMStylebookController::selectObject(const void *object)
{
    // The reload comes first because an object just added gets its tile only when the list is
    // built. Without a tile the selection stays as it was.
    m_catalog->reloadData();
    if (const auto item = cachedCatalogItem(object))
        selectItem(item.get(), *m_catalog);
}

void QMStylebookController::didSelectLibraryItem(const std::shared_ptr<QMLibraryItem> &item)
{
    item->setUsage(kMember);
    selectObject(item.get());
}

void QMStylebookController::didSelectCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    // Any value but 0 would do, since canvasesForDrawings tests only for that.
    canvas->setUsage(1);
    selectObject(canvas.get());
}

// Creates an item with default values from the word kindWord gave, makes it a member, announces it
// for editing and selects its tile. Without a document it returns null.
std::shared_ptr<QMLibraryItem> QMStylebookController::didAddLibraryItem(const QString &word)
{
    if (!m_document)
        return nullptr;
    QMLibrary *library = m_document->library();
    QMLibraryItemPtr item;
    if (word == QLatin1String("Color"))
        item = library->addColorWithName(QStringLiteral("Color"), qm::Color::white(0));
    else if (word == QLatin1String("Gradient"))
        item = library->addGradientWithName(QStringLiteral("Gradient"), library->blackColor(), library->whiteColor());
    else if (word == QLatin1String("Shadow"))
        item = library->addShadowWithName(QStringLiteral("Shadow"), library->blackColor(), 3, -3, 5, 1);
    else if (word == QLatin1String("Image"))
        item = library->addImageWithName(QStringLiteral("Image"));
    // A word other than the four above leaves the item null and is stopped here, before the item
    // is used.
    QM_ASSERT_MESSAGE(item, "Library item must not be nil.");
    item->setUsage(kMember);
    // Posted after the usage is set, so an observer finds the item already a member.
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMEditLibraryItemNotification), m_document,
                                                 {{QStringLiteral("item"), qm::Value(item)}});
    selectObject(item.get());
    return item;
}

void QMStylebookController::documentDidChange(const QMDocumentChanges &changes)
{
    // These changes can add, remove or move tiles, so the list is built anew. The loops further
    // down update existing tiles in place, whether or not the grid is visible.
    if (!changes.libraryClassesWithChangedStructure.empty() || !changes.libraryItemsWithChangedUsage.empty() ||
        !changes.canvasesWithChangedStructure.empty() || !changes.desksWithChangedStructure.empty() ||
        changes.desksStructureDidChange || !changes.canvasesWithChangedName.empty() ||
        !changes.canvasesWithChangedUsage.empty()) {
        // Behind the canvas area the catalog waits until it shows: it holds a view for every
        // drawing, thousands after a long PDF, and each change of the desk would move them all.
        if (isVisible())
            m_catalog->reloadData();
        else
            m_reloadsWhenShown = true;
    }
    // A reload alone would not bring a new name, because cached tiles keep the title they were
    // created with. It is therefore set here on the tile itself.
    for (const auto *set : {&changes.libraryItemsWithChangedName, &changes.libraryItemsWithChangedValue})
        for (const auto &item : *set)
            if (const auto cached = cachedCatalogItem(item.get()); cached && isMember(*item))
                cached->setTitle(item->name());
    for (const auto *set : {&changes.canvasesWithChangedName, &changes.canvasesWithChangedContent})
        for (const auto &canvas : *set)
            if (const auto cached = cachedCatalogItem(canvas.get()))
                cached->setTitle(canvas->name());
    // A control draws from its desk's state canvases: an edit there shows at once.
    for (const auto &canvas : changes.canvasesWithChangedContent)
        if (const auto cached = cachedCatalogItem(canvas->desk()); cached && cached->view())
            cached->view()->update();
    // A desk's new name causes no reload. Only control desks have tiles, so for the others the
    // lookup gives null and nothing happens.
    for (const auto &desk : changes.desksWithChangedName)
        if (const auto cached = cachedCatalogItem(desk.get()))
            cached->setTitle(desk->name());
}

void QMStylebookController::showEvent(QShowEvent *event)
{
    // However many changes came while hidden, one reload makes up for them. The flag is cleared
    // first, so a change arriving during the reload can set it again.
    if (m_reloadsWhenShown) {
        m_reloadsWhenShown = false;
        m_catalog->reloadData();
    }
    QWidget::showEvent(event);
}
