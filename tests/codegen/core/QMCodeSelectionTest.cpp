/*
 * Checks how a generator widens the graphics it is given and sorts them into lists. selection()
 * holds the chosen graphics plus those they bring along, while graphics(), shapes() and frames()
 * present it filtered and in an order of their own. The tests build small canvases and compare
 * names.
 */
#include <gtest/gtest.h>

#include "CodeTestSupport.h"
#include "graphics/QMSymbol.h"

using qm::Rect;

namespace {

using QMCodeSelectionTest = CodeTest;

} // namespace

TEST_F(QMCodeSelectionTest, AMaskShapeBringsItsGroupAndTheGroupsVisibleMembers)
{
    auto group = groupIn("G");
    auto mask = rectangleAt("mask", Rect(0, 0, 40, 40), group.get());
    rectangleAt("member", Rect(5, 5, 10, 10), group.get());
    rectangleAt("hidden", Rect(8, 8, 10, 10), group.get())->setIsHidden(true);
    group->setClip(mask);
    rectangleAt("outside", Rect(100, 100, 10, 10));

    auto code = generator({mask});
    // The selection starts with what was chosen, while graphics() puts the group ahead of its
    // members. The group is also listed among the frames.
    EXPECT_EQ(namesOf(code->selection()), (QStringList{"mask", "G", "member"}));
    EXPECT_EQ(namesOf(code->graphics()), (QStringList{"G", "mask", "member"}));
    EXPECT_EQ(namesOf(code->frames()), QStringList{"G"});
}

TEST_F(QMCodeSelectionTest, APlainGroupBringsItsVisibleDescendantsAndASymbolNothing)
{
    auto outer = groupIn("outer");
    rectangleAt("a", Rect(0, 0, 10, 10), outer.get());
    auto inner = groupIn("inner", outer.get());
    rectangleAt("b", Rect(20, 20, 10, 10), inner.get());
    auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
    symbol->setName("symbol");
    symbol->setFrame(Rect(50, 50, 10, 10));
    canvas->rootGroup()->addGraphic(symbol);

    // Depth first: inner follows a, and b follows the group that holds it.
    EXPECT_EQ(namesOf(generator({outer})->selection()), (QStringList{"outer", "a", "inner", "b"}));
    EXPECT_EQ(namesOf(generator({symbol})->selection()), QStringList{"symbol"});
}

TEST_F(QMCodeSelectionTest, HiddenGraphicsStaySelectedButOutOfTheListsExceptHiddenFrames)
{
    auto shown = rectangleAt("shown", Rect(0, 0, 10, 10));
    auto hidden = rectangleAt("hidden", Rect(20, 0, 10, 10));
    hidden->setIsHidden(true);
    auto hiddenGroup = groupIn("hiddenGroup");
    // Not hidden itself; it drops out of the lists because its group is.
    auto insideHidden = rectangleAt("insideHidden", Rect(40, 0, 10, 10), hiddenGroup.get());
    hiddenGroup->setIsHidden(true);
    auto frame = frameAt("frame", Rect(200, 200, 10, 10));
    frame->setIsHidden(true);

    auto code = generator({shown, hidden, hiddenGroup, insideHidden, frame});
    EXPECT_TRUE(code->selection().contains(hidden));
    EXPECT_TRUE(code->selection().contains(insideHidden));
    EXPECT_EQ(namesOf(code->graphics()), QStringList{"shown"});
    EXPECT_EQ(namesOf(code->shapes()), QStringList{"shown"});
    EXPECT_EQ(namesOf(code->frames()), QStringList{"frame"});
}

TEST_F(QMCodeSelectionTest, ListsFollowTheCanvasWithGroupsBeforeFramesWhateverTheSelectionOrder)
{
    auto first = rectangleAt("first", Rect(0, 0, 10, 10));
    auto frame = frameAt("frame", Rect(300, 300, 50, 50));
    auto group = groupIn("group");
    auto inGroup = rectangleAt("inGroup", Rect(100, 100, 10, 10), group.get());
    auto last = rectangleAt("last", Rect(20, 0, 10, 10));

    // Selected in a scrambled order, so the lists can't owe theirs to it.
    auto code = generator({last, inGroup, frame, first, group});
    EXPECT_EQ(namesOf(code->shapes()), (QStringList{"first", "last", "inGroup"}));
    // Members of the canvas come before the content of groups, so last precedes inGroup although
    // it was created later. The group is listed before the frame, which was created first.
    EXPECT_EQ(namesOf(code->graphics()), (QStringList{"first", "group", "last", "frame", "inGroup"}));
    EXPECT_EQ(namesOf(code->frames()), (QStringList{"group", "frame"}));
}

TEST_F(QMCodeSelectionTest, ASelectedFrameBringsWhatResizesWithItThroughNestedFrames)
{
    auto outer = frameAt("outer", Rect(0, 0, 200, 200));
    auto inner = frameAt("inner", Rect(10, 10, 100, 100));
    auto deep = rectangleAt("deep", Rect(20, 20, 10, 10));
    auto direct = rectangleAt("direct", Rect(150, 150, 10, 10));
    // Runs from 150 to 160 across, inside outer but beyond inner, which ends at 110.
    auto onPoints = bezierThrough("onPoints", {{150, 20}, {160, 30}});
    auto elsewhere = rectangleAt("elsewhere", Rect(500, 500, 10, 10));
    // Secures the premise: deep belongs to inner, so selecting outer can reach it only through
    // that nested frame.
    ASSERT_EQ(deep->autoresizingFrameIgnoringAutoresizingInProgress(), inner.get());

    auto selection = generator({outer})->selection();
    for (const QMGraphic::Ptr &graphic : std::initializer_list<QMGraphic::Ptr>{inner, deep, direct, onPoints})
        EXPECT_TRUE(selection.contains(graphic)) << graphic->name().toStdString();
    EXPECT_FALSE(selection.contains(elsewhere));

    // The frames are passed in directly, so an empty selection will do; direct is missing because
    // it belongs to outer.
    EXPECT_EQ(namesOf(generator({})->allGraphicsDependingOnSomeOfFrames({inner})), QStringList{"deep"});
}
