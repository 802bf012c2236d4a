/*
 * Checks that repeated moves of a canvas within one undo group are undone in a single step, back
 * to the origin it had before the group. Each canvas keeps its own starting value, and the merging
 * ends with the group, so a move in the next group is a separate step.
 */
#include "DocumentTestSupport.h"

#include "platform/Point.h"

namespace {

class CoalescingTest : public DocumentTest {};

TEST_F(CoalescingTest, RepeatedChangesInOneGroupUndoToTheValueBeforeTheGroup)
{
    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    auto other = document->addNewDesk()->canvases().front();
    QMUndoManager &undo = *document->undoManager();
    resetUndo(*document);
    const qm::Point start = canvas->origin(), otherStart = other->origin();

    undo.beginUndoGrouping();
    canvas->setOrigin({10, 0});
    canvas->setOrigin({20, 0});
    canvas->setOrigin({30, 5});
    other->setOrigin({7, 7});
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), "Move Graphic");

    undo.beginUndoGrouping(); // after the group closes the next change registers again
    canvas->setOrigin({40, 0});
    undo.endUndoGrouping();

    undo.undo();
    EXPECT_EQ(canvas->origin(), qm::Point(30, 5));
    undo.undo();
    EXPECT_EQ(canvas->origin(), start);
    EXPECT_EQ(other->origin(), otherStart); // the other canvas registered its own inverse
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    // Redo restores the group's final value, (30, 5), without stopping at (10, 0) or (20, 0).
    EXPECT_EQ(canvas->origin(), qm::Point(30, 5));
    EXPECT_EQ(other->origin(), qm::Point(7, 7));
}

} // namespace
