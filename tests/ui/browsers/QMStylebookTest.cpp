// The Stylebook tab on the real widgets: the grid's rows, the items' sizes and pictures'
// places, membership through add menus, Delete and drags out, and drags of library items that
// show provisional members without touching the model until they are dropped.
#include <vector>

#include <gtest/gtest.h>

#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>

#include "canvas/render/QMRenderers.h"
#include "common/SvgRendering.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMSimulatedControl.h"
#include "document/QMUndoManager.h"
#include "import/QMImportProgressController.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/qt/QtImage.h"
#include "theme/QMStyle.h"
#include "ui/browsers/QMAddCatalogItem.h"
#include "ui/browsers/QMCanvasCatalogItem.h"
#include "ui/browsers/QMCatalogItemView.h"
#include "ui/browsers/QMCatalogView.h"
#include "ui/browsers/QMControlCatalogItem.h"
#include "ui/browsers/QMLibraryCatalogItem.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "ui/browsers/QMStylebookController.h"
#include "ui/browsers/QMTitleCatalogItem.h"
#include "ui/controls/QMControlDrawing.h"

namespace {

// Ends the undo group the event loop would end after this pass, if one is open.
void endUndoGroupIfOpen(QMDocument &document)
{
    // At level 0 there is no group to end, so the guard lets callers run this at any point, even
    // twice in a row. One call closes one level.
    if (document.undoManager()->groupingLevel() > 0)
        document.undoManager()->endUndoGrouping();
}

// A data source of fixed items that records removals.
struct FixedSource : QMCatalogViewDataSource {
    Items items;
    // Bare addresses, kept only to be compared. Once an item has left items it may be destroyed,
    // so these must not be dereferenced.
    std::vector<QMCatalogItem *> removed;
    // Hands out a copy, so the list a catalog holds does not change under it when removeItems
    // erases from items.
    Items itemsForCatalogView(QMCatalogView &) override { return items; }
    void removeItems(const Items &gone, QMCatalogView &catalog) override
    {
        // The address is recorded before the erase. Items are matched by identity, not by title or
        // size, so two equal tiles stay distinct. The reload at the end makes the catalog ask for
        // the shortened list.
        for (const auto &item : gone) {
            removed.push_back(item.get());
            items.erase(std::remove(items.begin(), items.end(), item), items.end());
        }
        catalog.reloadData();
    }
    // Selection is exclusive: choosing one item clears the others, and a null item matches none
    // and so clears them all.
    void selectItem(QMCatalogItem *item, QMCatalogView &) override
    {
        for (const auto &listed : items)
            listed->setIsSelected(listed.get() == item);
    }
    void focusOnItem(QMCatalogItem *, QMCatalogView &) override {}
    void addTemporaryItems(const QStringList &, QMCatalogView &) override {}
    void removeTemporaryItemsFromCatalogView(QMCatalogView &) override {}
    void commitTemporaryItemsFromCatalogView(QMCatalogView &) override {}
    void addItemOfKind(QMCatalogItem *, QMCatalogView &) override {}
    bool canAddSomeOfItems(const QStringList &, QMCatalogView &) override { return true; }
    QStringList pasteboardTypesForCatalogView(QMCatalogView &) override { return {}; }
};

// The object is left empty because these tests look only at geometry, selection and removal. The
// size given is that of the content; the tile adds room for its title, so 100 by 100 content gives
// a tile 100 by 140.
std::shared_ptr<QMCatalogItem> tile(double w, double h)
{
    return std::make_shared<QMLibraryCatalogItem>(QMCatalogItem::Object{}, QStringLiteral("Tile"), qm::Size(w, h));
}

// The frame is in the coordinates of the view's parent widget, so it can be compared directly with
// the row positions expected of the grid.
QRect frameOf(const QMCatalogItem &item)
{
    return item.view()->geometry();
}

// A document's Stylebook tab shown in a window of its own.
struct Stylebook {
    Stylebook()
    {
        // Archive classes and renderers are set up before the document and the controller exist,
        // so both start with them in place.
        QMDocument::registerArchiveClasses();
        QMRenderers::install();
        document = QMDocument::makeDocument();
        library = document->library();
        controller = std::make_unique<QMStylebookController>(document.get());
        controller->resize(800, 600);
        controller->show();
        // Closes any undo group that building the document and the tab opened, so that a test's
        // own changes do not join it.
        settle();
    }
    // Stands in for the end of an event loop pass. Tests call it where one user action is over and
    // its undo group has to be closed.
    void settle() { endUndoGroupIfOpen(*document); }
    // Titles in grid order, with section titles and add items among them, so one comparison checks
    // content, order and grouping together.
    QStringList titles() const
    {
        QStringList texts;
        for (const auto &item : controller->colorCatalog()->items())
            texts << item->title();
        return texts;
    }
    // Gives null when the grid has no item for the object, which tests use to check that something
    // is not shown. The key is the object's address, so the object must still be alive for the
    // answer to mean anything.
    std::shared_ptr<QMCatalogItem> itemOf(const void *object) const { return controller->cachedCatalogItem(object); }
    // Builds the menu without showing it and returns its entries, with "-" for a separator. An
    // empty list means that no item has that title.
    QStringList menuTitles(const char *addTitle) const
    {
        for (const auto &item : controller->colorCatalog()->items())
            if (item->title() == QLatin1String(addTitle)) {
                std::unique_ptr<QMenu> menu(controller->addMenuForItem(item.get()));
                QStringList texts;
                for (QAction *action : menu->actions())
                    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                return texts;
            }
        return {};
    }
    void trigger(const char *addTitle, const QString &entry) const
    {
        // Choosing reloads the grid: walk a copy of its items.
        const auto items = controller->colorCatalog()->items();
        for (const auto &item : items)
            if (item->title() == QLatin1String(addTitle)) {
                // The menu is owned here, so it outlives the action triggered from it even though
                // the choice rebuilds the grid.
                std::unique_ptr<QMenu> menu(controller->addMenuForItem(item.get()));
                // A title or entry that matches nothing is passed over silently, so callers have
                // to check the effect of the choice.
                for (QAction *action : menu->actions())
                    if (action->text() == entry)
                        action->trigger();
            }
    }
    // Packs one identifier the way the catalog's own drags do, under the format belonging to the
    // given drag type. Only the identifier travels, so the receiver has to find the item by it.
    std::unique_ptr<QMimeData> libraryDrag(const QMLibraryItemPtr &item, const char *type) const
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(qm::MimeDataPasteboard::formatForType(QString::fromLatin1(type)),
                      QMCatalogView::dragDataWithIdentifiers({item->identifier()}));
        return data;
    }

    std::shared_ptr<QMDocument> document;
    // Borrowed from the document and usable only while that lives.
    QMLibrary *library = nullptr;
    // Declared last so that it is destroyed first: it was given a plain pointer to the document,
    // which must still exist while the controller goes away.
    std::unique_ptr<QMStylebookController> controller;
};

// A button's desk as a tile: as big as the button and its title, selected by a press that also
// presses the button (its highlighted state shows) until the mouse leaves it or comes up. A desk
// without an imitation is an empty tile.
TEST(QMControlCatalogItem, AButtonDeskIsALiveTileAndAPlainDeskAnEmptyOne)
{
    QMDocument::registerArchiveClasses();
    QMStandardLibraryItemMaker::install();
    const auto document = QMDocument::makeDocument();
    // Each state canvas renders as one colour: red while highlighted, blue otherwise.
    QMSimulatedControl::setCanvasImageRenderer([](QMCanvas &canvas, const qm::Rect &rect, double, int) {
        // The picture fills the whole rectangle asked for, so any point on the button shows the
        // state colour.
        QImage image(int(rect.size.width), int(rect.size.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(canvas.name().endsWith(QLatin1String("Highlighted")) ? Qt::red : Qt::blue);
        return qm::imageFromQImage(image);
    });
    // The renderer is set for the whole class, not for this document. The guard resets it even
    // when an ASSERT returns early, so later tests do not inherit it.
    const auto noRenderer = qScopeGuard([] { QMSimulatedControl::setCanvasImageRenderer(nullptr); });

    // Declared before the catalog, which keeps a pointer to it, so the source is destroyed after
    // the catalog.
    FixedSource source;
    const auto button = std::make_shared<QMControlCatalogItem>(document->addNewDeskForControl(1), QStringLiteral("Button"),
                                                               qm::Size(100, 100));
    const auto plain = std::make_shared<QMControlCatalogItem>(document->desks().front(), QStringLiteral("Plain"),
                                                              qm::Size(100, 100));
    source.items = {plain, button};
    QMCatalogView catalog;
    catalog.resize(600, 300);
    catalog.setDataSource(&source);
    catalog.reloadData();
    catalog.show();
    // Mouse events and snapshots below need a window that is really on screen, so the test stops
    // here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&catalog));
    EXPECT_EQ(plain->simulatedControl(), nullptr);
    EXPECT_EQ(plain->size(), qm::Size(0, 20));
    EXPECT_EQ(button->size(), qm::Size(106, 50));
    EXPECT_EQ(button->view()->size(), QSize(106, 50));
    EXPECT_TRUE(button->isSelectable());
    EXPECT_FALSE(button->isDraggable());

    QMCatalogItemView *view = button->view();
    // The point is in view coordinates while the snapshot is in device pixels, hence the scaling:
    // at ratio 2, (53, 15) reads pixel (106, 30). The mask drops alpha, leaving plain RGB to
    // compare.
    const auto colourAt = [view](QPoint point) {
        const QImage shot = view->makeImageSnapshot();
        return shot.pixel(point * shot.devicePixelRatio()) & 0xffffffu;
    };
    // x 53 is the middle of the 106 wide tile, and y 15 lies on the button above its title.
    EXPECT_EQ(colourAt({53, 15}), 0x0000ffu);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(colourAt({53, 15}), 0xff0000u);
    QTest::mouseMove(view, QPoint(50, 40)); // below the button, on its title
    EXPECT_EQ(colourAt({53, 15}), 0x0000ffu);
    // The mouse button is still down, so coming back onto the button highlights it again, as a
    // real push button does.
    QTest::mouseMove(view, QPoint(60, 20));
    EXPECT_EQ(colourAt({53, 15}), 0xff0000u);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(colourAt({53, 15}), 0x0000ffu);
    // Releasing ends only the highlight; the selection made by the press stays.
    EXPECT_TRUE(button->isSelected());
}

} // namespace

TEST(QMCatalogView, LaysItemsOutInRows)
{
    // The catalog is given the width and a height of 100; the height here is the one it must have
    // set for itself after the reload.
    struct Case {
        int width;
        std::vector<qm::Size> contents;
        std::vector<QRect> frames;
        int height;
    };
    // Rows start 30 from the left and top with gaps of 10. Three tiles of 100 end at 30 + 3 * 100
    // + 2 * 10 = 350; they share a row at width 391, but at 390 the third wraps. The second row
    // starts at 30 + 140 + 10 = 180, and the grid ends 10 below its last row: 180 + 140 + 10 =
    // 330.
    const Case cases[] = {
        {391, {{100, 100}, {100, 100}, {100, 100}}, {{30, 30, 100, 140}, {140, 30, 100, 140}, {250, 30, 100, 140}}, 180},
        {390, {{100, 100}, {100, 100}, {100, 100}}, {{30, 30, 100, 140}, {140, 30, 100, 140}, {30, 180, 100, 140}}, 330},
        // Heights 140 and 100 share a row: the smaller one sits 20 lower.
        {800, {{100, 100}, {100, 60}}, {{30, 30, 100, 140}, {140, 50, 100, 100}}, 180},
        // Wider than the room still gets a row of its own.
        {200, {{100, 100}, {190, 100}}, {{30, 30, 100, 140}, {30, 180, 190, 140}}, 330},
        {300, {}, {}, 100},
    };
    for (const Case &c : cases) {
        FixedSource source;
        for (const qm::Size &size : c.contents)
            source.items.push_back(tile(size.width, size.height));
        QMCatalogView catalog;
        catalog.resize(c.width, 100);
        catalog.setDataSource(&source);
        catalog.reloadData();
        // Frames are paired with items by index, so a case needs at least as many contents as
        // frames.
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(frameOf(*source.items[i]), c.frames[i]) << c.width << " item " << i;
        EXPECT_EQ(catalog.height(), c.height) << c.width;
    }
}

TEST(QMCatalogView, DeleteAndDragsOutRemoveTheSelectedItem)
{
    // Both keys must do the same, and each round starts from a fresh source and catalog so that no
    // selection carries over.
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        FixedSource source;
        source.items = {tile(100, 100), tile(100, 100)};
        QMCatalogView catalog;
        catalog.resize(400, 100);
        catalog.setDataSource(&source);
        catalog.reloadData();
        catalog.show();
        QMCatalogItem *second = source.items[1].get();
        // The second tile is clicked rather than the first, so a removal that just took the front
        // item would be caught.
        QTest::mousePress(second->view(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(second->view(), Qt::LeftButton, {}, QPoint(50, 50));
        EXPECT_TRUE(second->isSelected());
        // The key goes to the catalog, not to the tile's view: the catalog has to find the
        // selected item itself.
        QTest::keyClick(&catalog, key);
        ASSERT_EQ(source.removed.size(), 1u);
        EXPECT_EQ(source.removed.front(), second);
        // Nothing selected: nothing goes.
        QTest::keyClick(&catalog, key);
        EXPECT_EQ(source.removed.size(), 1u);
    }
    FixedSource source;
    source.items = {tile(100, 100)};
    QMCatalogView catalog;
    catalog.resize(400, 300);
    catalog.setDataSource(&source);
    catalog.reloadData();
    catalog.show();
    QMCatalogItem *item = source.items[0].get();
    // The end of a drag is given in screen coordinates. (200, 50) is still inside the catalog, so
    // the item stays.
    item->view()->dragEndedAt(catalog.mapToGlobal(QPoint(200, 50)));
    EXPECT_TRUE(source.removed.empty());
    // x 500 lies beyond the 400 wide catalog, so this point is outside whatever height the reload
    // has set.
    item->view()->dragEndedAt(catalog.mapToGlobal(QPoint(500, 250)));
    ASSERT_EQ(source.removed.size(), 1u);
    // Provisional items at half opacity.
    FixedSource temporary;
    temporary.items = {tile(100, 100)};
    // Set before the reload that makes the view, so the view has to take the opacity from the
    // item's state.
    temporary.items[0]->setIsTemporary(true);
    QMCatalogView other;
    other.setDataSource(&temporary);
    other.reloadData();
    EXPECT_EQ(temporary.items[0]->view()->alpha(), 0.5);
}

TEST(QMCatalogView, TakesOnlyBoundedIdentifierListsFromThisProcess)
{
    // A round trip first, so the refusals below cannot come from a reader that rejects everything.
    const QByteArray good = QMCatalogView::dragDataWithIdentifiers({"a", "bc"});
    EXPECT_EQ(QMCatalogView::identifiersFromDragData(good), (QStringList{"a", "bc"}));
    QByteArray huge;
    {
        QDataStream stream(&huge, QIODevice::WriteOnly);
        // Claims one string of nearly 2 GiB with no bytes behind it. The reader has to refuse the
        // length instead of reserving memory for it.
        stream << qint32(1) << quint32(0x7ffffffe);
    }
    QByteArray tooMany;
    {
        QDataStream stream(&tooMany, QIODevice::WriteOnly);
        // One more than the limit and no strings after it, so the count alone is enough reason to
        // refuse.
        stream << qint32(QMCatalogView::kMaximumDraggedIdentifiers + 1);
    }
    // Besides the two false headers: a good list one byte short, a good list with a byte left
    // over, and a single byte, too short even for the count. A list is accepted only if it is used
    // up exactly.
    for (const QByteArray &bad : {huge, tooMany, good.left(good.size() - 1), good + QByteArray("x"), QByteArray("\xff")})
        EXPECT_FALSE(QMCatalogView::identifiersFromDragData(bad)) << bad.toHex().toStdString();
    // A drag from another program is answered with no operation before anything is read.
    Stylebook f;
    const auto color = f.library->addColorWithName(QStringLiteral("Sea"), qm::Color::rgb(0, 0.5, 1));
    const auto drag = f.libraryDrag(color, QMStylebookController::kColorsDragType);
    EXPECT_EQ(f.controller->colorCatalog()->draggingEntered(drag.get(), false), Qt::IgnoreAction);
    // The same data is accepted once the flag says the drag began here, which shows that the
    // refusal above came from the flag and not from the content.
    EXPECT_EQ(f.controller->colorCatalog()->draggingEntered(drag.get(), true), Qt::CopyAction);
}

TEST(QMCatalogItem, SizesAndPicturePlaces)
{
    struct SizeCase {
        qm::Size content, size;
    };
    // The title adds 40 to the height: 100 becomes 140. Content only 10 wide still gets a tile 30
    // wide, and 300 by 300 is held to 200 by 200.
    for (const SizeCase &c : {SizeCase{{100, 100}, {100, 140}}, SizeCase{{10, 0}, {30, 40}}, SizeCase{{300, 300}, {200, 200}}})
        EXPECT_EQ(tile(c.content.width, c.content.height)->size(), c.size) << c.content.width;
    QMCatalogView catalog;
    catalog.resize(800, 100);
    QMTitleCatalogItem title(QStringLiteral("Stylebook Colors"));
    // The title takes its width from the catalog, so this must come before size(): 800 less 30 on
    // each side gives 740.
    title.setCatalog(&catalog);
    EXPECT_EQ(title.size(), qm::Size(740, 50));
    // The picture is centred in a square of 100. 164 by 41 is halved to 82 by 20.5, which leaves 9
    // at each side; the top, (100 - 20.5) / 2 = 39.75, becomes 40. The 50 by 30 picture below fits
    // already and keeps its size.
    EXPECT_EQ(QMLibraryCatalogItem::imageRectForSize({164, 41}), qm::Rect(9, 40, 82, 20.5));
    EXPECT_EQ(QMLibraryCatalogItem::imageRectForSize({50, 30}), qm::Rect(25, 35, 50, 30));
    struct CanvasCase {
        qm::Size canvas, size;
        qm::Rect picture;
        double scale;
    };
    QMDocument::registerArchiveClasses();
    const auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    // A 100 by 100 canvas keeps its scale and is centred across the 200 wide tile, so x is 50. At
    // 400 by 300 the scale is 200 / 400 = 0.5, giving 200 by 150; a top of 15 centres that in the
    // 180 left above a 20 high title.
    for (const CanvasCase &c : {CanvasCase{{100, 100}, {200, 120}, {50, 0, 100, 100}, 1},
                                CanvasCase{{400, 300}, {200, 200}, {0, 15, 200, 150}, 0.5}}) {
        canvas->setSize(c.canvas);
        QMCanvasCatalogItem item(QMCatalogItem::Object{nullptr, canvas, {}, nullptr}, canvas->name(), c.canvas);
        // Starts at 0, which no case expects, so a pictureRect that failed to write the scale
        // would be noticed.
        double scale = 0;
        EXPECT_EQ(item.size(), c.size);
        EXPECT_EQ(item.pictureRect(&scale), c.picture);
        EXPECT_EQ(scale, c.scale);
    }
}

TEST(QMCatalogItem, SwatchAndButtonOutlinesMatchAnSvgRenderer)
{
    QMDocument::registerArchiveClasses();
    const auto document = QMDocument::makeDocument();
    const auto colour = document->library()->addColorWithName(QStringLiteral("Ink"), qm::Color::rgb(0.2, 0.3, 0.9));
    struct Case {
        std::shared_ptr<QMCatalogItem> item;
        const char *svg;
    };
    // The SVG shapes are filled black while the tiles have colours of their own, so what is
    // compared is where the ink lies, not its colour. The swatch's ring of width 3 around radius
    // 39.5 reaches from 38 to 41.
    const Case cases[] = {
        {std::make_shared<QMLibraryCatalogItem>(QMCatalogItem::Object{colour, nullptr, {}, nullptr}, QString(), qm::Size(100, 100)),
         "<circle cx='50' cy='50' r='40.5'/><circle cx='50' cy='50' r='39.5' fill='none' stroke='black' stroke-width='3'/>"},
        {std::make_shared<QMAddCatalogItem>(QStringLiteral("QMColor"), QString(), qm::Size(100, 100), true),
         "<circle cx='50' cy='50' r='38' stroke='black' stroke-width='1'/>"},
        {std::make_shared<QMAddCatalogItem>(QStringLiteral("QMImage"), QString(), qm::Size(100, 100), false),
         "<rect x='12' y='12' width='76' height='76' rx='11' stroke='black' stroke-width='1'/>"},
    };
    for (const Case &c : cases) {
        // The swatch part only: the title lies below it.
        const QImage ours = QMControlDrawing::render(qm::Size(100, 96), 1, true, [&](qm::DrawingContext &context, const qm::Rect &) {
            c.item->draw(context);
        });
        const QImage oracle = qmtest::renderSvg(QString::fromLatin1(c.svg), 100, 96);
        // A null image means the outside SVG renderer gave no picture; the message names the tool
        // to look for.
        ASSERT_FALSE(oracle.isNull()) << "rsvg-convert";
        EXPECT_LE(qmtest::inkDistance(ours, oracle, 4), 1) << c.svg;
    }
    // The plus: its two strokes inside the button, in the symbol colour.
    const QImage plus = QMControlDrawing::render(qm::Size(100, 96), 1, true, [&](qm::DrawingContext &context, const qm::Rect &) {
        cases[1].item->draw(context);
    });
    // The disc and the strokes serve as masks: only pixels that both cover completely are
    // compared, which keeps antialiased edges out of the colour check.
    const QImage button = qmtest::renderSvg(QStringLiteral("<circle cx='50' cy='50' r='38'/>"), 100, 96);
    const QImage lines = qmtest::renderSvg(
        QStringLiteral("<path d='M58 50.5H43M50.5 58V43' stroke='black' stroke-width='3'/>"), 100, 96);
    ASSERT_FALSE(lines.isNull());
    int differing = 0, compared = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 100; ++x)
            if (qAlpha(lines.pixel(x, y)) == 255 && qAlpha(button.pixel(x, y)) == 255) {
                ++compared;
                const QColor p = plus.pixelColor(x, y);
                const QColor base = QMControlDrawing::qColor(QMStyle::dropBaseColor());
                differing += std::abs(p.red() - base.red()) > 12 || std::abs(p.green() - base.green()) > 12;
            }
    // Two strokes of 15 by 3 crossing in a 3 by 3 square cover 2 * 45 - 9 = 81 pixels. Without
    // this lower bound an empty mask would pass the next check with 0 differing out of 0.
    EXPECT_GT(compared, 60);
    // Up to a tenth may differ, 8 of 81, each by more than 12 in red or green.
    EXPECT_LE(differing, compared / 10);
}

TEST(QMStylebookController, ListsSectionsAndAddsThroughMenus)
{
    Stylebook f;
    // A new document: five titles, four library add items, its canvas a drawing method.
    const auto first = f.document->desks().front()->canvases().front();
    // The list holds no "Add Drawing", as the only canvas is a member already and none is left to
    // add.
    EXPECT_EQ(f.titles(), (QStringList{"Stylebook Colors", "Add Color", "Stylebook Gradients", "Add Gradient",
                                       "Stylebook Shadows", "Add Shadow", "Stylebook Images", "Add Image",
                                       "Stylebook Drawing Methods", first->name()}));
    // Every colour a member: only the new-item entry; two others: their names and a separator.
    for (const auto &color : f.library->colors())
        color->setUsage(4);
    EXPECT_EQ(f.menuTitles("Add Color"), QStringList{"Add New Color..."});
    // Newly added colours are not members yet, so they turn up as choices in the menu.
    f.library->addColorWithName(QStringLiteral("Moss"), qm::Color::rgb(0.3, 0.5, 0.2));
    f.library->addColorWithName(QStringLiteral("Rust"), qm::Color::rgb(0.7, 0.3, 0.1));
    EXPECT_EQ(f.menuTitles("Add Color"), (QStringList{"Moss", "Rust", "-", "Add New Color..."}));

    // "Add New Shadow...": the defaults, a member, selected, its editor asked for.
    QMLibraryItemPtr edited;
    // In place before the menu entry is chosen, because the request for the editor is posted while
    // the choice is handled. It listens to this document only.
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMEditLibraryItemNotification), f.document.get(),
        [&](const qm::Notification &n) { edited = n.userInfo.at(QStringLiteral("item")).toObject<QMLibraryItem>(); });
    f.trigger("Add Shadow", QStringLiteral("Add New Shadow..."));
    ASSERT_FALSE(f.library->shadows().empty());
    const auto shadow = std::static_pointer_cast<QMShadow>(f.library->shadows().back());
    EXPECT_EQ(shadow->usage(), 4);
    EXPECT_EQ(shadow->xOffset(), 3);
    EXPECT_EQ(shadow->yOffset(), -3);
    EXPECT_EQ(shadow->blurRadius(), 5);
    EXPECT_EQ(shadow->opacity(), 1);
    // Compares pointers: the shadow must use the library's own black, not another colour that
    // looks the same.
    EXPECT_EQ(shadow->color(), f.library->blackColor());
    EXPECT_EQ(edited, shadow);
    ASSERT_TRUE(f.itemOf(shadow.get()));
    EXPECT_TRUE(f.itemOf(shadow.get())->isSelected());

    // A canvas: usage 1 from the menu, 0 again by Delete; "Add Drawing" shows while one is left.
    const auto canvas = QMCanvas::canvasWithDesk(f.document->desks().front().get());
    f.document->desks().front()->addCanvas(canvas);
    canvas->setName(QStringLiteral("Badge"));
    // Takes the canvas out of the drawing methods, which makes it the one candidate the add menu
    // can offer.
    canvas->setUsage(0);
    // Nothing is changed between the two calls; the grid is expected to have caught up with the
    // new usage when the pair ends.
    f.document->beginChanges();
    f.document->endChanges();
    EXPECT_TRUE(f.titles().contains(QStringLiteral("Add Drawing")));
    EXPECT_EQ(f.menuTitles("Add Drawing"), QStringList{"Badge"});
    f.trigger("Add Drawing", canvas->name());
    EXPECT_EQ(canvas->usage(), 1);
    EXPECT_FALSE(f.titles().contains(QStringLiteral("Add Drawing")));
    ASSERT_TRUE(f.itemOf(canvas.get()));
    EXPECT_TRUE(f.itemOf(canvas.get())->isSelected());
    // Delete needs no click first, as adding the canvas left it selected. It clears the
    // membership, while the canvas itself stays in the document and can be added again.
    QTest::keyClick(f.controller->colorCatalog(), Qt::Key_Delete);
    EXPECT_EQ(canvas->usage(), 0);
    EXPECT_TRUE(f.titles().contains(QStringLiteral("Add Drawing")));
}

// Hidden behind the canvas area, the catalog makes no views for new drawings; shown again, it
// lists what the document holds then.
TEST(QMStylebookController, CatalogCatchesUpWhenShown)
{
    Stylebook f;
    const auto desk = f.document->desks().front();
    const auto first = desk->canvases().front();
    // Hidden before any change is made, so the additions, the deletion and the rename all reach a
    // catalog that is not visible.
    f.controller->hide();
    std::vector<std::shared_ptr<QMCanvas>> pages;
    for (const char *name : {"Page 1", "Page 2", "Page 3"}) {
        auto canvas = QMCanvas::canvasWithDesk(desk.get());
        canvas->setName(QString::fromLatin1(name));
        desk->addCanvas(canvas);
        pages.push_back(canvas);
    }
    desk->deleteCanvas(first);
    // Renamed after it was added, so the list made on showing must use the name of that moment and
    // not an earlier one.
    pages[1]->setName(QStringLiteral("Cover"));
    f.settle();
    EXPECT_FALSE(f.itemOf(pages[0].get())) << "a view made while hidden";
    f.controller->show();
    const QStringList titles = f.titles();
    // If the section title were missing, indexOf would give -1 and mid would start at 0, so the
    // whole list would be compared and the check would fail.
    const QStringList drawings = titles.mid(titles.indexOf(QStringLiteral("Stylebook Drawing Methods")) + 1);
    EXPECT_EQ(drawings, (QStringList{"Page 1", "Cover", "Page 3"}));
    ASSERT_TRUE(f.itemOf(pages[1].get()));
    EXPECT_TRUE(f.itemOf(pages[1].get())->view()->isVisible());
    // The test still holds the deleted canvas, so its address cannot have been reused by another
    // object and the lookup is meaningful.
    EXPECT_FALSE(f.itemOf(first.get()));
}

TEST(QMStylebookController, GradientsBringTheirColoursAndLeaveWithThem)
{
    Stylebook f;
    const auto red = f.library->addColorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    const auto blue = f.library->addColorWithName(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1));
    const auto gradient = f.library->addGradientWithName(QStringLiteral("Dusk"), red, blue);
    f.settle();
    // Empties the undo history after the setup group is closed, so canUndo below tells only of
    // what the drags did.
    f.document->undoManager()->removeAllActions();
    // Hovering: shown at half opacity, nothing in the model, no undo step.
    const auto drag = f.libraryDrag(gradient, QMStylebookController::kGradientsDragType);
    QMCatalogView &catalog = *f.controller->colorCatalog();
    ASSERT_EQ(catalog.draggingEntered(drag.get(), true), Qt::CopyAction);
    EXPECT_TRUE(f.titles().contains(QStringLiteral("Dusk")));
    EXPECT_TRUE(f.titles().contains(QStringLiteral("Red")));
    EXPECT_EQ(f.itemOf(gradient.get())->view()->alpha(), 0.5);
    EXPECT_EQ(gradient->usage(), 0);
    EXPECT_EQ(red->usage(), 0);
    catalog.draggingExited();
    EXPECT_FALSE(f.titles().contains(QStringLiteral("Dusk")));
    // Closes any group first, so that an undo step registered while hovering could not stay hidden
    // in an open one.
    f.settle();
    EXPECT_FALSE(f.document->undoManager()->canUndo());
    // Dropped: members at full opacity, one undo step takes them all back.
    ASSERT_EQ(catalog.draggingEntered(drag.get(), true), Qt::CopyAction);
    EXPECT_TRUE(catalog.performDragOperation(drag.get()));
    EXPECT_EQ(gradient->usage(), 4);
    EXPECT_EQ(red->usage(), 4);
    EXPECT_EQ(blue->usage(), 4);
    EXPECT_EQ(f.itemOf(gradient.get())->view()->alpha(), 1.0);
    // The drop's group must be closed before undo, so that the gradient and both colours go back
    // together.
    f.settle();
    f.document->undoManager()->undo();
    EXPECT_EQ(gradient->usage(), 0);
    EXPECT_EQ(red->usage(), 0);
    EXPECT_FALSE(f.titles().contains(QStringLiteral("Dusk")));
    // Nothing is left to undo after one step, which shows that the drop did not split into
    // several.
    EXPECT_FALSE(f.document->undoManager()->canUndo());
    // Members already: nothing to add, no operation.
    f.document->undoManager()->redo();
    EXPECT_EQ(catalog.draggingEntered(drag.get(), true), Qt::IgnoreAction);
    // A colour leaving takes the gradient made from it.
    f.itemOf(red.get())->remove();
    EXPECT_EQ(gradient->usage(), 0);
    EXPECT_FALSE(f.titles().contains(QStringLiteral("Dusk")));
}

TEST(QMStylebookController, RenamesRetitleOrReload)
{
    Stylebook f;
    const auto color = f.library->addColorWithName(QStringLiteral("Sand"), qm::Color::rgb(1, 0.9, 0.6));
    color->setUsage(4);
    const auto canvas = f.document->desks().front()->canvases().front();
    canvas->setUsage(1);
    f.document->beginChanges();
    f.document->endChanges();
    // Held across the rename, so the checks below can tell a retitled tile from a replaced one.
    const auto item = f.itemOf(color.get());
    ASSERT_TRUE(item);
    color->setName(QStringLiteral("Dune"));
    f.document->beginChanges();
    f.document->endChanges();
    EXPECT_EQ(item->title(), QStringLiteral("Dune"));
    // The same item as before: renaming a colour changes the title in place and does not rebuild
    // its tile.
    EXPECT_EQ(f.itemOf(color.get()), item);
    // No change pair follows here, so the new name has to be listed as soon as setName returns.
    canvas->setName(QStringLiteral("Badge"));
    EXPECT_TRUE(f.titles().contains(QStringLiteral("Badge")));
}

// The desks that imitate a control the grid can show come last, under their own title, as live
// controls the user can press; a plain desk and a kind without an imitation stay out.
TEST(QMStylebookController, ControlDesksShowAsLiveControlsUnderTheirTitle)
{
    Stylebook f;
    QMSimulatedControl::setCanvasImageRenderer([](QMCanvas &canvas, const qm::Rect &rect, double, int) {
        QImage image(int(rect.size.width), int(rect.size.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(canvas.name().endsWith(QLatin1String("Highlighted")) ? Qt::red : Qt::blue);
        return qm::imageFromQImage(image);
    });
    // Declared after the tab, so the renderer is reset before the tab is torn down.
    const auto noRenderer = qScopeGuard([] { QMSimulatedControl::setCanvasImageRenderer(nullptr); });
    EXPECT_FALSE(f.titles().contains(QStringLiteral("Stylebook iOS Controls"))) << "no control desk yet";
    // The kind without an imitation is added first, so if it were listed, the button's place at
    // the end would not hide it; its name is looked for in the whole list below.
    const auto toggle = f.document->addNewDeskForControl(4);
    const auto button = f.document->addNewDeskForControl(1);
    f.settle();
    const QStringList titles = f.titles();
    // The last two entries must be the section title and the button, which proves both the
    // section's place at the end and that it holds a single tile.
    ASSERT_EQ(titles.mid(titles.size() - 2), (QStringList{"Stylebook iOS Controls", button->name()}));
    EXPECT_FALSE(titles.contains(toggle->name()));
    const auto item = std::dynamic_pointer_cast<QMControlCatalogItem>(f.itemOf(button.get()));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->simulatedControl());
    QMCatalogItemView *view = item->view();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_EQ(view->size(), QSize(106, 50));
    const auto colourAt = [view](QPoint point) {
        const QImage shot = view->makeImageSnapshot();
        return shot.pixel(point * shot.devicePixelRatio()) & 0xffffffu;
    };
    EXPECT_EQ(colourAt({53, 15}), 0x0000ffu);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(colourAt({53, 15}), 0xff0000u) << "the pressed button shows its highlighted state";
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(colourAt({53, 15}), 0x0000ffu);
    // Renamed, the tile follows.
    button->setName(QStringLiteral("Go"));
    f.document->beginChanges();
    f.document->endChanges();
    // Read from the item fetched before the rename, so that tile must have been retitled and not
    // merely replaced by a new one.
    EXPECT_EQ(item->title(), QStringLiteral("Go"));
}
