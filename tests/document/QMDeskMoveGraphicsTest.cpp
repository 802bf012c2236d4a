/*
 * Moves graphics from one canvas to another with QMDesk::moveGraphics and checks that they stay
 * where they were on the desk, although their coordinates within the canvas change. SetUp puts the
 * two canvases at different desk positions and clears the undo history, so what is recorded or
 * undone afterwards belongs to the test. The tests cover a plain move with its undo, graphics
 * taken out of a rotated group, and calls that must change nothing. Places are compared in desk
 * coordinates through placeOnDesk.
 */
#include "CanvasTestSupport.h"
#include "library/QMLibrary.h"
#include "platform/KeyedArchiver.h"

namespace {

// The fixture's canvas (0, 0, 240, 120) is the source; the target lies elsewhere on the desk.
class DeskMoveGraphicsTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // With both canvases away from the desk's origin, a move that kept canvas coordinates
        // would show. A rectangle at (10, 20) lies at (-30, 45) on the desk, which is (-330, -5)
        // in the target.
        canvas->setPosition(qm::Point(-40, 25));
        target = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(target);
        target->setBounds(qm::Rect(300, 50, 200, 200));
        resetUndo(*document);
    }
    // Adds the canvas position to the rectangle in canvas space, which already accounts for
    // enclosing groups. The graphic must be on a QMCanvas.
    static qm::Rect placeOnDesk(const QMGraphic &graphic)
    {
        auto *canvasOfGraphic = dynamic_cast<QMCanvas *>(graphic.canvas());
        return graphic.rectInCanvasSpace().offsetBy(canvasOfGraphic->position().x, canvasOfGraphic->position().y);
    }
    // The bytes serve as a snapshot: equal archives before the move and after undo mean that the
    // encoded state came back completely.
    QByteArray archive(const std::shared_ptr<QMCanvas> &c) const
    {
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(c));
    }
    QStringList libraryColorNames() const
    {
        QStringList names;
        for (const auto &item : document->library()->allItems())
            names << item->name();
        return names;
    }
    // Converting through a rotated group leaves rounding errors, so exact equality would be too
    // strict.
    static void expectClose(const qm::Rect &a, const qm::Rect &b)
    {
        EXPECT_NEAR(a.origin.x, b.origin.x, 0.001);
        EXPECT_NEAR(a.origin.y, b.origin.y, 0.001);
        EXPECT_NEAR(a.size.width, b.size.width, 0.001);
        EXPECT_NEAR(a.size.height, b.size.height, 0.001);
    }

    std::shared_ptr<QMCanvas> target;
};

TEST_F(DeskMoveGraphicsTest, MovedGraphicsKeepTheirPlaceOnTheDeskAndBecomeTheSelection)
{
    auto moved = addRectangle(10, 20, 30, 40);
    auto stays = addRectangle(0, 0, 5, 5);
    auto resident = QMRectangle::rectangleWithCanvas(target.get());
    resident->setFrame(qm::Rect(0, 0, 10, 10));
    target->rootGroup()->addGraphic(resident);
    canvas->setSelection(QMCanvas::GraphicSet{moved, stays});
    resetUndo(*document);
    // The clash is a precondition: without it, the later check that the identifiers differ would
    // not show that the move assigns a fresh one.
    ASSERT_EQ(moved->identifier(), resident->identifier()); // both the first of their canvas
    const qm::Rect before = placeOnDesk(*moved);
    const QByteArray sourceBefore = archive(canvas), targetBefore = archive(target);
    const QStringList colorNames = libraryColorNames();

    // Created after the setup, so the single record expected below comes from the move alone.
    ChangeRecorder recorder(document.get());
    desk->moveGraphics({moved}, canvas.get(), target.get());
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(moved->canvas(), target.get());
    EXPECT_EQ(moved->group(), target->rootGroup());
    expectClose(placeOnDesk(*moved), before);
    EXPECT_NE(moved->identifier(), resident->identifier());
    EXPECT_EQ(target->selection().size(), 1u);
    EXPECT_TRUE(target->selection().contains(moved));
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    EXPECT_FALSE(canvas->selection().contains(moved));
    // The library items it uses come along as they are: the same library serves them.
    EXPECT_EQ(libraryColorNames(), colorNames);

    document->undoManager()->undo();
    EXPECT_EQ(archive(canvas), sourceBefore);
    EXPECT_EQ(archive(target), targetBefore);
    EXPECT_EQ(moved->canvas(), canvas.get());
    // One undo used up the whole history, so the move, the new identifier and the selection
    // changes form a single step.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(DeskMoveGraphicsTest, GraphicsOfNestedGroupsLandInTheTargetsRootWhereTheyWere)
{
    auto group = addGroup();
    auto inner = addRectangle(10, 10, 20, 20, group.get());
    auto other = addRectangle(50, 10, 20, 20, group.get());
    // The rotation and the offset make the frame inside the group differ from the place on the
    // desk, so copying the frame into the target's root would fail.
    group->setRotation(90);
    group->moveByOffset(qm::Point(15, -5));
    auto sibling = addRectangle(100, 0, 10, 10);
    const qm::Rect before = placeOnDesk(*inner);
    // The list mixes a nested graphic with one from the root and names inner twice. It still
    // arrives once: the target ends with two graphics, and the group keeps only the other
    // rectangle.
    desk->moveGraphics({inner, sibling, inner}, canvas.get(), target.get());
    expectClose(placeOnDesk(*inner), before);
    EXPECT_EQ(inner->group(), target->rootGroup());
    EXPECT_EQ(target->rootGroup()->shapesAndGroups().size(), 2u);
    EXPECT_EQ(group->shapesAndGroups().size(), 1u);
    EXPECT_EQ(target->selection().size(), 2u);
    (void)other;
}

TEST_F(DeskMoveGraphicsTest, OnlyGraphicsOfTheSourceBetweenTwoCanvasesOfTheDeskMove)
{
    auto rect = addRectangle(10, 20, 30, 40);
    auto elsewhere = QMCanvas::canvasWithDesk(document->addNewDesk().get());
    resetUndo(*document);
    ChangeRecorder recorder(document.get());
    // In turn: source and target are the same, the rectangle is not on the named source, the
    // target belongs to another desk, there is no target, and the only graphic is null. None of
    // them may leave a record.
    desk->moveGraphics({rect}, canvas.get(), canvas.get());
    desk->moveGraphics({rect}, target.get(), canvas.get());
    desk->moveGraphics({rect}, canvas.get(), elsewhere.get());
    desk->moveGraphics({rect}, canvas.get(), nullptr);
    desk->moveGraphics({nullptr}, canvas.get(), target.get());
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_EQ(rect->canvas(), canvas.get());
}

} // namespace
