/*
 * Checks how a canvas reacts to edits of its bounds, origin, name, settings, selection and active
 * group. Most tests change the fixture's canvas through a setter and then read back the state, the
 * reported changes or the undo action name. A change recorder has to exist before the edit it
 * observes, and edits that are undone as one step are wrapped in an undo group that is closed
 * before the undo. Several tests also pin down values that must not move, such as caps, placed
 * graphics and the rest of the selection.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "CanvasTestSupport.h"
#include "graphics/QMSymbol.h"

namespace {

class CanvasModelTest : public CanvasTest {};

TEST_F(CanvasModelTest, NewCanvasHasTheDocumentedDefaults)
{
    EXPECT_EQ(canvas->bounds(), qm::Rect(0, 0, 240, 120));
    EXPECT_EQ(canvas->name(), "Canvas 1");
    auto second = QMCanvas::canvasWithDesk(desk.get());
    EXPECT_NE(second->identifier(), canvas->identifier()); // the first free name of the series
    // The caps start 10 units inside each edge of the 240 by 120 canvas, so the right one is at
    // 240 - 10 = 230 and the top one at 120 - 10 = 110.
    EXPECT_EQ(second->capLeftPosition(), 10);
    EXPECT_EQ(second->capRightPosition(), 230);
    EXPECT_EQ(second->capBottomPosition(), 10);
    EXPECT_EQ(second->capTopPosition(), 110);
    EXPECT_EQ(second->usage(), 1);
    EXPECT_TRUE(second->isAvailableAsSymbol());
    EXPECT_TRUE(second->isExported());
    EXPECT_TRUE(second->isBackgroundExported());
    EXPECT_TRUE(second->wantsOutletImageCustomization());
    EXPECT_EQ(second->origin(), qm::Point(0, 0));
    EXPECT_EQ(second->activeGroup(), second->rootGroup());
    EXPECT_TRUE(second->selection().empty());
    EXPECT_EQ(second->rootGroup()->canvas(), second.get());
    EXPECT_EQ(second->layoutMagnetColumnWidth(), 100);
    EXPECT_EQ(second->layoutMagnetGutterHeight(), 20);
}

TEST_F(CanvasModelTest, BoundsAreRoundedAndKeptWithinLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Positions round to the nearest whole number, so 10.6 becomes 11 and -3.4 becomes -3, while
    // sizes round up, so 100.2 becomes 101. Sizes stay between 1 and 20000 and positions within
    // 1e9 of zero. Values that are not finite turn into 0 for a position and 1 for a size.
    struct Case {
        qm::Rect requested;
        qm::Rect expected;
    } cases[] = {
        {{0, 0, 0.2, 30000}, {0, 0, 1, 20000}},
        {{10.6, -3.4, 100.2, 50}, {11, -3, 101, 50}},
        {{nan, inf, nan, -inf}, {0, 0, 1, 1}},
        {{1e300, -1e300, 1e300, 5}, {1e9, -1e9, 20000, 5}},
    };
    for (const Case &c : cases) {
        // The same canvas is used for all rows, so the row of non-finite values also shows that
        // they do not fall back to the previous bounds of 11, -3, 101 and 50.
        canvas->setBounds(c.requested);
        EXPECT_EQ(canvas->bounds(), c.expected);
    }
}

TEST_F(CanvasModelTest, MovingOnlyReportsAnInterfaceChangeAndKeepsTheCaps)
{
    ChangeRecorder recorder(document.get());
    canvas->setPosition(qm::Point(40, 50));
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().canvasesWithChangedInterfaces.contains(canvas));
    EXPECT_TRUE(recorder.last().canvasesWithChangedSize.empty());
    EXPECT_TRUE(recorder.last().canvasesWithChangedEntireContent.empty());
    // Caps are measured inside the canvas, so a move leaves them alone.
    EXPECT_EQ(canvas->capRightPosition(), 230);
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Canvas Position");
}

TEST_F(CanvasModelTest, ResizingReportsSizeAndEntireContentAndUndoRestoresBoundsAndCaps)
{
    ChangeRecorder recorder(document.get());
    // The resize also shifts the caps; one group lets a single undo bring back both.
    document->undoManager()->beginUndoGrouping();
    canvas->setSize(qm::Size(300, 60));
    document->undoManager()->endUndoGrouping();
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().canvasesWithChangedSize.contains(canvas));
    EXPECT_TRUE(recorder.last().canvasesWithChangedEntireContent.contains(canvas));
    EXPECT_EQ(canvas->capRightPosition(), 290); // keeps its distance from the right edge
    // The top cap was 120 - 110 = 10 below the top edge, so at height 60 it lands on 50.
    EXPECT_EQ(canvas->capTopPosition(), 50);
    document->undoManager()->undo();
    EXPECT_EQ(canvas->bounds(), qm::Rect(0, 0, 240, 120));
    EXPECT_EQ(canvas->capRightPosition(), 230);
    EXPECT_EQ(canvas->capTopPosition(), 110);
}

TEST_F(CanvasModelTest, EnlargingAFlippedCanvasKeepsGraphicsAtTheirDistanceFromTheTop)
{
    canvas->setOriginType(2); // flipped, origin at the top left
    addRectangle(10, 30, 20, 20);
    // Members of a group move with it, not on their own; frames move too.
    auto group = addGroup();
    addRectangle(40, 60, 10, 10, group.get());
    addFrame(50, 5, 20, 20, group.get());
    addFrame(70, 20, 30, 30);
    // Anchors are read in the order of allGraphics, so the lists taken before and after a resize
    // can be compared entry by entry.
    const auto anchors = [&] {
        std::vector<qm::Point> result;
        for (const auto &graphic : canvas->allGraphics())
            if (auto *r = graphic->asRectangularGraphic())
                result.emplace_back(r->anchorX(), r->anchorY());
        return result;
    };
    const std::vector<qm::Point> before = anchors();
    // Two rectangles, two frames and the group itself make five. The check also keeps the later
    // comparisons from passing on empty lists.
    ASSERT_EQ(before.size(), 5u);
    // Graphics lie in the root group's space, whose origin is the top left corner: keeping
    // their coordinates there while the origin follows the top edge keeps their distance to it.
    canvas->setHeight(170);
    EXPECT_EQ(canvas->origin(), qm::Point(0, 170));
    EXPECT_EQ(anchors(), before);
    // Shrinking follows the same rule: the origin comes down with the top edge and the anchors
    // stay as they were.
    canvas->setHeight(100);
    EXPECT_EQ(canvas->origin(), qm::Point(0, 100));
    EXPECT_EQ(anchors(), before);
}

TEST_F(CanvasModelTest, TinyOriginMovesDoNothing)
{
    ChangeRecorder recorder(document.get());
    // The value rounds back to the current origin, so neither a change record nor an undo step may
    // appear.
    canvas->setOrigin(qm::Point(0.0004, 0));
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// Half units, halves away from zero; the graphics stay where they are on the canvas.
TEST_F(CanvasModelTest, TheOriginMovesToTheNearestHalfUnit)
{
    const auto rect = addRectangle(10, 20, 30, 40);
    // Taken in canvas space, because the rectangle's own coordinates are relative to the root
    // group, which moves with the origin.
    const qm::Rect placed = rect->rectInCanvasSpace();
    const struct {
        qm::Point requested, kept;
    } cases[] = {{{5.4, 0}, {5.5, 0}}, {{5.2, -3.3}, {5, -3.5}}, {{-0.25, 7.75}, {-0.5, 8}}, {{12, 9}, {12, 9}}};
    // Rounding works on doubled values: 5.2 gives 10.4, then 10, then 5, and -3.3 gives -6.6, then
    // -7, then -3.5. The exact halves -0.25 and 7.75 move away from zero to -0.5 and 8.
    for (const auto &c : cases) {
        canvas->setOrigin(c.requested);
        EXPECT_EQ(canvas->origin(), c.kept);
        EXPECT_EQ(canvas->rootGroup()->anchorX(), c.kept.x);
        EXPECT_EQ(rect->rectInCanvasSpace(), placed);
    }
}

TEST_F(CanvasModelTest, AllGraphicsIsBreadthFirstWithFramesRightAfterTheirGroup)
{
    auto a = addRectangle(0, 0, 10, 10);
    auto g = addGroup();
    auto b = addRectangle(0, 0, 10, 10, g.get());
    auto f = addFrame(0, 0, 30, 30, g.get());
    auto c = addRectangle(0, 0, 10, 10);
    // The root's members a, g and c come first, with f placed directly behind its group g, and b
    // follows on the next level. The filtered lists below keep this order.
    const QMCanvas::Graphics expected{a, g, f, c, b};
    EXPECT_EQ(canvas->allGraphics(), expected);
    EXPECT_EQ(canvas->allShapes(), (QMCanvas::Graphics{a, c, b}));
    EXPECT_EQ(canvas->allGroups(), (QMCanvas::Graphics{g}));
    EXPECT_EQ(canvas->allFrames(), (QMCanvas::Graphics{f}));
}

TEST_F(CanvasModelTest, OriginTypeReadsAgainstTheTargetFamily)
{
    EXPECT_EQ(canvas->origin(), qm::Point(0, 0));
    EXPECT_FALSE(canvas->isFlipped());
    EXPECT_EQ(canvas->originType(), 1);
    canvas->setOriginType(2); // the other corner: top left, y down
    EXPECT_TRUE(canvas->isFlipped());
    // The top left corner lies at the canvas height, 120, because the origin is given in unflipped
    // coordinates.
    EXPECT_EQ(canvas->origin(), qm::Point(0, 120));
    EXPECT_EQ(canvas->originType(), 2);
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Origin");
    document->setOperatingSystem(2); // the canvas keeps what its origin type means
    EXPECT_EQ(canvas->originType(), 2);
    canvas->setOrigin(qm::Point(3, 3));
    // The point 3, 3 is neither of the two corners, so the type reads as 0.
    EXPECT_EQ(canvas->originType(), 0);
}

TEST_F(CanvasModelTest, BackgroundColourSetsAContrastingGridColour)
{
    canvas->setBackgroundColor(qm::Color::white(1));
    // A light background gets a dark grid of 0.25 and a dark one a light grid of 0.75.
    EXPECT_DOUBLE_EQ(canvas->gridColor().red, 0.25);
    canvas->setBackgroundColor(qm::Color::rgb(0, 0, 0));
    EXPECT_DOUBLE_EQ(canvas->gridColor().red, 0.75);
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Background Color");
}

TEST_F(CanvasModelTest, SettersRegisterTheirActionNamesAndUndo)
{
    // Each row pairs an edit with a test for the starting value. That test must fail after the
    // edit, which proves the setter did something, and hold again after the undo, so the next row
    // starts from an unchanged canvas.
    struct Case {
        const char *actionName;
        std::function<void(QMCanvas &)> change;
        std::function<bool(QMCanvas &)> isOriginal;
    } cases[] = {
        {"Change Canvas Name", [](QMCanvas &c) { c.setName("Icon"); }, [](QMCanvas &c) { return c.name() == "Canvas 1"; }},
        {"Change Canvas Size", [](QMCanvas &c) { c.setWidth(0); }, [](QMCanvas &c) { return c.width() == 240; }},
        {"Change Canvas Usage", [](QMCanvas &c) { c.setUsage(3); }, [](QMCanvas &c) { return c.usage() == 1; }},
        {"Change Canvas Symbol Support", [](QMCanvas &c) { c.setIsAvailableAsSymbol(false); },
         [](QMCanvas &c) { return c.isAvailableAsSymbol(); }},
        {"Change Gutter Width", [](QMCanvas &c) { c.setLayoutMagnetGutterWidth(4); },
         [](QMCanvas &c) { return c.layoutMagnetGutterWidth() == 20; }},
        {"Change Y Axis Orientation", [](QMCanvas &c) { c.setIsFlipped(true); }, [](QMCanvas &c) { return !c.isFlipped(); }},
        {"Change Image Rendering Mode", [](QMCanvas &c) { c.setImageRenderingMode(2); },
         [](QMCanvas &c) { return c.imageRenderingMode() == 0; }},
        {"Toggle Background Image", [](QMCanvas &c) { c.setUseBackgroundImage(true); },
         [](QMCanvas &c) { return !c.useBackgroundImage(); }},
    };
    QMUndoManager &undo = *document->undoManager();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.actionName);
        undo.beginUndoGrouping();
        c.change(*canvas);
        undo.endUndoGrouping();
        EXPECT_EQ(undo.undoActionName(), c.actionName);
        EXPECT_FALSE(c.isOriginal(*canvas));
        undo.undo();
        EXPECT_TRUE(c.isOriginal(*canvas));
    }
}

TEST_F(CanvasModelTest, RenamingAProviderMovesTheSymbolsThatShowIt)
{
    auto other = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(other);
    auto symbol = QMSymbol::symbolWithCanvas(other.get());
    // The symbol stores the provider's ID, not the canvas, so a rename has to update it for the
    // symbol to keep finding its canvas. Here the new name Button Face yields the identifier
    // buttonFace.
    symbol->setSymbolProviderID(canvas->symbolProviderID());
    other->rootGroup()->addGraphic(symbol);
    canvas->setName("Button Face");
    ASSERT_NE(symbol->symbolProviderID(), nullptr);
    EXPECT_EQ(symbol->symbolProviderID()->identifier(), "buttonFace");
    EXPECT_EQ(symbol->symbolProvider(), canvas.get());
}

TEST_F(CanvasModelTest, SelectionChangesAreUndoableAndPickTheTemplateGraphic)
{
    auto a = addRectangle(0, 0, 10, 10);
    auto b = addRectangle(20, 0, 10, 10);
    QMUndoManager &undo = *document->undoManager();
    canvas->setSelection(setOf({a}));
    EXPECT_EQ(canvas->templateGraphic(), a.get());
    EXPECT_EQ(undo.undoActionName(), "Change Selection");
    // The history is emptied so that canUndo below reports only on selecting the same graphic
    // again, which must leave no trace.
    resetUndo(*document);
    ChangeRecorder recorder(document.get());
    canvas->setSelection(setOf({a}));
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_FALSE(undo.canUndo());
    canvas->selectGraphic(b);
    // The second graphic joins the first instead of replacing it, and with two selected there is
    // no single template graphic. Undo then goes back to one.
    EXPECT_EQ(canvas->templateGraphic(), nullptr);
    ASSERT_EQ(recorder.records.size(), 1u);
    const auto recorded = recorder.last().changedSelectionInCanvases.value(canvas->key());
    EXPECT_EQ(recorded.size(), 2u);
    undo.undo();
    EXPECT_EQ(canvas->selection().size(), 1u);
}

TEST_F(CanvasModelTest, EnteringAGroupSelectsItsFirstVisibleMemberAndEmptyGroupsAreRefused)
{
    auto empty = addGroup();
    // The request is ignored rather than reported, so callers must read the active group back to
    // know whether it changed.
    canvas->setActiveGroup(empty.get());
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    auto group = addGroup();
    auto inner = addRectangle(0, 0, 5, 5, group.get());
    canvas->setActiveGroup(group.get());
    EXPECT_EQ(canvas->activeGroup(), group.get());
    EXPECT_TRUE(canvas->selection().contains(inner));
    // Passing the root group is the way to leave a group again.
    canvas->setActiveGroup(canvas->rootGroup());
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
}

} // namespace
