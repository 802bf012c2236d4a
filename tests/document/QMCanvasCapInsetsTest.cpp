/*
 * Checks the cap lines of a canvas, two vertical and two horizontal positions that mark its
 * insets, under dragging, resizing, origin moves, undo and binding. Tests move lines on the
 * fixture's canvas and read back either raw positions or effective insets, and the insets depend
 * on the scissors mode set beforehand. The last test binds canvases through their desk and checks
 * that one drag reaches the bound ones and undoes as one step.
 */
#include "CanvasTestSupport.h"

namespace {

class CanvasCapInsetsTest : public CanvasTest {};

TEST_F(CanvasCapInsetsTest, DraggedVerticalCapsStayInsideAndApart)
{
    canvas->setSize(qm::Size(100, 100));
    struct Case {
        double a, b, left, right, answer;
    } cases[] = {
        {50, 50, 50, 51, 51},
        {100, 100, 99, 100, 99},
        {-20, 300, 0, 100, 100},
        {70.4, 20.6, 21, 70, 21},
    };
    // The answer is where the second argument ends up. For 70.4 and 20.6 the values round to 70
    // and 21, the smaller becomes the left line, and 21 is returned. For 100 and 100 there is no
    // room beyond the edge, so the lines take 99 and 100 and the answer is 99.
    for (const Case &c : cases) {
        EXPECT_EQ(canvas->setVerticalCap1(c.a, c.b), c.answer);
        EXPECT_EQ(canvas->capLeftPosition(), c.left);
        EXPECT_EQ(canvas->capRightPosition(), c.right);
    }
    EXPECT_EQ(canvas->setHorizontalCap1(100, 100), 99);
    EXPECT_EQ(canvas->capBottomPosition(), 99);
    EXPECT_EQ(canvas->capTopPosition(), 100);
}

TEST_F(CanvasCapInsetsTest, ShrinkingPastCrossingLinesPutsThemOnePointApartInsideTheCanvas)
{
    canvas->setCapLeftPosition(100);
    canvas->setCapRightPosition(110);
    canvas->setWidth(50);
    EXPECT_EQ(canvas->capLeftPosition(), 10);
    EXPECT_EQ(canvas->capRightPosition(), 11);
    canvas->setCapLeftPosition(45);
    canvas->setCapRightPosition(48);
    canvas->setWidth(1);
    EXPECT_EQ(canvas->capLeftPosition(), 0);
    EXPECT_EQ(canvas->capRightPosition(), 1);
}

TEST_F(CanvasCapInsetsTest, MovingTheOriginKeepsTheCapLinesOnTheCanvas)
{
    canvas->setOrigin(qm::Point(5, 0));
    EXPECT_EQ(canvas->capLeftPosition(), 5);
    EXPECT_EQ(canvas->capRightPosition(), 225);
    // With the insets switched on, both still read 10: the lines moved together with the canvas
    // edges, although the left one now stands at 5.
    canvas->setScissorsMode(3);
    EXPECT_EQ(canvas->capLeftEffectivePosition(), 10);
    EXPECT_EQ(canvas->capRightEffectivePosition(), 10);
}

TEST_F(CanvasCapInsetsTest, EffectiveInsetsFollowTheScissorsMode)
{
    canvas->setCapTopPosition(100);
    canvas->setCapBottomPosition(30);
    EXPECT_TRUE(canvas->hasZeroCaps()); // scissors mode 0
    canvas->setScissorsMode(1);
    EXPECT_EQ(canvas->capLeftEffectivePosition(), 10);
    EXPECT_EQ(canvas->capRightEffectivePosition(), 10);
    EXPECT_EQ(canvas->capTopEffectivePosition(), 0);
    EXPECT_EQ(canvas->capBottomEffectivePosition(), 0);
    canvas->setScissorsMode(3);
    // The top inset counts down from the upper edge, so a line at 100 gives 20, while the bottom
    // inset equals its position.
    EXPECT_EQ(canvas->capTopEffectivePosition(), 20);
    EXPECT_EQ(canvas->capBottomEffectivePosition(), 30);
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Scissors Mode");
    canvas->setDefaultCapPositions();
    EXPECT_TRUE(canvas->hasZeroCaps());
}

TEST_F(CanvasCapInsetsTest, EffectiveSettersInvertTheInsets)
{
    canvas->setScissorsMode(3);
    // Four different values, so that a setter writing to the wrong side would show.
    canvas->setCapLeftEffectivePosition(7);
    canvas->setCapRightEffectivePosition(8);
    canvas->setCapTopEffectivePosition(9);
    canvas->setCapBottomEffectivePosition(11);
    EXPECT_EQ(canvas->capLeftEffectivePosition(), 7);
    EXPECT_EQ(canvas->capRightEffectivePosition(), 8);
    EXPECT_EQ(canvas->capTopEffectivePosition(), 9);
    EXPECT_EQ(canvas->capBottomEffectivePosition(), 11);
}

TEST_F(CanvasCapInsetsTest, ADragOfOneLineIsOneUndoStep)
{
    QMUndoManager &undo = *document->undoManager();
    undo.beginUndoGrouping();
    for (double x : {20.0, 30.0, 40.0})
        canvas->setCapLeftPosition(x);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), "Change cap inset");
    // One undo must skip 30 and 20 and return to the position before the group.
    undo.undo();
    EXPECT_EQ(canvas->capLeftPosition(), 10);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CanvasCapInsetsTest, CapInsetsNeedAnImageMethod)
{
    EXPECT_FALSE(canvas->supportsCustomCapInsets());
    canvas->setUsage(3);
    EXPECT_TRUE(canvas->supportsCustomCapInsets());
}

TEST_F(CanvasCapInsetsTest, ACapLineMovedOnOneStateMovesOnEveryBoundState)
{
    auto highlighted = QMCanvas::canvasWithDesk(desk.get());
    auto other = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(highlighted);
    desk->addCanvas(other);
    for (const auto &c : {canvas, highlighted, other})
        c->setBounds(qm::Rect(0, 0, 100, 40));
    // Bound only after all three have equal bounds; the cap positions set next on one canvas must
    // therefore reach the other.
    desk->setSetsOfBoundedCanvases({QMDesk::CanvasSet{canvas, highlighted}});
    const double otherLeft = other->capLeftPosition();
    canvas->setCapBottomPosition(7);
    canvas->setCapTopPosition(33);
    canvas->setCapRightPosition(70);
    resetUndo(*document);

    QMUndoManager &undo = *document->undoManager();
    undo.beginUndoGrouping();
    for (double x : {20.0, 25.0})
        highlighted->setCapLeftPosition(x);
    undo.endUndoGrouping();
    for (const auto &c : {canvas, highlighted}) {
        EXPECT_EQ(c->capLeftPosition(), 25);
        EXPECT_EQ(c->capRightPosition(), 70);
        EXPECT_EQ(c->capTopPosition(), 33);
        EXPECT_EQ(c->capBottomPosition(), 7);
    }
    EXPECT_EQ(other->capLeftPosition(), otherLeft);
    // The desk's flag must be down again once the change has been passed on.
    EXPECT_FALSE(desk->updatingCanvasCapPositions());

    undo.undo();
    EXPECT_EQ(canvas->capLeftPosition(), 10);
    EXPECT_EQ(highlighted->capLeftPosition(), 10);
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
