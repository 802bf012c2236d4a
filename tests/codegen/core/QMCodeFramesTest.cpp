/*
 * Checks which frames the generator keeps, which groups it folds away, and which frame a graphic
 * is written relative to. Each test builds a small canvas, makes a generator for a selection, and
 * asks it by name through the fixture's helpers. Changes to the graphics are followed by a new
 * generator before the next questions. Names stand for graphics in the comparisons, with "none"
 * for a missing frame.
 */
#include <gtest/gtest.h>

#include "CodeTestSupport.h"

using qm::Rect;

namespace {

class QMCodeFramesTest : public CodeTest {
protected:
    // Empties the root group so that a test can build several canvases in turn. The pointers are
    // collected first, because removing while walking the group's list would change the list under
    // the loop.
    void clearCanvas()
    {
        std::vector<QMGraphic *> all;
        for (const auto &graphic : canvas->rootGroup()->shapesAndGroupsAndFrames())
            all.push_back(graphic.get());
        canvas->rootGroup()->removeGraphics(all);
    }
    // The frame that the graphic's coordinates are written against, after folding.
    QString frameName(QMCode &code, const QMGraphic &graphic)
    {
        QMGraphic *frame = code.frameOfGraphic(graphic);
        return frame ? frame->name() : QStringLiteral("none");
    }
    // What a frame or group ends up as: itself when it is kept, the frame it folds into, or
    // "none".
    QString effective(QMCode &code, const QMGraphic &graphic)
    {
        QMGraphic *frame = code.optimizedFrameForFrame(graphic);
        return frame ? frame->name() : QStringLiteral("none");
    }
    // A frame without nested frames may have no list at all; that reads as an empty list here, so
    // the tests can compare both alike.
    QStringList children(QMCode &code, const QMGraphic &frame)
    {
        const QMCode::Graphics *list = code.childrenOfFrame(frame);
        return list ? namesOf(*list) : QStringList();
    }
};

} // namespace

TEST_F(QMCodeFramesTest, AGraphicInASelectedFrameIsWrittenRelativeToIt)
{
    auto frame = frameAt("frame", Rect(0, 0, 100, 100));
    auto rect = rectangleAt("rect", Rect(10, 10, 20, 20));
    auto code = generator(wholeCanvas());
    EXPECT_EQ(frameName(*code, *rect), "frame");
    EXPECT_EQ(effective(*code, *frame), "frame");
    EXPECT_EQ(namesOf(code->rootFrames()), QStringList{"frame"});
    EXPECT_TRUE(code->optimizedUsedFrames().contains(frame));
}

TEST_F(QMCodeFramesTest, APlainGroupOutsideFramesFoldsAwayWithoutAFrame)
{
    auto group = groupIn("group");
    auto rect = rectangleAt("rect", Rect(10, 10, 20, 20), group.get());
    auto code = generator(wholeCanvas());
    // No frame surrounds the group, so folding it leaves nothing to stand in for it: the group and
    // the rectangle inside it both answer "none".
    EXPECT_TRUE(code->groupsOptimizedAway().contains(group->key()));
    EXPECT_EQ(effective(*code, *group), "none");
    EXPECT_EQ(frameName(*code, *rect), "none");
    EXPECT_TRUE(code->rootFrames().empty());
}

// A plain group in a frame folds into it while it is fixed to the frame's top left corner and
// keeps its size; a group that resizes stands for itself, nested under the frame.
TEST_F(QMCodeFramesTest, AGroupInAFrameFoldsUnlessItResizes)
{
    struct Case {
        bool flexibleWidth;
        QString rectFrame;
        QStringList rootFrames;
        QStringList childrenOfFrame;
    };
    for (const Case &c : {Case{false, "frame", {"frame"}, {}}, Case{true, "group", {"frame"}, {"group"}}}) {
        SCOPED_TRACE(c.flexibleWidth);
        // The loop reuses the fixture's canvas. Without this, the second round would still hold
        // the frame and group of the first, under the same names.
        clearCanvas();
        auto frame = frameAt("frame", Rect(0, 0, 200, 200));
        auto group = groupIn("group");
        auto rect = rectangleAt("rect", Rect(10, 10, 20, 20), group.get());
        group->setFlexibleWidth(c.flexibleWidth);
        // Both preconditions hold in either case, so the flexible width is the only thing that
        // decides between folding and nesting.
        ASSERT_EQ(group->frameCompatibility(), 2);
        ASSERT_EQ(group->autoresizingFrameIgnoringAutoresizingInProgress(), frame.get());

        auto code = generator({frame});
        EXPECT_EQ(frameName(*code, *rect), c.rectFrame);
        EXPECT_EQ(code->groupsOptimizedAway().contains(group->key()), !c.flexibleWidth);
        EXPECT_EQ(namesOf(code->rootFrames()), c.rootFrames);
        EXPECT_EQ(children(*code, *frame), c.childrenOfFrame);
    }
}

TEST_F(QMCodeFramesTest, ARotatedGroupIsNeverFoldedAndGivesNoFrameButFramesInsideItCount)
{
    // The group's space starts at its content's corner: the frame at the origin comes first.
    auto rotated = groupIn("rotated");
    auto inner = frameAt("inner", Rect(0, 0, 100, 100), rotated.get());
    auto inFrame = rectangleAt("inFrame", Rect(10, 10, 20, 20), rotated.get());
    // Outside the inner frame, which ends at 100, so it shows what a graphic gets from the rotated
    // group alone.
    auto direct = rectangleAt("direct", Rect(300, 300, 20, 20), rotated.get());
    auto plain = groupIn("plain", rotated.get());
    auto inPlain = rectangleAt("inPlain", Rect(400, 400, 20, 20), plain.get());
    rotated->setRotation(30);
    ASSERT_TRUE(rotated->needsTransformation());

    auto code = generator(wholeCanvas());
    EXPECT_FALSE(code->groupsOptimizedAway().contains(rotated->key()));
    // The plain group folds into the rotated one, which offers no frame, so its child ends up with
    // none either.
    EXPECT_TRUE(code->groupsOptimizedAway().contains(plain->key()));
    EXPECT_EQ(effective(*code, *rotated), "none");
    EXPECT_EQ(effective(*code, *plain), "none");
    EXPECT_EQ(frameName(*code, *direct), "none");
    EXPECT_EQ(frameName(*code, *inPlain), "none");
    EXPECT_EQ(frameName(*code, *inFrame), "inner");
    EXPECT_EQ(namesOf(code->rootFrames()), QStringList{"inner"});
}

TEST_F(QMCodeFramesTest, ABezierOnTwoFramesNeedsBothOnlyWhileItFullyFollowsFrames)
{
    auto left = frameAt("left", Rect(0, 0, 50, 50));
    auto right = frameAt("right", Rect(60, 0, 50, 50));
    // The first point lies in the left frame, which spans 0 to 50, and the second in the right
    // one, which spans 60 to 110.
    auto bezier = bezierThrough("bezier", {{10, 10}, {70, 30}});
    ASSERT_EQ(bezier->frameCompatibility(), 2);
    // The graphic as a whole belongs to the left frame. The right one is therefore kept for the
    // sake of the second point alone.
    ASSERT_EQ(bezier->autoresizingFrameIgnoringAutoresizingInProgress(), left.get());

    auto code = generator({left, right});
    EXPECT_TRUE(code->optimizedUsedFrames().contains(left));
    EXPECT_TRUE(code->optimizedUsedFrames().contains(right));

    bezier->setRotation(1); // now only its anchor follows its frame
    ASSERT_EQ(bezier->frameCompatibility(), 1);
    code = generator({left, right});
    EXPECT_TRUE(code->optimizedUsedFrames().contains(left));
    EXPECT_FALSE(code->optimizedUsedFrames().contains(right));
    EXPECT_EQ(namesOf(code->rootFrames()), QStringList{"left"});
}

// Needed frames nest by their own frame; both lists hold them in the reverse of the order of
// frames (groups first, then frames, each in canvas order).
TEST_F(QMCodeFramesTest, NeededFramesNestInTheReverseOfTheirOrder)
{
    // The frames come in the order a, b, a1, a2, with a1 and a2 lying inside a. Reversed that is
    // a2, a1, b, a, which splits into the roots b, a and the children a2, a1.
    auto a = frameAt("a", Rect(0, 0, 100, 100));
    auto b = frameAt("b", Rect(200, 0, 100, 100));
    auto a1 = frameAt("a1", Rect(10, 10, 30, 30));
    auto a2 = frameAt("a2", Rect(50, 50, 30, 30));
    rectangleAt("inA1", Rect(15, 15, 5, 5));
    rectangleAt("inA2", Rect(55, 55, 5, 5));
    rectangleAt("inB", Rect(210, 10, 5, 5));
    auto hidden = frameAt("hidden", Rect(500, 500, 10, 10));
    hidden->setIsHidden(true);

    auto code = generator(wholeCanvas());
    EXPECT_EQ(namesOf(code->rootFrames()), (QStringList{"b", "a"}));
    EXPECT_EQ(children(*code, *a), (QStringList{"a2", "a1"}));
    EXPECT_EQ(effective(*code, *hidden), "none"); // not selected: whole canvas means the visible graphics

    // Selecting the hidden frame directly brings it in, although it is hidden and holds no
    // graphic.
    code = generator({hidden});
    EXPECT_EQ(effective(*code, *hidden), "hidden");
}
