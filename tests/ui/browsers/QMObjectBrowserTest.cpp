// The object browser on the real widgets: the tree's rows and titles, the selection both ways,
// double clicks, Delete, expansion, and drags of rows (reorders that keep every graphic in
// place, the pasteboard they write, drops from elsewhere).
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "canvas/view/QMCanvasView.h"
#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "ui/browsers/QMGroupsController.h"
#include "ui/browsers/QMGroupsOutlineView.h"
#include "ui/browsers/QMObjectBrowserViewController.h"
#include "ui/controls/QMDarkPopUpButton.h"

namespace {

// Ends the undo group the event loop would end after this pass, if one is open.
void closeUndoGroup(QMDocument &document)
{
    if (document.undoManager()->groupingLevel() > 0)
        document.undoManager()->endUndoGrouping();
}

using Set = QMCanvas::GraphicSet;

// A canvas of groups under different transforms, a frame, an empty group and a path:
// root (back to front) Back, G1 {A}, G2 {B}, G3 {C}, E (empty), Path; frames F.
struct Browser {
    Browser()
    {
        QMDocument::registerArchiveClasses();
        QMCodeDocumentGenerator::install();
        QMCodeIOSObjectiveC::install();
        QMRenderers::install();
        QMCanvasView::install();
        document = QMDocument::makeDocument();
        desk = document->desks().front();
        canvas = desk->canvases().front();
        canvas->setName(QStringLiteral("Main"));
        const auto red = document->library()->addColorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
        const auto blue = document->library()->addColorWithName(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1));
        QMGroup *root = canvas->rootGroup();
        back = shape(QMRectangle::rectangleWithCanvas(canvas.get()), "Back", {10, 10, 30, 30}, red, root);
        g1 = group("G1", root);
        a = shape(QMRectangle::rectangleWithCanvas(canvas.get()), "A", {50, 10, 20, 40}, blue, g1.get());
        g2 = group("G2", root);
        b = shape(QMOval::ovalWithCanvas(canvas.get()), "B", {80, 60, 30, 20}, red, g2.get());
        g3 = group("G3", root);
        c = shape(QMRectangle::rectangleWithCanvas(canvas.get()), "C", {20, 80, 40, 10}, blue, g3.get());
        // Different transforms: a move must re-express each graphic in its new group.
        g1->setRotation(30);
        g2->setScaleX(1.5);
        g3->setRotation(-20);
        empty = group("E", root);
        path = shape(QMBezier::bezierWithCanvas(canvas.get()), "Path", {5, 100, 20, 20}, red, root);
        frame = QMFrame::frameWithCanvas(canvas.get());
        frame->setName(QStringLiteral("F"));
        frame->setFrame({0, 0, 60, 60});
        root->addGraphic(frame);
        commit();
        canvasView.setDocument(document.get());
        canvasView.setDesk(desk);
        canvasView.setDeleteCanvasesConfirmation([](const QString &, const QString &, const auto &done) { done(1000); });
        browser = std::make_unique<QMObjectBrowserViewController>(document.get(), &canvasView);
        browser->setDesk(desk);
        browser->updateCanvasMenu();
        browser->resize(260, 500);
        browser->show();
        closeUndoGroup(*document);
        document->undoManager()->removeAllActions();
    }
    template <class T>
    std::shared_ptr<T> shape(std::shared_ptr<T> graphic, const char *name, const qm::Rect &rect,
                             const QMLibraryItemPtr &fill, QMGroup *into)
    {
        graphic->setName(QString::fromLatin1(name));
        graphic->setFrame(rect);
        graphic->setFill(fill);
        into->addGraphic(graphic);
        return graphic;
    }
    QMGroup::Ptr group(const char *name, QMGroup *into)
    {
        auto g = QMGroup::groupWithCanvas(canvas.get());
        g->setName(QString::fromLatin1(name));
        into->addGraphic(g);
        return g;
    }
    void commit()
    {
        document->beginChanges();
        document->endChanges();
    }
    QMGroupsController &controller() const { return *browser->groupsController(); }
    QMGroupsOutlineView &tree() const { return *browser->groupsOutlineView(); }
    QModelIndex row(const QMGraphic *item) const { return controller().indexForItem(item); }
    QPoint centre(const QMGraphic *item) const { return tree().visualRect(row(item)).center(); }
    void click(const QMGraphic *item, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, modifiers, centre(item));
    }
    // The names of the rows under a group, top to bottom.
    QStringList rowsOf(const QMGraphic *item) const
    {
        QStringList names;
        const QModelIndex parent = row(item);
        for (int i = 0; i < controller().rowCount(parent); ++i)
            names << controller().index(i, 0, parent).data().toString();
        return names;
    }
    std::vector<const QMGraphic *> selectedRows() const
    {
        std::vector<const QMGraphic *> items;
        for (const QModelIndex &index : tree().selectionModel()->selectedRows())
            items.push_back(controller().itemForIndex(index));
        std::sort(items.begin(), items.end());
        return items;
    }
    QImage picture() const
    {
        const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas->renderer());
        const auto bitmap = renderer->bitmapForRect(qm::Rect(qm::Point(), canvas->size()), 2, 3);
        return qm::toQImage(bitmap->makeImage());
    }
    Qt::DropAction validate(const std::vector<QMGraphic *> &items, QMGraphic *target, int childIndex)
    {
        mime.reset(controller().writeItems(items));
        controller().draggingSessionWillBegin();
        return controller().validateDrop(mime.get(), true, target, childIndex);
    }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> canvas;
    std::shared_ptr<QMRectangle> back, a, c;
    std::shared_ptr<QMOval> b;
    std::shared_ptr<QMBezier> path;
    std::shared_ptr<QMFrame> frame;
    QMGroup::Ptr g1, g2, g3, empty;
    QMCanvasView canvasView;
    std::unique_ptr<QMObjectBrowserViewController> browser;
    std::unique_ptr<QMimeData> mime;
};

std::vector<const QMGraphic *> sorted(std::vector<const QMGraphic *> items)
{
    std::sort(items.begin(), items.end());
    return items;
}

} // namespace

TEST(QMObjectBrowser, ListsFramesFirstThenFrontmostWithTitlesAndEyes)
{
    Browser f;
    ASSERT_EQ(f.controller().rowCount(), 1);
    EXPECT_EQ(f.controller().index(0, 0).data().toString(), QStringLiteral("Main"));
    EXPECT_EQ(f.rowsOf(f.canvas->rootGroup()),
              (QStringList{"F", "Path", "E (empty)", "G3", "G2", "G1", "Back"}));
    EXPECT_EQ(f.rowsOf(f.g2.get()), QStringList{"B"});
    // No eye on frames and on the canvas row; the locked column is always off.
    const auto eye = [&](const QMGraphic *item) {
        return f.controller().indexForItem(item, QMGroupsController::VisibleColumn).data(QMGroupsController::HasEyeRole).toBool();
    };
    EXPECT_FALSE(eye(f.frame.get()));
    EXPECT_FALSE(eye(f.canvas->rootGroup()));
    EXPECT_TRUE(eye(f.back.get()));
    EXPECT_TRUE(eye(f.g1.get()));
    EXPECT_FALSE(f.controller().indexForItem(f.back.get(), QMGroupsController::LockedColumn).data().toBool());
    // Leaves use the room of the missing triangle.
    EXPECT_EQ(f.tree().frameOfCell(f.row(f.back.get())).left(), f.tree().visualRect(f.row(f.back.get())).left() - 16);
    EXPECT_EQ(f.tree().frameOfCell(f.row(f.g1.get())).left(), f.tree().visualRect(f.row(f.g1.get())).left());
    // The canvas pop-up: the desk, a separator, each canvas; the selected canvas chosen.
    QMenu *menu = f.browser->canvasPopUpButton()->menu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_EQ(f.browser->canvasPopUpButton()->titleOfSelectedItem(), QStringLiteral("Main"));
}

// The canvas pop-up follows the desk through the document's changes as a menu built anew
// would: canvases added, deleted, renamed and reordered, chosen, and all of it undone.
TEST(QMObjectBrowser, CanvasPopUpFollowsTheDesk)
{
    Browser f;
    QMUndoManager &undo = *f.document->undoManager();
    undo.setGroupsByEvent(false);
    std::vector<std::shared_ptr<QMCanvas>> added;
    auto step = [&](const std::function<void()> &change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    };
    auto addCanvas = [&](const char *name) {
        auto canvas = QMCanvas::canvasWithDesk(f.desk.get());
        canvas->setName(QString::fromLatin1(name));
        f.desk->addCanvas(canvas);
        added.push_back(canvas);
    };
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"canvases added", [&] { step([&] { addCanvas("Two"); addCanvas("Three"); addCanvas("Four"); }); }},
        {"the first deleted", [&] { step([&] { f.desk->deleteCanvas(f.canvas); }); }},
        {"one in the middle renamed", [&] { step([&] { added[1]->setName(QStringLiteral("Third")); }); }},
        {"the last moved to the front", [&] {
             step([&] {
                 auto canvases = f.desk->canvases();
                 std::rotate(canvases.begin(), canvases.end() - 1, canvases.end());
                 f.desk->setCanvases(canvases);
             });
         }},
        {"one more added and selected", [&] {
             step([&] {
                 addCanvas("Five");
                 f.desk->setSingleSelectedCanvas(added.back());
             });
         }},
        // Items old and added since choose their canvases.
        {"each item chosen", [&] {
             step([&] {
                 for (std::size_t i = 0; i < f.desk->canvases().size(); ++i) {
                     f.browser->canvasPopUpButton()->menu()->actions()[qsizetype(i) + 2]->trigger();
                     EXPECT_EQ(f.desk->singleSelectedCanvas(), f.desk->canvases()[i]);
                 }
             });
         }},
        {"undone", [&] { undo.undo(); }},
        {"undone again", [&] { undo.undo(); }},
        {"and again", [&] { undo.undo(); }},
        {"and again", [&] { undo.undo(); }},
        {"and again", [&] { undo.undo(); }},
        {"and again", [&] { undo.undo(); }},
    };
    for (const auto &[name, change] : steps) {
        change();
        QStringList expected{f.desk->name(), QString()};
        std::vector<quintptr> pointers{0, 0};
        for (const auto &canvas : f.desk->canvases()) {
            expected << canvas->name();
            pointers.push_back(reinterpret_cast<quintptr>(canvas.get()));
        }
        QMenu *menu = f.browser->canvasPopUpButton()->menu();
        ASSERT_NE(menu, nullptr) << name;
        QStringList titles;
        std::vector<quintptr> represented;
        for (QAction *item : menu->actions()) {
            titles << item->text();
            represented.push_back(item->data().isValid() ? item->data().value<quintptr>() : 0);
        }
        EXPECT_EQ(titles, expected) << name;
        EXPECT_EQ(represented, pointers) << name;
        EXPECT_TRUE(menu->actions()[1]->isSeparator()) << name;
        const auto selected = f.desk->singleSelectedCanvas();
        EXPECT_EQ(f.browser->canvasPopUpButton()->titleOfSelectedItem(), selected ? selected->name() : f.desk->name())
            << name;
    }
    EXPECT_EQ(f.desk->canvases(), (QMDesk::CanvasList{f.canvas}));
}

TEST(QMObjectBrowser, EyeClickHidesWithoutSelectingAndUndoes)
{
    Browser f;
    f.canvas->setSelection(Set{f.path});
    f.commit();
    const QRect eyeCell = f.tree().visualRect(f.controller().indexForItem(f.back.get(), QMGroupsController::VisibleColumn));
    QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {}, eyeCell.center());
    EXPECT_TRUE(f.back->isHidden());
    EXPECT_EQ(f.canvas->selection(), Set{f.path});
    closeUndoGroup(*f.document);
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Change Graphic Visibility"));
}

TEST(QMObjectBrowser, FramesAndTheCanvasRowDrawNoEyeAndAClickThereHidesNothing)
{
    Browser f;
    f.canvas->setSelection(Set{f.path});
    f.commit();
    const auto eyeCell = [&](const QMGraphic *item) {
        return f.tree().visualRect(f.controller().indexForItem(item, QMGroupsController::VisibleColumn));
    };
    // One colour over the whole cell of the hovered row (where an eye shows open): nothing
    // drawn on the row's background.
    const auto isBlank = [&](const QMGraphic *item) {
        f.tree().setHoveredRow(f.row(item));
        const QImage shot = f.tree().viewport()->grab().toImage();
        const QRect cell = eyeCell(item);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (shot.pixel(x, y) != shot.pixel(cell.topLeft()))
                    return false;
        return true;
    };
    EXPECT_FALSE(isBlank(f.back.get())) << "a shape's eye shows while hovered";
    for (const QMGraphic *item : {static_cast<const QMGraphic *>(f.frame.get()), static_cast<const QMGraphic *>(f.canvas->rootGroup())}) {
        SCOPED_TRACE(item->name().toStdString());
        EXPECT_TRUE(isBlank(item));
        QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {}, eyeCell(item).center());
        EXPECT_FALSE(item->isHidden());
        closeUndoGroup(*f.document);
        EXPECT_NE(f.document->undoManager()->undoActionName(), QStringLiteral("Change Graphic Visibility"));
    }
}

TEST(QMObjectBrowser, RowsSelectGraphicsAndEnterTheirGroups)
{
    Browser f;
    // The canvas row: no selection, the root group active.
    f.canvas->setActiveGroup(f.g2.get());
    f.commit();
    f.click(f.canvas->rootGroup());
    EXPECT_TRUE(f.canvas->selection().empty());
    EXPECT_EQ(f.canvas->activeGroup(), f.canvas->rootGroup());
    EXPECT_EQ(f.selectedRows(), sorted({f.canvas->rootGroup()}));
    // A graphic of another group enters that group.
    f.click(f.a.get());
    EXPECT_EQ(f.canvas->activeGroup(), f.g1.get());
    EXPECT_EQ(f.canvas->selection(), Set{f.a});
    // Mixed with the active group: only the active group's graphics stay selected.
    f.click(f.back.get(), Qt::ControlModifier);
    EXPECT_EQ(f.canvas->activeGroup(), f.g1.get());
    EXPECT_EQ(f.canvas->selection(), Set{f.a});
    EXPECT_EQ(f.selectedRows(), sorted({f.a.get()}));
    // No rows: no selection, and the mirror selects the canvas row.
    f.tree().clearSelection();
    EXPECT_TRUE(f.canvas->selection().empty());
    EXPECT_EQ(f.selectedRows(), sorted({f.canvas->rootGroup()}));
    // The canvas's own selection comes back into the rows.
    f.canvas->setSelection(Set{f.a});
    f.commit();
    EXPECT_EQ(f.selectedRows(), sorted({f.a.get()}));
}

TEST(QMObjectBrowser, DoubleClicksEnterGroupsAndEditPaths)
{
    Browser f;
    QTest::mouseDClick(f.tree().viewport(), Qt::LeftButton, {}, f.centre(f.g2.get()));
    EXPECT_EQ(f.canvas->activeGroup(), f.g2.get());
    QTest::mouseDClick(f.tree().viewport(), Qt::LeftButton, {}, f.centre(f.path.get()));
    EXPECT_EQ(f.canvas->selection(), Set{f.path});
    EXPECT_EQ(f.canvasView.tool(), QMCanvasView::kEditTool);
    // The canvas row is no group to enter.
    QTest::mouseDClick(f.tree().viewport(), Qt::LeftButton, {}, f.centre(f.canvas->rootGroup()));
    EXPECT_EQ(f.canvas->activeGroup(), f.g2.get());
}

TEST(QMObjectBrowser, DeleteRemovesRowsOrTheCanvas)
{
    Browser f;
    f.click(f.back.get());
    f.tree().setFocus();
    QTest::keyClick(&f.tree(), Qt::Key_Delete);
    EXPECT_EQ(f.rowsOf(f.canvas->rootGroup()), (QStringList{"F", "Path", "E (empty)", "G3", "G2", "G1"}));
    closeUndoGroup(*f.document);
    f.document->undoManager()->undo();
    EXPECT_EQ(f.rowsOf(f.canvas->rootGroup()).size(), 7);
    // The canvas row deletes the canvas (after the question); the only canvas is refused.
    int beeps = 0;
    const auto previous = QMDocument::setBeepHandler([&] { ++beeps; });
    f.click(f.canvas->rootGroup());
    QTest::keyClick(&f.tree(), Qt::Key_Backspace);
    EXPECT_EQ(f.desk->canvases().size(), 1u);
    EXPECT_EQ(beeps, 1);
    QMDocument::setBeepHandler(previous);
    const auto second = QMCanvas::canvasWithDesk(f.desk.get());
    f.desk->addCanvas(second);
    f.desk->setSingleSelectedCanvas(f.canvas);
    f.commit();
    f.click(f.canvas->rootGroup());
    QTest::keyClick(&f.tree(), Qt::Key_Delete);
    ASSERT_EQ(f.desk->canvases().size(), 1u);
    EXPECT_EQ(f.desk->canvases().front(), second);
}

TEST(QMObjectBrowser, SeveralSelectedCanvasesEmptyTheTree)
{
    Browser f;
    const auto second = QMCanvas::canvasWithDesk(f.desk.get());
    f.desk->addCanvas(second);
    f.desk->setSelectedCanvases(QMDesk::CanvasSet{f.canvas, second});
    f.commit();
    EXPECT_EQ(f.controller().rowCount(), 0);
    EXPECT_EQ(f.browser->canvasPopUpButton()->indexOfSelectedItem(), 0);
    // Choosing a canvas in the pop-up shows it.
    f.browser->didChangeCanvasListSelection(f.browser->canvasPopUpButton()->menu()->actions().back());
    EXPECT_EQ(f.desk->singleSelectedCanvas(), second);
    EXPECT_EQ(f.controller().rowCount(), 1);
}

TEST(QMObjectBrowser, ExpansionLivesInTheModelWithoutUndo)
{
    Browser f;
    EXPECT_TRUE(f.tree().isExpanded(f.row(f.g1.get())));
    f.tree().collapse(f.row(f.g1.get()));
    EXPECT_FALSE(f.g1->isExpanded());
    f.browser->refresh();
    EXPECT_FALSE(f.tree().isExpanded(f.row(f.g1.get())));
    EXPECT_TRUE(f.tree().isExpanded(f.row(f.g2.get())));
    f.tree().expand(f.row(f.g1.get()));
    EXPECT_TRUE(f.g1->isExpanded());
    closeUndoGroup(*f.document);
    EXPECT_FALSE(f.document->undoManager()->canUndo());
}

TEST(QMObjectBrowser, ValidatesReordersAndForeignDrops)
{
    Browser f;
    QMGroup *root = f.canvas->rootGroup();
    auto *inner = f.group("Inner", f.g1.get()).get();
    f.commit();
    f.browser->refresh();
    f.g2->setIsExpanded(false);
    struct Case {
        const char *name;
        std::vector<QMGraphic *> items;
        QMGraphic *target;
        int childIndex;
        Qt::DropAction expected;
    };
    const Case cases[] = {
        {"group into itself", {f.g1.get()}, f.g1.get(), 0, Qt::IgnoreAction},
        {"group into its subgroup", {f.g1.get()}, inner, 0, Qt::IgnoreAction},
        {"group beside itself", {f.g1.get()}, root, 5, Qt::MoveAction},
        {"onto a row", {f.back.get()}, f.g3.get(), -1, Qt::IgnoreAction},
        {"first child of a collapsed group", {f.back.get()}, f.g2.get(), 0, Qt::IgnoreAction},
        {"after the child of a collapsed group", {f.back.get()}, f.g2.get(), 1, Qt::MoveAction},
        {"first child of the root", {f.back.get()}, root, 0, Qt::MoveAction},
        {"no place", {f.back.get()}, nullptr, 0, Qt::IgnoreAction},
        {"canvas row anywhere", {root}, f.g3.get(), 0, Qt::IgnoreAction},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.validate(c.items, c.target, c.childIndex), c.expected) << c.name;
        EXPECT_EQ(f.controller().isDropAcceptable(), c.expected != Qt::IgnoreAction) << c.name;
        f.controller().draggingSessionEnded();
    }
    // Beside itself: the order stays.
    const QStringList before = f.rowsOf(root);
    f.validate({f.g1.get()}, root, 5);
    f.controller().acceptDrop(f.mime.get(), true, root, 5);
    EXPECT_EQ(f.rowsOf(root), before);
    // Not ours: a file from another program offers nothing; another tree's graphics are copied.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
    EXPECT_EQ(f.controller().validateDrop(&file, false, root, 0), Qt::IgnoreAction);
    QMimeData foreignMark;
    foreignMark.setData(QString::fromLatin1(QMGroupsController::kLocalReorderPasteboardType), {});
    EXPECT_EQ(f.controller().validateDrop(&foreignMark, false, root, 0), Qt::IgnoreAction);
}

TEST(QMObjectBrowser, DropIndicatorStraddlesTheEdgeOfTheReferencedRow)
{
    Browser f;
    QMGroup *root = f.canvas->rootGroup();
    struct Case {
        const char *name;
        QMGraphic *target;
        int childIndex;
        QPoint origin;
    };
    const Case cases[] = {
        {"into an empty group: its own row's foot", f.empty.get(), 0, {16, f.tree().visualRect(f.row(f.empty.get())).bottom() + 1}},
        {"after a group's last child: the foot of its branch", f.g1.get(), 1, {16, f.tree().visualRect(f.row(f.a.get())).bottom() + 1}},
        {"first in the canvas: the top of the first row", root, 0, {0, f.tree().visualRect(f.row(f.frame.get())).top()}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(f.validate({f.path.get()}, c.target, c.childIndex), Qt::MoveAction) << c.name;
        EXPECT_EQ(f.tree().dropIndicatorOrigin(), c.origin) << c.name;
        f.controller().draggingSessionEnded();
    }
    // No indicator once the drag is over, nor for a refused place.
    EXPECT_FALSE(f.tree().dropIndicatorOrigin());
    f.validate({f.g1.get()}, f.g1.get(), 0);
    EXPECT_FALSE(f.tree().dropIndicatorOrigin());
}

TEST(QMObjectBrowser, MovingRowsKeepsEveryGraphicInPlace)
{
    Browser f;
    const QImage before = f.picture();
    // A from G1 and B from G2 into G3, above C: one undo step.
    f.validate({f.a.get(), f.b.get()}, f.g3.get(), 0);
    ASSERT_TRUE(f.controller().isDropAcceptable());
    f.controller().acceptDrop(f.mime.get(), true, f.g3.get(), 0);
    f.controller().draggingSessionEnded();
    EXPECT_EQ(f.rowsOf(f.g3.get()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(f.rowsOf(f.g1.get()), QStringList{});
    EXPECT_EQ(f.canvas->activeGroup(), f.g3.get());
    EXPECT_EQ(f.canvas->selection(), (Set{f.a, f.b}));
    EXPECT_EQ(f.selectedRows(), sorted({f.a.get(), f.b.get()}));
    f.commit();
    EXPECT_EQ(f.picture(), before);
    closeUndoGroup(*f.document);
    // Reordered within the root: Back to the front, and the canvas view told to redraw it.
    bool backRedrawn = false;
    const auto observer = QMDocument::observeChanges(f.document.get(), [&](const QMDocumentChanges &changes) {
        const auto found = changes.graphicsWithChangedAppearanceInCanvases.find(f.canvas->key());
        backRedrawn |= found != changes.graphicsWithChangedAppearanceInCanvases.end() && found->second.contains(f.back);
    });
    f.validate({f.back.get()}, f.canvas->rootGroup(), 1);
    f.controller().acceptDrop(f.mime.get(), true, f.canvas->rootGroup(), 1);
    EXPECT_TRUE(backRedrawn);
    f.controller().draggingSessionEnded();
    EXPECT_EQ(f.rowsOf(f.canvas->rootGroup()).mid(0, 3), (QStringList{"F", "Back", "Path"}));
    closeUndoGroup(*f.document);
    f.document->undoManager()->undo();
    f.document->undoManager()->undo();
    EXPECT_EQ(f.rowsOf(f.g1.get()), QStringList{"A"});
    EXPECT_EQ(f.rowsOf(f.g3.get()), QStringList{"C"});
    EXPECT_EQ(f.rowsOf(f.canvas->rootGroup()).back(), QStringLiteral("Back"));
}

TEST(QMObjectBrowser, DragsWriteTheDocumentFormatsAndOtherTreesAddCopies)
{
    Browser f;
    const auto format = [](const QString &type) { return type; };
    std::unique_ptr<QMimeData> canvasDrag(f.controller().writeItems({f.canvas->rootGroup()}));
    EXPECT_TRUE(canvasDrag->hasFormat(format(QMDocument::canvasesPasteboardType())));
    EXPECT_FALSE(canvasDrag->hasFormat(format(QMDocument::graphicsPasteboardType())));
    EXPECT_FALSE(canvasDrag->hasText());
    std::unique_ptr<QMimeData> graphicsDrag(f.controller().writeItems({f.back.get(), f.b.get()}));
    EXPECT_TRUE(graphicsDrag->hasFormat(QString::fromLatin1(QMGroupsController::kLocalReorderPasteboardType)));
    EXPECT_TRUE(graphicsDrag->hasFormat(format(QMDocument::graphicsPasteboardType())));
    EXPECT_TRUE(graphicsDrag->text().contains(QStringLiteral("Rect")) ||
                graphicsDrag->text().contains(QStringLiteral("Oval")))
        << graphicsDrag->text().toStdString();
    f.controller().draggingSessionEnded();

    // Rows of another document's browser: copies join this canvas wherever they fall.
    Browser other;
    std::unique_ptr<QMimeData> drag(other.controller().writeItems({other.back.get(), other.b.get()}));
    const size_t count = f.canvas->rootGroup()->shapesAndGroups().size();
    EXPECT_EQ(f.controller().validateDrop(drag.get(), false, f.g2.get(), -1), Qt::CopyAction);
    f.controller().acceptDrop(drag.get(), false, f.g2.get(), -1);
    EXPECT_EQ(f.canvas->rootGroup()->shapesAndGroups().size(), count + 2);
    EXPECT_EQ(other.canvas->rootGroup()->shapesAndGroups().size(), count);
    other.controller().draggingSessionEnded();
}
