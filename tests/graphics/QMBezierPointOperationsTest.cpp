/*
 * Runs the commands that act on a bezier's points and contours and checks the outcome mainly on
 * the canvas. Points are mapped through canvasFromShapeTransform and keyed by identifier, so a
 * comparison still works when an anchor moves, a transformation is baked in or contours end up in
 * different beziers. The transformation tests build and transform a bezier, settle it, record
 * where it is drawn, run the command, end the batch and compare. Segment commands read the
 * insertion point, tolerance and safe margin, so these are set before a menu is filled or an
 * action performed.
 */
#include <gtest/gtest.h>

#include <map>

#include "BezierTestSupport.h"
#include "common/TestViewTransformer.h"
#include "artwork/QMStylebook.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "platform/qt/QtImage.h"

using pathmodel::expectPoint;
using pathmodel::makePath;
using pathmodel::polyline;

namespace {

// The canvas's hovered handle: the central handle of a point of the bezier.
void hoverPoint(BezierFixture &f, QMBezier &b, std::int64_t index, std::int64_t contour = 0)
{
    // The handle comes straight from the path's stored position, so no mouse point or view
    // transform is involved.
    f.canvas.hovered = QMBezierControlPointGizmo::gizmoAtPosition(b.path()->positionOfPointAtIndex(index, contour),
                                                                  index, contour, QMControlPointTypeCentral, &b);
    // The owner is given as a plain address, so the bezier has to outlive any use of this hover.
    f.canvas.hoveredOwner = &b;
}

// Points that share an identifier would collapse into one entry. Paths with several contours
// therefore start each polyline at its own number, such as 0, 3 and 6.
std::map<std::int64_t, qm::Point> pointsOnCanvas(const QMBezier &b)
{
    std::map<std::int64_t, qm::Point> points;
    for (const auto &contour : b.path()->contours())
        for (const auto &point : contour)
            points[point->identifier()] = b.canvasFromShapeTransform().apply(point->position());
    return points;
}

// Sizes are compared first, so an extra point fails as well as a missing one. The lookup is
// asserted before at(), which would throw for an absent identifier. A failed assertion leaves this
// helper but not the calling test.
void expectPointsStayOnCanvas(const std::map<std::int64_t, qm::Point> &actual, const std::map<std::int64_t, qm::Point> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto &[identifier, position] : expected) {
        ASSERT_TRUE(actual.count(identifier)) << identifier;
        expectPoint(actual.at(identifier), position, 1e-9);
    }
}

// A separator is written as "-", so one list comparison covers the titles, their order and the
// grouping.
QStringList titles(const qm::MenuItem &menu)
{
    QStringList result;
    for (const auto &item : menu.submenu)
        result << (item->isSeparator ? QStringLiteral("-") : item->title);
    return result;
}

} // namespace

TEST(QMBezierPointOperations, ContextMenuOffersWhatTheHoverAndTheEditingStateAllow)
{
    struct Case {
        const char *name;
        bool edited;
        std::vector<std::int64_t> selected;
        int hovered; // point index, -1 for none
        qm::Point insertionPoint;
        bool transformed;
        QStringList expected;
        std::vector<std::int64_t> selectedAfter;
    };
    // The first two cases differ in whether the hovered point belongs to the selection. Hovering
    // point 1 with 0 selected replaces the selection by {1}, and the menu is about that point;
    // with {0, 1, 2} selected the selection stays, and merging is offered instead of removing or
    // duplicating.
    const std::vector<Case> cases = {
        {"an unselected hovered point is selected alone first", true, {0}, 1, {}, false,
         {"Make Point Round", "Remove Point and Open Path", "Duplicate Point and Open Path", "-", "Reverse Path"}, {1}},
        {"a hovered point among several selected", true, {0, 1, 2}, 1, {}, false,
         {"Make Point Round", "Merge Points", "-", "Reverse Path"}, {0, 1, 2}},
        {"a hovered segment while editing", true, {}, -1, {5, 0}, false,
         {"Remove Segment", "Split Segment", "-", "Reverse Path"}, {}},
        {"outside editing, untransformed", false, {}, -1, {}, false, {"Edit Bezier"}, {}},
        {"outside editing, turned", false, {}, -1, {}, true,
         {"Apply Transformation", "Break Into Multiple Beziers", "-", "Edit Bezier"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BezierFixture f;
        // The turned case has two contours, a closed one with identifiers 0 to 3 and an open one
        // starting at 4, so there is something to break apart.
        auto b = f.bezier(c.transformed ? makePath({polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 0),
                                                    polyline({{20, 0}, {30, 0}}, false, 4)})
                                        : pathmodel::square(10));
        if (c.transformed)
            b->setRotation(30);
        if (c.edited) {
            // Selecting no points is enough to enter editing, which the segment case relies on
            // because its selection stays empty. The wanted points are then set through
            // setSelection.
            BezierFixture::select(*b, {});
            QMBezier::ControlPoints selection;
            for (std::int64_t i : c.selected)
                selection.push_back(f.point(*b, i));
            b->setSelection(selection);
        }
        if (c.hovered >= 0)
            hoverPoint(f, *b, c.hovered);
        // The segment case uses (5, 0), the middle of the square's first side. It is 5 away from
        // both corners and so clear of the margin of 2.
        b->setPotentialInsertionModelPoint(c.insertionPoint);
        b->setCurrentInsertionTolerance(3);
        b->setCurrentInsertionSafeMargin(2);

        auto menu = qm::MenuItem::make(QStringLiteral("menu"));
        b->populatePopUpMenu(*menu);
        EXPECT_EQ(titles(*menu), c.expected);
        std::vector<std::int64_t> selectedAfter;
        for (const QMControlPoint &p : b->selection())
            selectedAfter.push_back(p.index);
        // The order within the selection is not part of what is checked.
        std::sort(selectedAfter.begin(), selectedAfter.end());
        EXPECT_EQ(selectedAfter, c.selectedAfter);
        for (const auto &item : menu->submenu) {
            if (item->isSeparator)
                continue;
            // Every command names the bezier, except the edit command the view runs.
            if (item->action == QLatin1String("edit"))
                EXPECT_FALSE(item->representedObject.has_value());
            else
                EXPECT_EQ(std::any_cast<std::weak_ptr<QMBezier>>(item->representedObject).lock(), b);
        }
    }
}

TEST(QMBezierPointOperations, MenuItemsCarryThePointIcons)
{
    BezierFixture f;
    auto b = f.bezier(pathmodel::square(10));
    BezierFixture::select(*b, {});
    b->setPotentialInsertionModelPoint({5, 0});
    b->setCurrentInsertionTolerance(3);
    b->setCurrentInsertionSafeMargin(2);
    auto menu = qm::MenuItem::make(QStringLiteral("menu"));
    b->populatePopUpMenu(*menu);
    // A null image stands for a command without an icon.
    const std::map<QString, qm::Image> expected = {
        {"Remove Segment", QMStylebook::imageOfBezierIconRemoveSegment()},
        {"Split Segment", QMStylebook::imageOfBezierIconSplitSegment()},
        {"Reverse Path", qm::Image()},
    };
    for (const auto &item : menu->submenu) {
        if (item->isSeparator)
            continue;
        // Asserted first because at() throws for a title that is not in the table.
        ASSERT_TRUE(expected.count(item->title)) << item->title.toStdString();
        const qm::Image &image = expected.at(item->title);
        EXPECT_EQ(item->image.isNull(), image.isNull()) << item->title.toStdString();
        if (!image.isNull()) {
            // Compared as QImage, so equal pixels count even when the two images are separate
            // objects.
            EXPECT_EQ(qm::toQImage(item->image), qm::toQImage(image)) << item->title.toStdString();
        }
    }
}

TEST(QMBezierPointOperations, SplitSegmentOpensTheContourWithTwoPointsAtTheSplit)
{
    BezierFixture f;
    auto b = f.bezier(pathmodel::square(10));
    BezierFixture::select(*b, {});
    // Half a unit off the side and within the tolerance of 3, so the split lands on the projected
    // point (5, 0).
    b->setPotentialInsertionModelPoint({5, 0.5});
    b->setCurrentInsertionTolerance(3);
    b->setCurrentInsertionSafeMargin(2);
    // The action name selects the command and the title is just a label, as the unknown name at
    // the end of this test shows by being refused.
    auto item = qm::MenuItem::make(QStringLiteral("Split Segment"), QStringLiteral("addTwoPointsAndOpenPathBetweenThem"));
    ASSERT_TRUE(b->performMenuAction(*item));

    ASSERT_EQ(b->path()->numberOfContours(), 1);
    EXPECT_FALSE(b->path()->areAllContoursClosed());
    auto positions = pathmodel::positions(*b->path(), 0);
    // Four corners plus two coinciding points, one for either end of the opened contour.
    ASSERT_EQ(positions.size(), 6u);
    int atSplit = 0;
    for (qm::Point p : positions)
        atSplit += std::abs(p.x - 5) < 1e-9 && std::abs(p.y) < 1e-9;
    EXPECT_EQ(atSplit, 2);
    EXPECT_EQ(f.undoSteps(), 1);
    // undoSteps() has taken the split back, so the contour has its four points again.
    EXPECT_EQ(b->path()->numberOfPointsInContour(0), 4);
    EXPECT_FALSE(b->performMenuAction(*qm::MenuItem::make(QStringLiteral("x"), QStringLiteral("cut"))));
}

TEST(QMBezierPointOperations, ApplyTransformationKeepsTheDrawingAndClearsTheTransform)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped canvas" : "plain canvas");
        BezierFixture f;
        f.canvas.flipped = flipped;
        // The triangle lies away from the path's origin, so turning or scaling about the wrong
        // point would show up as a shift.
        auto b = f.bezier(makePath({polyline({{3, 4}, {13, 4}, {8, 12}}, true, 0)}));
        b->setAnchorX(40);
        b->setAnchorY(-7);
        b->setRotation(90);
        b->setScaleX(2);
        // A negative factor mirrors as well as shrinks, so the baked path has to take over the
        // reflection too.
        b->setScaleY(-0.5);
        f.settle();
        // Recorded after settling and before the command, while the transformation is still held
        // apart from the path.
        auto before = pointsOnCanvas(*b);

        b->applyTransformation();
        BezierFixture::endBatch(*b);
        EXPECT_EQ(b->rotation(), 0);
        EXPECT_EQ(b->scaleX(), 1);
        EXPECT_EQ(b->scaleY(), 1);
        EXPECT_FALSE(b->isLocallyTransformed());
        // The comparison goes by identifier, so the three points must also carry the numbers 0 to
        // 2 afterwards.
        expectPointsStayOnCanvas(pointsOnCanvas(*b), before);
    }
}

TEST(QMBezierPointOperations, SplittingATurnedAndScaledBezierKeepsEveryContourWhereItWasDrawn)
{
    BezierFixture f;
    // The contours use the identifiers 0 to 2, 3 to 5 and 6 to 7, with none repeated, so the
    // points of all pieces can later share one map.
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}, {10, 5}}, true, 0),
                                polyline({{30, 20}, {40, 20}, {35, 30}}, true, 3),
                                polyline({{-20, 40}, {-5, 45}}, false, 6)}));
    b->setAnchorX(17);
    b->setAnchorY(-4);
    b->setRotation(35);
    b->setScaleX(2);
    b->setScaleY(-0.5);
    f.settle();
    auto before = pointsOnCanvas(*b);

    auto item = qm::MenuItem::make(QStringLiteral("Break"), QStringLiteral("breakIntoMultipleBeziers"));
    ASSERT_TRUE(b->performMenuAction(*item));
    std::map<std::int64_t, qm::Point> after;
    // The original bezier keeps one contour and two new beziers join it in the root.
    ASSERT_EQ(f.root->members.size(), 3u);
    for (const auto &member : f.root->members) {
        auto piece = std::dynamic_pointer_cast<QMBezier>(member);
        ASSERT_TRUE(piece);
        BezierFixture::endBatch(*piece);
        // merge() takes over the keys that are not yet present, so together the pieces have to
        // give back all eight identifiers.
        after.merge(pointsOnCanvas(*piece));
    }
    expectPointsStayOnCanvas(after, before);
}

TEST(QMBezierPointOperations, SteppingAndNudgingFollowTheEditingState)
{
    BezierFixture f;
    auto b = f.bezier(pathmodel::square(10));
    b->setScaleX(2);
    f.settle();
    // Outside editing, stepping to the next point leaves the selection empty.
    b->selectSubsequentPathPoint();
    EXPECT_TRUE(b->path()->selectedControlPoints().empty());

    // Outside editing a nudge moves the whole bezier by the canvas offset.
    auto before = pointsOnCanvas(*b);
    b->fineMoveByOffset({1, 2});
    for (const auto &[identifier, position] : pointsOnCanvas(*b))
        expectPoint(position, {before[identifier].x + 1, before[identifier].y + 2});

    // While editing it moves the selected point, in canvas units through the scale.
    BezierFixture::select(*b, {f.point(*b, 0)});
    b->selectSubsequentPathPoint();
    ASSERT_EQ(b->selection().size(), 1u);
    EXPECT_EQ(b->selection().front().index, 1);
    before = pointsOnCanvas(*b);
    // With a horizontal scale of 2, one canvas unit is half a unit in the path.
    b->fineMoveByOffset({1, 0});
    auto after = pointsOnCanvas(*b);
    // The step went from index 0 to index 1, so this is the one point expected to move while the
    // others stay put.
    const std::int64_t moved = b->path()->contours()[0][1]->identifier();
    for (const auto &[identifier, position] : before)
        expectPoint(after[identifier], identifier == moved ? qm::Point{position.x + 1, position.y} : position);
    b->selectPreviousPathPoint();
    EXPECT_EQ(b->selection().front().index, 0);
}

TEST(QMBezierPointOperations, RubberBandSelectsThePointsInsideItOnTheCanvas)
{
    BezierFixture f;
    TestViewTransformer transformer; // zoom 2, offset (20, 20)
    auto b = f.bezier(pathmodel::square(10));
    // The scale puts the path point (10, 0) at (20, 0) on the canvas; with zoom 2 and offset 20
    // that is (60, 20) in the view.
    b->setScaleX(2);
    f.settle();
    BezierFixture::select(*b, {});
    // Canvas points (0, 0), (20, 0), (20, 10), (0, 10) are at view (20, 20), (60, 20), (60, 40), (20, 40).
    struct Case {
        // Bands are in view coordinates as origin and size. {15, 15, 50, 10} spans x 15 to 65 and
        // y 15 to 25 and so holds points 0 and 1. {25, 25, 30, 10} lies within the drawn square
        // but contains no corner, so overlapping the shape is not enough.
        qm::Rect band;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {{15, 15, 30, 10}, {0}},
        {{15, 15, 50, 10}, {0, 1}},
        {{55, 15, 10, 30}, {1, 2}},
        {{10, 10, 60, 40}, {0, 1, 2, 3}},
        {{25, 25, 30, 10}, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::int64_t> got;
        for (const QMControlPoint &p : b->selectionInBezierPath(qm::BezierPath::rect(c.band), transformer))
            got.push_back(p.index);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected) << c.band.origin.x << "," << c.band.origin.y;
    }
}

TEST(QMBezierPointOperations, BreakingAndApplyingTheTransformationKeepTheCurvesWhereTheyAreDrawn)
{
    // Handles turn and scale with the points; comparing the filled area catches a curve that
    // bulges elsewhere even where every point stays.
    using pathmodel::pt;
    for (const char *action : {"applyTransformation", "breakIntoMultipleBeziers"}) {
        SCOPED_TRACE(action);
        BezierFixture f;
        // The handles are uneven and point 4 has none, so a handle that misses the rotation, the
        // scale or the mirroring changes the outline.
        auto b = f.bezier(makePath({pathmodel::ContourSpec{{pt(0, 0, 0, {}, {6, -4}), pt(1, 12, 0, {0, -5}, {0, 5}),
                                                            pt(2, 6, 10, {4, 0}, {-4, 0})},
                                                           true},
                                    pathmodel::ContourSpec{{pt(3, 20, 0, {-3, 3}, {3, -3}), pt(4, 30, 2),
                                                            pt(5, 24, 9, {3, 0}, {-3, 2})},
                                                           true}}));
        b->setAnchorX(11);
        b->setAnchorY(-6);
        b->setRotation(35);
        b->setScaleX(1.5);
        b->setScaleY(-0.75);
        f.settle();
        // The members are read anew at every call, so the same function collects one bezier before
        // a break and two after it, mapping each piece through its own transform.
        auto onCanvas = [&] {
            qm::BezierPath all;
            for (const auto &member : f.root->members)
                if (auto piece = std::dynamic_pointer_cast<QMBezier>(member))
                    all.append(piece->path()->bezierPath().transformed(piece->canvasFromShapeTransform()));
            return all;
        };
        const qm::BezierPath before = onCanvas();
        auto item = qm::MenuItem::make(QString::fromLatin1(action), QString::fromLatin1(action));
        ASSERT_TRUE(b->performMenuAction(*item));
        for (const auto &member : f.root->members)
            if (auto piece = std::dynamic_pointer_cast<QMBezier>(member))
                BezierFixture::endBatch(*piece);
        EXPECT_EQ(f.root->members.size(), std::string(action) == "applyTransformation" ? 1u : 2u);
        // A negative inset enlarges the rectangle, which lets samples just outside the old outline
        // catch a curve that now bulges out.
        const qm::Rect area = before.controlPointBounds().insetBy(-2, -2);
        // Without enough covered samples, the zero difference below could come from comparing next
        // to nothing.
        ASSERT_GT(pathmodel::coveredSamples(before, area), 1000);
        EXPECT_EQ(pathmodel::coverageDifference(onCanvas(), before, area), 0);
    }
}
