/*
 * Exercises the structural edits of a canvas: grouping, ungrouping, restacking, deleting,
 * replacing and moving graphics. The fixture draws five labelled graphics and turns a group's
 * content or a selection into a short string, so an expected order reads as text such as "AND|F".
 * Edits that must form one undo step go through a shared helper, which compares whole archives of
 * the canvas before, after, undone and redone; the undo stack has to be cleared before it is
 * called. The table-driven tests undo the edit at the end of each case, so the next case starts
 * from the same order.
 */
#include <functional>
#include <map>
#include <string>

#include "CanvasTestSupport.h"
#include "graphics/QMSymbol.h"
#include "platform/KeyedArchiver.h"

namespace {

// A root group holding A, B, C, D (back to front) and the frame F.
class CanvasStructureTest : public CanvasTest {
protected:
    // The base set-up runs first because the add helpers draw on its canvas. The order of the
    // calls fixes the stacking order that the labels stand for.
    void SetUp() override
    {
        CanvasTest::SetUp();
        a = addRectangle(0, 0, 10, 10);
        b = addRectangle(20, 0, 10, 10);
        c = addRectangle(40, 0, 10, 10);
        d = addRectangle(60, 0, 10, 10);
        f = addFrame(0, 0, 100, 50);
        labels = {{a.get(), 'A'}, {b.get(), 'B'}, {c.get(), 'C'}, {d.get(), 'D'}, {f.get(), 'F'}};
    }
    // Looks only among the five fixture members, so a label that a test adds later, such as 'E',
    // gives null here. Tests pass those graphics directly.
    QMGraphic::Ptr byLabel(char label) const
    {
        for (const auto &g : {QMGraphic::Ptr(a), QMGraphic::Ptr(b), QMGraphic::Ptr(c), QMGraphic::Ptr(d),
                              QMGraphic::Ptr(f)})
            if (labels.at(g.get()) == label)
                return g;
        return nullptr;
    }
    QMCanvas::GraphicSet setOfLabels(const std::string &text) const
    {
        QMCanvas::GraphicSet set;
        for (char label : text)
            set.insert(byLabel(label));
        return set;
    }
    // Shapes and groups, then "|" and the frames; unknown graphics are "N".
    std::string dump(const QMGroup &group) const
    {
        std::string text;
        for (const auto &g : group.shapesAndGroups())
            text += labels.count(g.get()) ? labels.at(g.get()) : 'N';
        text += '|';
        for (const auto &g : group.frames())
            text += labels.count(g.get()) ? labels.at(g.get()) : 'N';
        return text;
    }
    // Walks the canvas rather than the set, so the letters come in canvas order however the set
    // was filled, and a graphic that has left the canvas does not show up.
    std::string dump(const QMCanvas::GraphicSet &set) const
    {
        std::string text;
        for (const auto &g : canvas->allGraphics())
            if (set.contains(g))
                text += labels.count(g.get()) ? labels.at(g.get()) : 'N';
        return text;
    }
    // Comparing archives catches a difference in any archived property, not just in the order that
    // dump shows.
    QByteArray archive() const
    {
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(canvas));
    }
    // The edit reports once and is one undo step with the action name; undo gives back the
    // canvas exactly and redo the edited one.
    void expectOneUndoableStep(const std::function<void()> &edit, const QString &actionName)
    {
        // The stack must be empty on entry, as an older step would fail the check that nothing is
        // left after one undo. On return the edit is in force again as the sole step, so a caller
        // can take it back with one more undo.
        QMUndoManager &undo = *document->undoManager();
        const QByteArray before = archive();
        ChangeRecorder recorder(document.get());
        edit();
        EXPECT_EQ(recorder.records.size(), 1u);
        EXPECT_EQ(undo.undoActionName(), actionName);
        const QByteArray after = archive();
        // Without this, an edit that registers a step but alters nothing would pass the
        // comparisons after undo and redo.
        EXPECT_NE(after, before);
        undo.undo();
        EXPECT_EQ(archive(), before);
        EXPECT_FALSE(undo.canUndo());
        undo.redo();
        EXPECT_EQ(archive(), after);
    }

    std::shared_ptr<QMRectangle> a, b, c, d;
    std::shared_ptr<QMFrame> f;
    // Keyed by address, so a graphic added here must stay alive as long as its entry is used.
    std::map<const QMGraphic *, char> labels;
};

TEST_F(CanvasStructureTest, GroupingPutsTheNewGroupWhereTheTopmostGroupedGraphicWas)
{
    struct Case {
        std::string grouped;
        std::string root;  // afterwards
        std::string group; // the new group's content
    };
    // The group takes the place of the topmost grouped shape, counted after the others have left.
    // For "AD" that is D at index 3, which becomes 2 once A is gone, giving BCN. A frame has its
    // index in the frame list instead: F is at 0, and grouping it alone puts the group right after
    // A.
    const Case cases[] = {
        {"BC", "AND|F", "BC|"},
        {"AD", "BCN|F", "AD|"},
        {"DA", "BCN|F", "AD|"}, // the order of the set does not matter
        {"ABCD", "N|F", "ABCD|"},
        {"D", "ABCN|F", "D|"},
        {"BF", "ANCD|", "B|F"},
        {"F", "ANBCD|", "|F"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.grouped);
        // The selection is set before the stack is cleared, so the step under test holds the
        // grouping alone.
        canvas->setSelection(setOfLabels(test.grouped));
        resetUndo(*document);
        expectOneUndoableStep([&] { canvas->groupSelection(); }, "Group Selection");
        ASSERT_EQ(canvas->selection().size(), 1u);
        auto *group = dynamic_cast<QMGroup *>(canvas->selection().begin()->get());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(dump(*canvas->rootGroup()), test.root);
        EXPECT_EQ(dump(*group), test.group);
        EXPECT_EQ(group->group(), canvas->rootGroup());
        document->undoManager()->undo();
        EXPECT_EQ(dump(*canvas->rootGroup()), "ABCD|F");
    }
}

TEST_F(CanvasStructureTest, GroupingALoneFrameKeepsTheIndexWithinTheList)
{
    // With the rectangles gone the shape list is empty, so the group has to land at index 0 and
    // not after a first shape.
    canvas->rootGroup()->removeGraphics({a.get(), b.get(), c.get(), d.get()});
    resetUndo(*document);
    auto group = canvas->groupGraphics(setOfLabels("F"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dump(*canvas->rootGroup()), "N|");
    EXPECT_EQ(dump(*group), "|F");
}

TEST_F(CanvasStructureTest, GroupingLeavesGraphicsOfOtherGroupsAlone)
{
    auto inner = canvas->groupGraphics(setOfLabels("CD"));
    resetUndo(*document);
    // C now belongs to inner and not to the root, so only A goes into the new group.
    auto group = canvas->groupGraphics(QMCanvas::GraphicSet{a, c});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dump(*group), "A|");
    EXPECT_EQ(dump(*inner), "CD|");
    EXPECT_EQ(canvas->groupGraphics({}), nullptr);
}

TEST_F(CanvasStructureTest, UngroupingPutsTheMembersInTheGroupsPlaceOnTheCanvas)
{
    auto extra = addFrame(5, 5, 20, 20);
    labels[extra.get()] = 'E';
    auto group = canvas->groupGraphics(QMCanvas::GraphicSet{b, c, extra});
    ASSERT_EQ(dump(*group), "BC|E");
    // Rotating and shifting the group makes its members' places on the canvas differ from their
    // coordinates in the group. Ungrouping has to carry that transform over to them, so their
    // rectangles are taken here and compared afterwards, with a small tolerance for the rotation
    // arithmetic.
    group->setRotation(30);
    group->moveByOffset(qm::Point(7, -3));
    const qm::Rect placeOfB = b->rectInCanvasSpace();
    const qm::Rect placeOfC = c->rectInCanvasSpace();
    canvas->setSelection(QMCanvas::GraphicSet{group});
    resetUndo(*document);

    expectOneUndoableStep([&] { canvas->ungroupSelection(); }, "Ungroup Selection");
    EXPECT_EQ(dump(*canvas->rootGroup()), "ABCD|FE");
    EXPECT_EQ(dump(canvas->selection()), "BCE");
    EXPECT_TRUE(group->isEmpty());
    for (auto [graphic, place] : {std::pair{b.get(), placeOfB}, std::pair{c.get(), placeOfC}}) {
        const qm::Rect now = graphic->rectInCanvasSpace();
        EXPECT_NEAR(now.origin.x, place.origin.x, 0.001);
        EXPECT_NEAR(now.origin.y, place.origin.y, 0.001);
        EXPECT_NEAR(now.size.width, place.size.width, 0.001);
        EXPECT_NEAR(now.size.height, place.size.height, 0.001);
    }
}

TEST_F(CanvasStructureTest, UngroupingTheSelectionLeavesSymbolsAndFramesAlone)
{
    auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
    symbol->setFrame(qm::Rect(0, 0, 20, 20));
    canvas->rootGroup()->addGraphic(symbol);
    auto group = canvas->groupGraphics(setOfLabels("AB"));
    // A selection of just a symbol and a frame must leave neither a change record nor an undo
    // step. When the group joins them below, it alone comes apart, and the selection becomes its
    // former members without the symbol and F.
    canvas->setSelection(QMCanvas::GraphicSet{symbol, f});
    resetUndo(*document);
    ChangeRecorder recorder(document.get());
    canvas->ungroupSelection();
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_EQ(symbol->group(), canvas->rootGroup());

    canvas->setSelection(QMCanvas::GraphicSet{symbol, group, f});
    canvas->ungroupSelection();
    EXPECT_EQ(dump(*canvas->rootGroup()), "ABCDN|F"); // the symbol shows as N
    EXPECT_EQ(dump(canvas->selection()), "AB");
}

TEST_F(CanvasStructureTest, UngroupingTheActiveGroupLeavesTheParentActive)
{
    auto group = canvas->groupGraphics(setOfLabels("AB"));
    // The group about to be dissolved is also the active one, so the canvas has to fall back to
    // its parent, here the root.
    canvas->setActiveGroup(group.get());
    canvas->ungroupGroup(group.get());
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    EXPECT_EQ(dump(canvas->selection()), "AB");
    canvas->ungroupGroup(canvas->rootGroup()); // the root has no place to go
    EXPECT_EQ(dump(*canvas->rootGroup()), "ABCD|F");
}

TEST_F(CanvasStructureTest, StackingOrderTable)
{
    using Operation = void (QMCanvas::*)(const QMCanvas::GraphicSet &);
    struct Case {
        Operation operation;
        QString actionName;
        std::string moved;
        std::string expected;
    };
    // Several graphics move as one block and keep their order among themselves. Bringing A and C
    // forward puts the block just above D, the neighbour over C: ABCD becomes BDAC, not BADC as
    // separate steps would give. Sending B and D backward mirrors this, with the block going below
    // A.
    const Case cases[] = {
        {&QMCanvas::bringToFront, "Bring to Front", "B", "ACDB|F"},
        {&QMCanvas::bringToFront, "Bring to Front", "CA", "BDAC|F"},
        {&QMCanvas::sendToBack, "Send to Back", "C", "CABD|F"},
        {&QMCanvas::sendToBack, "Send to Back", "DB", "BDAC|F"},
        {&QMCanvas::bringForward, "Bring Forward", "B", "ACBD|F"},
        {&QMCanvas::bringForward, "Bring Forward", "AC", "BDAC|F"},
        {&QMCanvas::sendBackward, "Send Backward", "C", "ACBD|F"},
        {&QMCanvas::sendBackward, "Send Backward", "BD", "BDAC|F"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.actionName.toStdString() + " " + test.moved);
        resetUndo(*document);
        expectOneUndoableStep([&] { (canvas.get()->*test.operation)(setOfLabels(test.moved)); }, test.actionName);
        EXPECT_EQ(dump(*canvas->rootGroup()), test.expected);
        document->undoManager()->undo();
    }
}

TEST_F(CanvasStructureTest, StackingOrderReachesIntoNestedGroups)
{
    auto group = canvas->groupGraphics(setOfLabels("BC"));
    // B moves among its siblings only: BC becomes CB, and the group keeps its place in the root.
    canvas->bringToFront(setOfLabels("B"));
    EXPECT_EQ(dump(*group), "CB|");
    EXPECT_EQ(dump(*canvas->rootGroup()), "AND|F");
}

TEST_F(CanvasStructureTest, DeletingNamesTheStepAfterTheGraphic)
{
    canvas->setSelection(setOfLabels("BC"));
    resetUndo(*document);
    // One deleted graphic is named in the action, two give a general title, and deleting the
    // selection has its own. The name is read as an argument, before the edit runs.
    expectOneUndoableStep([&] { canvas->deleteGraphics(setOfLabels("B")); },
                          QStringLiteral("Delete %1").arg(b->name()));
    EXPECT_EQ(dump(*canvas->rootGroup()), "ACD|F");
    EXPECT_EQ(dump(canvas->selection()), "C");
    EXPECT_EQ(b->group(), nullptr);

    resetUndo(*document);
    expectOneUndoableStep([&] { canvas->deleteGraphics(setOfLabels("AF")); }, "Delete Graphics");
    EXPECT_EQ(dump(*canvas->rootGroup()), "CD|");

    resetUndo(*document);
    // C is still selected from the first step, so this deletes C and leaves D.
    expectOneUndoableStep([&] { canvas->deleteSelection(); }, "Delete Selection");
    EXPECT_EQ(dump(*canvas->rootGroup()), "D|");
    EXPECT_TRUE(canvas->selection().empty());
}

TEST_F(CanvasStructureTest, DeletingRemovesOnlyMembersOfTheActiveGroup)
{
    auto group = canvas->groupGraphics(setOfLabels("BC"));
    canvas->setActiveGroup(group.get());
    canvas->deleteGraphics(setOfLabels("AC"));
    EXPECT_EQ(dump(*group), "B|");
    EXPECT_EQ(dump(*canvas->rootGroup()), "AND|F");
}

TEST_F(CanvasStructureTest, NothingToDoLeavesTheUndoStackAlone)
{
    canvas->setSelection({});
    resetUndo(*document);
    ChangeRecorder recorder(document.get());
    canvas->groupSelection();
    canvas->deleteSelection();
    canvas->bringToFront({});
    canvas->deleteGraphics({});
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(CanvasStructureTest, ReplacingAShapeIsOneChange)
{
    auto replacement = QMRectangle::rectangleWithCanvas(canvas.get());
    labels[replacement.get()] = 'R';
    canvas->setSelection(setOfLabels("B"));
    resetUndo(*document);
    ChangeRecorder recorder(document.get());
    // D is already on the canvas, above C. As part of the replacement it moves to B's place, right
    // after the new R, so the result is ARDC with no second D, and the insertion and the move
    // count as one change.
    canvas->replaceShape(b.get(), {replacement, d});
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(dump(*canvas->rootGroup()), "ARDC|F");
    EXPECT_EQ(dump(canvas->selection()), "RD");
}

TEST_F(CanvasStructureTest, MovingGraphicsMovesOnlyRootMembers)
{
    auto group = canvas->groupGraphics(setOfLabels("CD"));
    resetUndo(*document);
    ChangeRecorder recorder(document.get());
    // C sits inside the group, so it stays at x 40 although it is in the set, while A goes from
    // (0, 0) to (5, 7).
    canvas->moveGraphics(QMCanvas::GraphicSet{a, c}, qm::Point(5, 7));
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(a->rectInCanvasSpace().origin, qm::Point(5, 7));
    EXPECT_EQ(c->rectInCanvasSpace().origin, qm::Point(40, 0));
}

} // namespace
