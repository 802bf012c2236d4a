/*
 * Converts shapes, strokes and text to beziers and combines paths with boolean operations, all
 * through the document's commands. A typical test adds shapes to the canvas, selects them, keeps
 * the archived bytes, runs one command and then checks the resulting bezier, the selection and the
 * undo step. Geometry is compared by sampling which points lie inside each path, since the same
 * area can be described by different segments. Outlines and archives must be taken before the
 * command runs, because it normally replaces the shapes they come from.
 */
#include <cmath>
#include <functional>

#include "DocumentCommandTestSupport.h"
#include "common/ScopedModifiers.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"

namespace {

// Points sampled off the half-integer grid over both paths' bounds where exactly one of the
// two paths holds the point.
int containmentMismatches(const qm::BezierPath &a, const qm::BezierPath &b, int *samples = nullptr)
{
    // The union of both bounds is scanned, so area that only one of the paths covers is counted
    // whichever path it belongs to.
    const qm::Rect r = a.bounds().unionWith(b.bounds());
    int mismatches = 0;
    int count = 0;
    // Starting 2.37 below a whole number and stepping by 1 puts each sample at a fraction of .63:
    // for bounds starting at 0 these are -2.37, -1.37, -0.37, 0.63 and so on. Edges on whole or
    // half coordinates are therefore never hit, where inside and outside would be a matter of
    // rounding. The margin of about 2 also catches area outside the bounds.
    for (double y = std::floor(r.origin.y) - 2.37; y < r.origin.y + r.size.height + 2; y += 1) {
        for (double x = std::floor(r.origin.x) - 2.37; x < r.origin.x + r.size.width + 2; x += 1) {
            ++count;
            if (a.contains({x, y}) != b.contains({x, y}))
                ++mismatches;
        }
    }
    // The count lets a caller prove that the grid was large enough for a low number of mismatches
    // to mean something.
    if (samples)
        *samples = count;
    return mismatches;
}

bool near(qm::Point a, qm::Point b)
{
    return std::abs(a.x - b.x) < 0.001 && std::abs(a.y - b.y) < 0.001;
}

} // namespace

// ---- Conversions ------------------------------------------------------------------------------

TEST_F(DocumentCommandTest, EachShapeKindBecomesABezierOfTheSameOutlineKeepingNameAnchorAndSelection)
{
    // Each case makes its shape from the canvas alone; frame, colours, anchor and rotation are
    // applied in the loop, so the kinds differ only in outline and rotation.
    struct Case {
        const char *kind;
        std::function<std::shared_ptr<QMPathGraphic>(QMCanvas *)> make;
        double rotation;
    } cases[] = {
        {"rectangle", [](QMCanvas *c) { return QMRectangle::rectangleWithCanvas(c); }, 0},
        {"rounded rectangle",
         [](QMCanvas *c) {
             auto r = QMRoundedRectangle::roundedRectangleWithCanvas(c);
             r->setCornerRadius(12);
             return r;
         },
         0},
        {"oval", [](QMCanvas *c) { return QMOval::ovalWithCanvas(c); }, 0},
        {"rotated oval", [](QMCanvas *c) { return QMOval::ovalWithCanvas(c); }, 30},
        {"polygon",
         [](QMCanvas *c) {
             auto p = QMPolygon::polygonWithCanvas(c);
             p->setNumberOfSides(5);
             return p;
         },
         0},
        {"star", [](QMCanvas *c) { return QMStar::starWithCanvas(c); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        for (const auto &g : canvas->rootGroup()->shapesAndGroups())
            canvas->rootGroup()->removeGraphics({g.get()});
        auto shape = add(c.make(canvas.get()), qm::Rect(30, 20, 100, 60));
        shape->setName("Badge");
        shape->setFill(blue);
        shape->setStrokeColor(red);
        // The middle of the frame is (80, 50). An anchor away from it shows whether the conversion
        // carries the anchor over or merely puts it back in the centre.
        shape->setAnchorWithoutMovingCanvasShapeTo({45, 35});
        shape->setRotation(c.rotation);
        select({shape});
        // Outline and anchor are read now, since the selected shape is about to be replaced by the
        // bezier.
        const qm::BezierPath outline = shape->bezierPathForConversion();
        const qm::Point anchor = shape->anchor();
        // Taken after the whole setup, so undoing the single conversion step has to lead back to
        // exactly these bytes.
        const QByteArray before = document->archivedData();

        document->convertSelectionToBezier(nullptr);

        auto bezier = onlyBezier();
        ASSERT_NE(bezier, nullptr);
        EXPECT_EQ(bezier->name(), "Badge");
        EXPECT_TRUE(near(bezier->anchor(), anchor));
        EXPECT_EQ(bezier->fill(), blue);
        EXPECT_EQ(bezier->strokeColor(), red);
        EXPECT_EQ(canvas->selection().size(), 1u);
        EXPECT_TRUE(canvas->selection().contains(bezier));
        int samples = 0;
        // Up to three samples may differ, because a point very near a curved or slanted edge can
        // fall on either side once the outline is rebuilt.
        EXPECT_LE(containmentMismatches(outline, bezier->bezierPathForConversion(), &samples), 3);
        // A 100 by 60 outline at (30, 20) is sampled at 105 x positions and 65 y positions, 6825
        // points in all; far fewer would mean that a path had collapsed.
        EXPECT_GE(samples, 6000);
        expectOneUndoStepRestoring(before, "Convert Badge to Bezier");
    }
}

TEST_F(DocumentCommandTest, SeveralShapesKeepTheirPlacesAndNamesUnderThePluralUndoName)
{
    auto back = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(0, 0, 40, 40));
    auto middle = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(10, 10, 40, 40));
    auto front = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(20, 20, 40, 40));
    back->setName("Back");
    front->setName("Front");
    // The selection names the front shape first, while the results below must follow the stacking
    // order, with the unselected rectangle still between them as the same object.
    select({front, back});
    const QByteArray before = document->archivedData();

    document->convertSelectionToBezier(nullptr);

    const auto &members = canvas->rootGroup()->shapesAndGroups();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_NE(std::dynamic_pointer_cast<QMBezier>(members[0]), nullptr);
    EXPECT_EQ(members[0]->name(), "Back");
    EXPECT_EQ(members[1], middle);
    EXPECT_NE(std::dynamic_pointer_cast<QMBezier>(members[2]), nullptr);
    EXPECT_EQ(members[2]->name(), "Front");
    EXPECT_EQ(canvas->selection().size(), 2u);
    EXPECT_FALSE(canvas->selection().contains(middle));
    expectOneUndoStepRestoring(before, "Convert Shapes to Beziers");
}

TEST_F(DocumentCommandTest, TheStrokeOfARedStrokedBlueOvalBecomesARedFilledRingWithoutStroke)
{
    auto oval = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(0, 0, 100, 60));
    oval->setName("Ring");
    oval->setFill(blue);
    oval->setStrokeColor(red);
    // A width of 4 reaches 2 to each side of the outline. The ring thus spans -2 to 102 across,
    // which is 104 wide, and by the same sum 64 high.
    oval->setStrokeWidth(4);
    select({oval});
    const QByteArray before = document->archivedData();

    document->convertSelectionStrokeToBezier(nullptr);

    auto bezier = onlyBezier();
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->fill(), red);
    // The bezier still has a colour object for its stroke; it is the null colour, not a null
    // pointer, that stands for no stroke.
    EXPECT_TRUE(bezier->strokeColor()->isNull());
    const qm::BezierPath ring = bezier->bezierPathForConversion();
    EXPECT_TRUE(ring.contains({0, 30}));    // on the outline
    // The oval's right edge is at x = 100 and the stroke ends at 102, so 101.5 is inside the ring
    // and 103, tested below, is not.
    EXPECT_TRUE(ring.contains({101.5, 30})); // inside the outer half of the stroke
    EXPECT_FALSE(ring.contains({50, 30}));  // the hole
    EXPECT_FALSE(ring.contains({103, 30}));
    const qm::Rect r = ring.bounds();
    EXPECT_NEAR(r.origin.x, -2, 0.1);
    EXPECT_NEAR(r.size.width, 104, 0.1);
    EXPECT_NEAR(r.size.height, 64, 0.1);
    expectOneUndoStepRestoring(before, "Convert Ring Stroke to Bezier");
}

TEST_F(DocumentCommandTest, TextBecomesGlyphsFilledWithTheTextColourAndEndsTextEditing)
{
    auto box = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(0, 0, 200, 80));
    box->setName("Label");
    box->setFill(blue);
    box->setStrokeColor(red);
    box->setText("Hello");
    box->setFontSize(30);
    box->setFontColor(green);
    select({box});
    // Written straight into the field, so the view is in tool 4 without any of the work a tool
    // change might do. The conversion has to bring it back to 0.
    view.m_tool = 4;
    const QByteArray before = document->archivedData();

    document->convertSelectionTextToBezier(nullptr);

    auto bezier = onlyBezier();
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(view.tool(), 0);
    EXPECT_EQ(bezier->name(), "Label");
    EXPECT_EQ(bezier->fill(), green);
    EXPECT_TRUE(bezier->strokeColor()->isNull());
    const qm::Rect glyphs = bezier->rectInCanvasSpace();
    // Glyph sizes depend on the font in use, so only generous lower limits are checked, together
    // with the rule that the glyphs stay within the box.
    EXPECT_GT(glyphs.size.width, 40);
    EXPECT_GT(glyphs.size.height, 10);
    EXPECT_TRUE(qm::Rect(0, 0, 200, 80).containsRect(glyphs));
    // "Hello" has five letters with at least one contour each, so four or fewer would mean that a
    // letter went missing.
    EXPECT_GT(bezier->path()->contours().size(), 4u);
    expectOneUndoStepRestoring(before, "Convert Label Text to Bezier");
}

TEST_F(DocumentCommandTest, AShapeWithoutGlyphsStaysWhileTheOthersAreConverted)
{
    auto empty = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(0, 0, 50, 50));
    // Text of spaces only: it is not empty, yet it yields no outline to convert.
    empty->setText("   ");
    auto text = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(60, 0, 100, 50));
    text->setText("Ok");
    select({empty, text});

    document->convertSelectionTextToBezier(nullptr);

    const auto &members = canvas->rootGroup()->shapesAndGroups();
    ASSERT_EQ(members.size(), 2u);
    // The shape that could not be converted must be the same object in the same place, and it
    // stays selected beside the new bezier.
    EXPECT_EQ(members[0], empty);
    EXPECT_NE(std::dynamic_pointer_cast<QMBezier>(members[1]), nullptr);
    EXPECT_TRUE(canvas->selection().contains(empty));
    EXPECT_TRUE(canvas->selection().contains(members[1]));
}

TEST_F(DocumentCommandTest, AConversionThatConvertsNothingLeavesThePreviousUndoStepAlone)
{
    auto blank = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(0, 0, 50, 50));
    blank->setText(" ");
    select({blank});
    // Filling the shape last leaves a named step on the undo stack. A conversion that opened its
    // own step before finding out that there is nothing to convert would disturb that name.
    blank->setFill(red);
    QMUndoManager &undo = *document->undoManager();
    const QString previous = undo.undoActionName();
    ASSERT_FALSE(previous.isEmpty());
    const QByteArray before = document->archivedData();

    document->convertSelectionTextToBezier(nullptr);

    EXPECT_EQ(undo.undoActionName(), previous);
    EXPECT_EQ(document->archivedData(), before);
}

TEST_F(DocumentCommandTest, ConversionsInsideAGroupStayInTheGroup)
{
    auto group = addGroup();
    auto oval = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(10, 10, 30, 30), group.get());
    add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(50, 10, 30, 30), group.get());
    canvas->setActiveGroup(group.get());
    select({oval});

    document->convertSelectionToBezier(nullptr);

    ASSERT_EQ(group->shapesAndGroups().size(), 2u);
    // The bezier takes over the oval's slot at the front of the group's list, and the oval itself
    // no longer belongs to any group.
    EXPECT_NE(std::dynamic_pointer_cast<QMBezier>(group->shapesAndGroups().front()), nullptr);
    EXPECT_EQ(oval->group(), nullptr);
}

// ---- Boolean operations -------------------------------------------------------------------------

TEST_F(DocumentCommandTest, UnionKeepsLinesAndIntersectionDropsThem)
{
    // The command reads the operation from the sender's tag: 0 joins the paths and 1 keeps what
    // they share. Tag 2, used further below, subtracts.
    struct Case {
        int tag;
        bool keepsLine;
    } cases[] = {{0, true}, {1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        for (const auto &g : canvas->rootGroup()->shapesAndGroups())
            canvas->rootGroup()->removeGraphics({g.get()});
        auto oval = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(0, 0, 100, 100));
        oval->setFill(blue);
        // Runs through the oval at half height and sticks out 20 on each side. If it is kept, the
        // result spans -20 to 120, a width of 140; if it is dropped, the oval's own 0 to 100
        // remains.
        auto line = addLine({-20, 50}, {120, 50});
        select({oval, line});
        const qm::BezierPath ovalOutline = oval->bezierPathForConversion();
        const QByteArray before = document->archivedData();
        auto sender = tagged(c.tag);

        document->booleanOperation(&sender);

        auto bezier = onlyBezier();
        ASSERT_NE(bezier, nullptr);
        EXPECT_EQ(bezier->fill(), blue); // the backmost operand's style
        EXPECT_TRUE(canvas->selection().contains(bezier));
        EXPECT_EQ(canvas->selection().size(), 1u);
        const qm::BezierPath result = bezier->bezierPathForConversion();
        // A line encloses no area, so the same points must be inside as for the oval alone,
        // whether the line was kept or not.
        EXPECT_LE(containmentMismatches(ovalOutline, result), 3);
        // The line's ends lie outside the oval: only the kept line reaches them.
        const qm::Rect r = result.bounds();
        if (c.keepsLine) {
            EXPECT_NEAR(r.origin.x, -20, 0.01);
            EXPECT_NEAR(r.size.width, 140, 0.01);
        } else {
            EXPECT_NEAR(r.origin.x, 0, 0.05);
            EXPECT_NEAR(r.size.width, 100, 0.05);
        }
        // The anchor sits in the middle of the new bezier's frame.
        const qm::Rect frame = bezier->rectInGroupSpace();
        EXPECT_NEAR(bezier->anchorX(), frame.origin.x + frame.size.width / 2, 0.001);
        EXPECT_NEAR(bezier->anchorY(), frame.origin.y + frame.size.height / 2, 0.001);
        expectOneUndoStepRestoring(before, "Boolean Operation");
    }
}

TEST_F(DocumentCommandTest, DifferenceCutsTheFrontShapesOutOfTheBackmostWhateverTheSelectionOrder)
{
    // What is left of this square is 0 to 80 both ways: one rectangle takes everything from x = 80
    // on, the other everything from y = 80 on. Both overhang the square by 10 or more, so no outer
    // edges coincide.
    auto base = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(0, 0, 100, 100));
    auto right = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(80, -10, 40, 120));
    auto top = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(-10, 80, 120, 40));
    base->setFill(green);
    right->setFill(red);
    top->setFill(blue);
    // Selected from front to back, so taking the first selected shape as the base would subtract
    // from the wrong one. The order of adding makes the square the backmost.
    select({top, right, base});
    auto sender = tagged(2);

    document->booleanOperation(&sender);

    auto bezier = onlyBezier();
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->fill(), green);
    // No mismatch is allowed here, because all edges are straight and lie on whole coordinates
    // that the sample grid avoids.
    EXPECT_LE(containmentMismatches(qm::BezierPath::rect(qm::Rect(0, 0, 80, 80)), bezier->bezierPathForConversion()),
              0);
}

TEST_F(DocumentCommandTest, DisjointIntersectionBeepsAndChangesNothing)
{
    auto a = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(0, 0, 40, 40));
    // Starts at x = 100 while the other oval ends at 40, so the two share no area and the result
    // is empty.
    auto b = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(100, 0, 40, 40));
    select({a, b});
    const QByteArray before = document->archivedData();
    ChangeRecorder recorder(document.get());
    auto sender = tagged(1);

    document->booleanOperation(&sender);

    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(document->archivedData(), before);
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 2u);
}

TEST_F(DocumentCommandTest, WithoutSelectedPathGraphicsNothingHappensAndNothingBeeps)
{
    add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(0, 0, 40, 40));
    auto group = addGroup();
    add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(10, 0, 40, 40), group.get());
    // Only the group is selected. Its oval must not be picked up through it, nor the unselected
    // oval beside it, which leaves the command without operands; unlike an empty result, that
    // stays silent.
    select({group});
    const QByteArray before = document->archivedData();
    auto sender = tagged(0);

    document->booleanOperation(&sender);

    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(document->archivedData(), before);
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(DocumentCommandTest, HoldingOptionKeepsTheOperandsAndSelectsOnlyTheResult)
{
    auto a = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(0, 0, 60, 60));
    auto b = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(30, 0, 60, 60));
    select({a, b});
    auto sender = tagged(0);
    {
        // The key counts as held only inside this block; the modifiers are restored at its end,
        // before the checks run.
        ScopedModifiers option(QMMagnetController::OptionKey);
        document->booleanOperation(&sender);
    }
    const auto &members = canvas->rootGroup()->shapesAndGroups();
    // Both operands keep their places and the result goes on top of them, as the last member.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0], a);
    EXPECT_EQ(members[1], b);
    EXPECT_NE(std::dynamic_pointer_cast<QMBezier>(members[2]), nullptr);
    EXPECT_EQ(canvas->selection().size(), 1u);
    EXPECT_TRUE(canvas->selection().contains(members[2]));
    auto bezier = std::dynamic_pointer_cast<QMBezier>(members[2]);
    // The ovals span 0 to 60 and 30 to 90, so their union is 90 wide.
    EXPECT_NEAR(bezier->bezierPathForConversion().bounds().size.width, 90, 0.05);
}

TEST_F(DocumentCommandTest, BalancedReductionCombinesEveryPath)
{
    std::vector<qm::BezierPath> squares;
    // The squares start at 0, 10, 20, 30 and 40 and are 15 wide, so neighbours overlap by 5 and
    // the union ends at 40 + 15 = 55. Five is not a power of two, so combining in pairs leaves
    // some path without a partner in some round; losing it would show as a gap or a short end.
    for (int i = 0; i < 5; ++i)
        squares.push_back(qm::BezierPath::rect(qm::Rect(i * 10, 0, 15, 15)));
    const qm::BezierPath joined = QMDocument::binaryApplyBooleanOperation(0, squares);
    EXPECT_LE(containmentMismatches(joined, qm::BezierPath::rect(qm::Rect(0, 0, 55, 15))), 0);
    // Across, the ranges 0 to 15, 5 to 25 and 10 to 25 share 10 to 15; in height, 0 to 15 and 5 to
    // 25 share 5 to 15. That is the 5 by 10 rectangle expected below.
    const qm::BezierPath common = QMDocument::binaryApplyBooleanOperation(
        1, {squares[0], qm::BezierPath::rect(qm::Rect(5, 5, 20, 20)), squares[1]});
    EXPECT_LE(containmentMismatches(common, qm::BezierPath::rect(qm::Rect(10, 5, 5, 10))), 0);
    // The squares at 0 and 40 do not touch, so the intersection stays empty whatever the third one
    // covers.
    EXPECT_TRUE(QMDocument::binaryApplyBooleanOperation(1, {squares[0], squares[4], squares[1]}).isEmpty());
    // A single path has nothing to be combined with and comes back equal to itself, even for a
    // difference.
    EXPECT_EQ(QMDocument::binaryApplyBooleanOperation(2, {squares[3]}), squares[3]);
}
