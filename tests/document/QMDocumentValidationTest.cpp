/*
 * Checks when a document enables a menu item and which check mark, title and size it gives it, and
 * what its selection queries answer. A table pairs an action with a scene, a small method that
 * puts the fixture's document, canvas, view or window areas into a certain state. The
 * parameterized test runs the scene, validates an item and compares the outcome with the row.
 * Validation reads the state at the time of the call, so the scene has to come first. The tests
 * after the table cover what a row cannot express, such as parent menus, repeated validation and
 * sets of selected graphics.
 */
#include <functional>

#include "ActionTestSupport.h"
#include "document/QMMenuItemCanvasSize.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMNullItem.h"
#include "platform/MenuItem.h"

namespace {

// The fixture for the table and the separate tests. Its scene methods are public because the
// table's lambdas call them from outside the class.
class ValidationTest : public ActionTest {
public:
    // Scenes the table's rows start from.
    void selectBezier()
    {
        auto bezier = QMBezier::bezierWithBezierPath(qm::BezierPath::oval({10, 10, 40, 30}), canvas.get());
        canvas->rootGroup()->addGraphic(bezier);
        select({bezier});
    }
    void selectBezierWhileEditingPoints()
    {
        selectBezier();
        // Point editing is a matter of the view's tool, not of the selection: the bezier stays
        // selected, and the tool change alone turns "changeTool:" from enabled to disabled.
        view.currentTool = 6;
    }
    void selectOval() { select({addOval(0, 0, 10, 10)}); }
    void selectRectangle() { select({addRectangle(0, 0, 10, 10)}); }
    void selectFrame() { select({addFrame(0, 0, 100, 100)}); }
    void selectGroupOnly()
    {
        // The group gets a child, but only the group is selected, so the rows see a selection with
        // a group and no shape in it.
        auto group = addGroup();
        addRectangle(0, 0, 10, 10, group.get());
        select({group});
    }
    void selectTwoOvals() { select({addOval(0, 0, 10, 10), addOval(20, 0, 10, 10)}); }
    void selectTwoOvalsAndFrame() { select({addOval(0, 0, 10, 10), addOval(20, 0, 10, 10), addFrame(0, 0, 50, 50)}); }
    void selectBackOfTwo()
    {
        // Graphics added later lie in front, so the first rectangle can go forward but not further
        // back. The scene after this one selects the other end.
        auto back = addRectangle(0, 0, 10, 10);
        addRectangle(5, 5, 10, 10);
        select({back});
    }
    void selectFrontOfTwo()
    {
        addRectangle(0, 0, 10, 10);
        select({addRectangle(5, 5, 10, 10)});
    }
    // A path graphic without fill and stroke, with or without text.
    void selectBareShape(bool withText)
    {
        auto shape = QMPathGraphic::pathGraphicWithCanvas(canvas.get());
        shape->setFrame(qm::Rect(0, 0, 40, 20));
        // With nothing to fill or stroke, only the text is left to convert. The rows show the
        // result: without a label the shape converts to a bezier, with one it converts only
        // through the text action.
        shape->setFill(document->library()->nullItem());
        if (withText)
            shape->setText(QStringLiteral("Label"));
        canvas->rootGroup()->addGraphic(shape);
        select({shape});
    }
    void selectStrokedBezier()
    {
        selectBezier();
        // The cast holds because selectBezier has just made a QMBezier the whole selection.
        auto *bezier = static_cast<QMBezier *>(canvas->selection().front().get());
        bezier->setStrokeColor(document->library()->blackColor());
        resetUndo(*document);
    }
    void selectStrokedOval()
    {
        auto oval = addOval(0, 0, 10, 10);
        oval->setStrokeColor(document->library()->blackColor());
        select({oval});
    }
    void selectTwoCanvases()
    {
        // The rectangle stays selected on the first canvas, so rows that come out disabled do so
        // because two canvases are selected and not because there is nothing to act on.
        selectRectangle();
        auto second = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(second);
        desk->setSelectedCanvases(QMDesk::CanvasSet{canvas, second});
    }
    void hideCanvasArea()
    {
        // Something is selected before the area is hidden, which leaves the hiding as the reason
        // for a disabled item.
        selectRectangle();
        document->setShowCanvas(false);
    }
    void noSymbolCanvases() { canvas->setIsAvailableAsSymbol(false); }
    void selectControlDesk()
    {
        auto control = QMDesk::deskWithDocument(document.get(), 1);
        // The new desk is put into the document's list before it is selected, and the original
        // desk stays in the list.
        document->setDesks({desk, control});
        document->setSelectedDesk(control);
    }
    // Sets every switch, whatever the document starts with: in a new document some are on and some
    // off. One scene can then serve all the "On" rows.
    void allViewSwitchesOn()
    {
        document->setDrawGrid(true);
        // A mode and not a flag: 2 has to show as checked, and 0 in the opposite scene as
        // unchecked.
        document->setVariableShowMode(2);
        document->setShowContourOrientation(true);
        document->setShowCustomGuides(true);
        document->setDrawOutlinesOnly(true);
        document->setUsePixelGrid(true);
        document->setUseGuides(true);
        // The code and library parts are areas of the window, not document settings, so their
        // state sits in the fixture's areas object.
        areas.codeVisible = areas.libraryVisible = true;
    }
    void allViewSwitchesOff()
    {
        document->setDrawGrid(false);
        document->setVariableShowMode(0);
        document->setShowContourOrientation(false);
        document->setShowCustomGuides(false);
        document->setDrawOutlinesOnly(false);
        document->setUsePixelGrid(false);
        document->setUseGuides(false);
        areas.codeVisible = areas.libraryVisible = false;
    }
    void mainCanvas320x568()
    {
        canvas->setName(QStringLiteral("Main"));
        canvas->setSize(qm::Size(320, 568));
    }

    // Adds the oval in front without selecting it and returns it, so that scenes can combine
    // several or give it a stroke first. The undo steps from building it are cleared.
    std::shared_ptr<QMOval> addOval(double x, double y, double w, double h)
    {
        auto oval = QMOval::ovalWithCanvas(canvas.get());
        oval->setFrame(qm::Rect(x, y, w, h));
        canvas->rootGroup()->addGraphic(oval);
        resetUndo(*document);
        return oval;
    }
    // Empty on purpose: SCENE needs a member to call, even for a row that starts from the
    // untouched fixture.
    void nothingSelected() {}
    void displayMode(int mode) { document->setDisplayMode(mode); }
};

constexpr int kUnchanged = -1; // the item's state before validation (mixed)

// One row of the table. Rows are filled by position, so a new field belongs at the end with a
// default. A row that stops after enabled, like "addSymbol", expects the mark and the title to
// stay as they were and uses tag 0.
struct ValidationCase {
    const char *name;
    const char *action;
    std::function<void(ValidationTest &)> scene;
    bool enabled;
    int state = kUnchanged;
    const char *title = nullptr; // the title afterwards; null: unchanged
    int tag = 0;
};

using V = ValidationTest;
// Turns a call into a lambda without captures: SCENE(displayMode(2)) becomes [](V &t) {
// t.displayMode(2); }. The fixture does not exist yet when the table is built, so it is passed in
// later.
#define SCENE(f) [](V &t) { t.f; }

// To read a row, take "gridOn": the item starts with mark -1 and the title "Item", the scene
// switches the grid on, and validation must return true and set the mark to 1. The title is not
// given, so it must still be "Item".
const ValidationCase kCases[] = {
    // 1 changeTool: never checked; enabled for a lone bezier outside point editing.
    {"changeToolBezier", "changeTool:", SCENE(selectBezier()), true, 0},
    {"changeToolEditing", "changeTool:", SCENE(selectBezierWhileEditingPoints()), false, 0},
    {"changeToolOval", "changeTool:", SCENE(selectOval()), false, 0, nullptr, 6},
    // 2 addSymbol
    {"addSymbol", "addSymbol:", SCENE(selectOval()), true},
    {"addSymbolWithoutProviders", "addSymbol:", SCENE(noSymbolCanvases()), false},
    // 3 flip
    {"flipRectangle", "flip:", SCENE(selectRectangle()), true},
    {"flipFrame", "flip:", SCENE(selectFrame()), false},
    {"flipTwoCanvases", "flip:", SCENE(selectTwoCanvases()), false},
    // 4 sharpen
    {"sharpenFrame", "sharpen:", SCENE(selectFrame()), true},
    {"sharpenNothing", "sharpen:", SCENE(nothingSelected()), false},
    // 5 convert to bezier
    {"convertOval", "convertSelectionToBezier:", SCENE(selectOval()), true},
    {"convertBezier", "convertSelectionToBezier:", SCENE(selectStrokedBezier()), false},
    {"convertBareShape", "convertSelectionToBezier:", SCENE(selectBareShape(false)), true},
    {"convertBareText", "convertSelectionToBezier:", SCENE(selectBareShape(true)), false},
    {"convertFrame", "convertSelectionToBezier:", SCENE(selectFrame()), false},
    // 6 stroke to bezier
    {"strokeOfBezier", "convertSelectionStrokeToBezier:", SCENE(selectStrokedBezier()), true},
    {"strokeOfStrokedOval", "convertSelectionStrokeToBezier:", SCENE(selectStrokedOval()), true},
    {"strokeOfUnstrokedOval", "convertSelectionStrokeToBezier:", SCENE(selectOval()), false},
    // 7 text to bezier
    {"textOfLabel", "convertSelectionTextToBezier:", SCENE(selectBareShape(true)), true},
    {"textOfEmptyShape", "convertSelectionTextToBezier:", SCENE(selectBareShape(false)), false},
    {"textOfBezier", "convertSelectionTextToBezier:", SCENE(selectBezier()), false},
    // 8 inset or expand
    {"insetRectangle", "insetOrExpand:", SCENE(selectRectangle()), true},
    {"insetGroup", "insetOrExpand:", SCENE(selectGroupOnly()), false},
    // 9 boolean operations
    {"booleanTwoOvals", "booleanOperation:", SCENE(selectTwoOvals()), true},
    {"booleanWithFrame", "booleanOperation:", SCENE(selectTwoOvalsAndFrame()), false},
    {"booleanOneOval", "booleanOperation:", SCENE(selectOval()), false},
    // 10 group, 11 ungroup
    {"groupRectangle", "group:", SCENE(selectRectangle()), true},
    {"groupFrame", "group:", SCENE(selectFrame()), false},
    {"ungroupGroup", "ungroup:", SCENE(selectGroupOnly()), true},
    {"ungroupRectangle", "ungroup:", SCENE(selectRectangle()), false},
    // 12 forward, 13 backward
    {"bringForwardBack", "bringForward:", SCENE(selectBackOfTwo()), true},
    {"bringToFrontFront", "bringToFront:", SCENE(selectFrontOfTwo()), false},
    {"sendToBackFront", "sendToBack:", SCENE(selectFrontOfTwo()), true},
    {"sendBackwardBack", "sendBackward:", SCENE(selectBackOfTwo()), false},
    // 14 to 22: the check mark mirrors a switch; always enabled.
    {"gridOn", "toggleGrid:", SCENE(allViewSwitchesOn()), true, 1},
    {"gridOff", "toggleGrid:", SCENE(allViewSwitchesOff()), true, 0},
    {"variablesOn", "toggleVariables:", SCENE(allViewSwitchesOn()), true, 1},
    {"variablesOff", "toggleVariables:", SCENE(allViewSwitchesOff()), true, 0},
    {"contoursOn", "toggleShowContourOrientation:", SCENE(allViewSwitchesOn()), true, 1},
    {"contoursOff", "toggleShowContourOrientation:", SCENE(allViewSwitchesOff()), true, 0},
    {"customGuidesOn", "toggleCustomGuides:", SCENE(allViewSwitchesOn()), true, 1},
    {"customGuidesOff", "toggleCustomGuides:", SCENE(allViewSwitchesOff()), true, 0},
    {"outlinesOn", "toggleDrawOutlinesOnly:", SCENE(allViewSwitchesOn()), true, 1},
    {"outlinesOff", "toggleDrawOutlinesOnly:", SCENE(allViewSwitchesOff()), true, 0},
    {"pixelGridOn", "toggleUsePixelGrid:", SCENE(allViewSwitchesOn()), true, 1},
    {"pixelGridOff", "toggleUsePixelGrid:", SCENE(allViewSwitchesOff()), true, 0},
    {"guidesOn", "toggleUseGuides:", SCENE(allViewSwitchesOn()), true, 1},
    {"guidesOff", "toggleUseGuides:", SCENE(allViewSwitchesOff()), true, 0},
    {"codeOn", "toggleDocumentCodePart:", SCENE(allViewSwitchesOn()), true, 1},
    {"codeOff", "toggleDocumentCodePart:", SCENE(allViewSwitchesOff()), true, 0},
    {"libraryOn", "toggleDocumentLibraryPart:", SCENE(allViewSwitchesOn()), true, 1},
    {"libraryOff", "toggleDocumentLibraryPart:", SCENE(allViewSwitchesOff()), true, 0},
    // 23 to 26: any selected canvas, while the canvas area is shown.
    {"copyTwoCanvases", "copy:", SCENE(selectTwoCanvases()), true},
    {"copyHidden", "copy:", SCENE(hideCanvasArea()), false},
    {"cutTwoCanvases", "cut:", SCENE(selectTwoCanvases()), true},
    {"cutHidden", "cut:", SCENE(hideCanvasArea()), false},
    {"duplicateTwoCanvases", "duplicate:", SCENE(selectTwoCanvases()), true},
    {"duplicateHidden", "duplicate:", SCENE(hideCanvasArea()), false},
    {"deleteOneCanvas", "delete:", SCENE(selectFrame()), true},
    {"deleteHidden", "delete:", SCENE(hideCanvasArea()), false},
    // 27 zoom
    {"zoomIn", "zoomIn:", SCENE(selectTwoCanvases()), true},
    {"zoomOutHidden", "zoomOut:", SCENE(hideCanvasArea()), false},
    {"zoomActualHidden", "zoomActual:", SCENE(hideCanvasArea()), false},
    // 29 display mode: the title names the next mode.
    {"displayMode0", "toggleDisplayMode:", SCENE(displayMode(0)), true, kUnchanged,
     "Switch to 2× Display"},
    {"displayMode1", "toggleDisplayMode:", SCENE(displayMode(1)), true, kUnchanged,
     "Switch to 3× Display"},
    {"displayMode3", "toggleDisplayMode:", SCENE(displayMode(3)), true, kUnchanged,
     "Switch to Infinite Density"},
    {"displayMode2", "toggleDisplayMode:", SCENE(displayMode(2)), true, kUnchanged,
     "Switch to 1× Display"},
    // 30 the "same size" canvas preset
    {"sameSizeMain", "addNewCanvas:", SCENE(mainCanvas320x568()), true, kUnchanged, "(320 × 568) Main", 1},
    {"sameSizeWithoutCanvas", "addNewCanvas:", SCENE(selectTwoCanvases()), true, kUnchanged,
     "(200 × 200) Default", 1},
    {"otherPreset", "addNewCanvas:", SCENE(selectTwoCanvases()), true, kUnchanged, nullptr, 2},
    // Actions the table does not know are enabled, even without a canvas.
    {"unknownAction", "orderFrontFontPanel:", SCENE(hideCanvasArea()), true},
};

// Adds the table row as a parameter. It is a class of its own because the TEST_F tests below use
// ValidationTest without one, and gtest does not let both kinds share a suite.
class MenuValidationTest : public ValidationTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(MenuValidationTest, EnablesAndMarksTheItem)
{
    const ValidationCase &c = GetParam();
    c.scene(*this);
    // All rows use the canvas size item, because the "addNewCanvas:" rows need an item that can
    // hold a size; for other actions it serves as an ordinary menu item.
    auto item = QMMenuItemCanvasSize::make(QStringLiteral("Item"), 1, 1, false);
    item->tag = c.tag;
    item->action = QString::fromLatin1(c.action);
    // Starts at a value that is neither on nor off, so a mark left alone can be told from one that
    // was set to 0.
    item->state = kUnchanged;
    EXPECT_EQ(document->validateMenuItem(*item), c.enabled);
    EXPECT_EQ(item->state, c.state);
    // The titles contain the × sign and are therefore read as UTF-8, while the action names are
    // plain ASCII.
    EXPECT_EQ(item->title, c.title ? QString::fromUtf8(c.title) : QStringLiteral("Item"));
}

// The row name becomes part of the test name, so it must be unique in the table and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, MenuValidationTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ValidationTest, SameSizePresetCarriesTheSelectedCanvasSize)
{
    mainCanvas320x568();
    // Starts at 0 by 0, so 320 and 568 can only have been written by validation.
    auto preset = QMMenuItemCanvasSize::make(QStringLiteral("Same"), 0, 0, false);
    // Tag 1 marks the preset that follows the selected canvas; in the table, the row with tag 2
    // keeps its title.
    preset->tag = 1;
    ASSERT_TRUE(document->validateMenuItem(*preset));
    EXPECT_EQ(preset->canvasWidth, 320);
    EXPECT_EQ(preset->canvasHeight, 568);

    // Several selected canvases: the default size.
    selectTwoCanvases();
    // The same item again, still holding 320 by 568: validation must overwrite the old size with
    // 200 by 200 and not leave it because no single canvas is selected.
    ASSERT_TRUE(document->validateMenuItem(*preset));
    EXPECT_EQ(preset->canvasWidth, 200);
    EXPECT_EQ(preset->canvasHeight, 200);
}

TEST_F(ValidationTest, NewCanvasItemFollowsTheSelectedDesk)
{
    auto canvasMenu = qm::MenuItem::make(QStringLiteral("Canvas"));
    auto item = qm::MenuItem::make(QStringLiteral("New"), QStringLiteral("newCanvasFromMenu:"));
    // The parent matters: the item is recognised as a "New" inside a "Canvas" menu, not by its
    // action alone.
    canvasMenu->addSubmenuItem(item);
    EXPECT_TRUE(document->validateMenuItem(*item));

    document->setShowCanvas(false);
    EXPECT_FALSE(document->validateMenuItem(*item));
    // Shown again, so that the next refusal can come only from the selected desk.
    document->setShowCanvas(true);

    selectControlDesk();
    EXPECT_FALSE(document->validateMenuItem(*item));
    // Elsewhere an item called "New" is not the canvas item.
    auto loose = qm::MenuItem::make(QStringLiteral("New"), QStringLiteral("newCanvasFromMenu:"));
    // The control desk is still selected, and this item has the same title and action as the one
    // just refused. The missing parent menu is the only difference, and it is enabled.
    EXPECT_TRUE(document->validateMenuItem(*loose));
}

TEST_F(ValidationTest, WithoutWindowPartsTheAreasCountAsHidden)
{
    // Both window helpers are removed, so validation has to manage with null for the areas and for
    // the view.
    document->setAreaVisibilityController(nullptr);
    document->setCanvasView(nullptr);
    auto code = qm::MenuItem::make(QStringLiteral("Code"), QStringLiteral("toggleDocumentCodePart:"));
    // Starts out checked, so the 0 expected below must be written by validation and cannot be a
    // leftover.
    code->state = 1;
    EXPECT_TRUE(document->validateMenuItem(*code));
    EXPECT_EQ(code->state, 0);
    // No view: the selection tool, so a lone bezier can be edited.
    selectBezier();
    EXPECT_TRUE(document->canEditSelection());
}

// ---- Selection queries ----------------------------------------------------------------------

TEST_F(ValidationTest, LoneFrameIsASelectionWithoutShapes)
{
    // A frame counts for hasSelection() but not as a shape, so the actions on shapes checked here
    // are all refused, while the table still allows it for "sharpen:" and "delete:".
    selectFrame();
    EXPECT_TRUE(document->hasSelection());
    EXPECT_FALSE(document->hasShapeSelection());
    EXPECT_TRUE(document->selectedShapesAndGroups().empty());
    EXPECT_FALSE(document->canFlipSelection());
    EXPECT_FALSE(document->canGroupSelection());
    EXPECT_FALSE(document->canChangeSelectionOrder());
    EXPECT_FALSE(document->canBringToFrontSelection());
    EXPECT_FALSE(document->canInsetOrExpandSelection());
    EXPECT_FALSE(document->canPerformBooleanOperationOnSelection());
}

TEST_F(ValidationTest, SetsFollowTheCanvasOrderAndLeaveFramesOut)
{
    auto group = addGroup();
    auto inner = addRectangle(0, 0, 10, 10, group.get());
    auto oval = addOval(20, 0, 10, 10);
    auto frame = addFrame(0, 0, 100, 100);
    // The set is built in an order unlike that of the canvas, so the order of the results below
    // cannot come from here.
    canvas->setSelection(setOf({frame, inner, oval, group}));

    const auto shapes = document->selectedShapes();
    // The frame is left out, and the oval comes before the rectangle although the rectangle's
    // group was added first: graphics directly on the canvas precede those inside a group.
    EXPECT_EQ(std::vector<QMGraphic::Ptr>(shapes.begin(), shapes.end()), (std::vector<QMGraphic::Ptr>{oval, inner}));
    const auto shapesAndGroups = document->selectedShapesAndGroups();
    EXPECT_EQ(std::vector<QMGraphic::Ptr>(shapesAndGroups.begin(), shapesAndGroups.end()),
              (std::vector<QMGraphic::Ptr>{group, oval, inner}));
    // A frame in the selection does not block reordering as long as there are shapes or groups
    // beside it; a lone frame does.
    EXPECT_TRUE(document->canChangeSelectionOrder());
}

TEST_F(ValidationTest, WithoutCurrentCanvasEverythingIsEmpty)
{
    // The first canvas still has its rectangle selected, but with two canvases selected none
    // counts as the current one, so the queries on graphics come back empty or false.
    selectTwoCanvases();
    EXPECT_TRUE(document->selectedShapes().empty());
    EXPECT_TRUE(document->selectedShapesAndGroups().empty());
    EXPECT_FALSE(document->hasSelection());
    EXPECT_FALSE(document->canSharpenSelection());
    EXPECT_FALSE(document->canUngroupSelection());
    // Deleting is the exception, because it can act on the selected canvases themselves and needs
    // no current one.
    EXPECT_TRUE(document->canDeleteSelection());
}

} // namespace
