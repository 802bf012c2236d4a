/*
 * Drives bezier editing with simulated presses, drags and releases, and checks where points and
 * handles end up, how contours close and what undo records. Mouse positions are given on the
 * canvas and turned into view points by the test transformer, while point positions are read back
 * through the bezier's own shape-to-canvas transform. A press gives a session only while the
 * bezier is being edited, so each gesture is preceded by putting it in that state. The change
 * batch is ended before the edited path is read.
 */
#include <gtest/gtest.h>

#include <optional>

#include "BezierTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMBezierEditingSession.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "library/QMNullItem.h"
#include "platform/UndoManager.h"

using namespace pathmodel;

namespace {

// With this key held, a drag to (27.3, -9.1) ends exactly there; without it the same drag, at
// stroke width 1, ends on (27.5, -9.5).
constexpr unsigned kNoPixelGrid = QMMagnetController::ControlKey;

// A press, one drag event and the release, between canvas points.
void editDrag(const std::shared_ptr<QMBezier> &b, const TestViewTransformer &t, qm::Point from, qm::Point to)
{
    auto session = QMBezierEditingSession::pressAtPoint(b, t.viewPointForModelPoint(from), t);
    // A failed assertion leaves only this helper; the calling test runs on to its own
    // expectations.
    ASSERT_TRUE(session);
    session->stepToPoint(t.viewPointForModelPoint(to));
    session->releaseAtPoint(t.viewPointForModelPoint(to));
}

// Path positions are in shape space, which need not match the canvas: in the undo test below, the
// point stored as (0, 40) stands at (10.5, 40).
qm::Point onCanvas(const QMBezier &b, std::int64_t index, std::int64_t contour = 0)
{
    return b.canvasFromShapeTransform().apply(b.path()->positionOfPointAtIndex(index, contour));
}

} // namespace

TEST(QMBezierEditingDrag, APointInsertedOnAStraightSegmentOnTheGridLandsOnTheGrid)
{
    // The press is at y 20.9 on a vertical segment, so only y can give way to the grid. Width 1
    // wants pixel centres, and 20.5 is nearest; Option adds the half units between, making 21.0
    // nearer. Width 2 wants whole units, which x = 10 meets, giving 21, but x = 10.5 does not, so
    // y stays 20.9.
    struct Case {
        const char *name;
        double strokeWidth;
        double x; // of the vertical segment
        unsigned keys;
        qm::Point expected;
    } cases[] = {
        {"odd stroke: pixel centres", 1, 10.5, 0, {10.5, 20.5}},
        {"odd stroke with Option: half units", 1, 10.5, QMMagnetController::OptionKey, {10.5, 21.0}},
        {"even stroke: the segment is off the grid", 2, 10.5, 0, {10.5, 20.9}},
        {"even stroke: whole units", 2, 10, 0, {10, 21}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldModifierKeys keys(c.keys);
        BezierFixture f;
        TestViewTransformer t;
        auto b = f.bezier(makePath({polyline({{c.x, 0}, {c.x, 40}, {c.x + 30, 40}})}));
        b->setStrokeColor(f.black);
        b->setStrokeWidth(c.strokeWidth);
        BezierFixture::select(*b, {});
        f.settle();
        const qm::Point press = t.viewPointForModelPoint({c.x, 20.9});
        // The hover shows where the click would put the point.
        b->hoverAtPointWhileEditing(press, t);
        // The insertion point is read only after the hover has set it, and is in shape space like
        // the path's own points.
        ASSERT_TRUE(b->insertionIsPossible());
        expectPoint(b->canvasFromShapeTransform().apply(b->potentialInsertionModelPoint()), c.expected, 1e-6);
        // A click without moving inserts it there and moves it no further.
        auto session = QMBezierEditingSession::pressAtPoint(b, press, t);
        ASSERT_TRUE(session);
        session->releaseAtPoint(press);
        BezierFixture::endBatch(*b);
        ASSERT_EQ(b->path()->numberOfPointsInContour(0), 4);
        // The new point takes index 1, between the ends of the segment pressed, and point 0 must
        // stay where it was.
        expectPoint(onCanvas(*b, 1), c.expected, 1e-6);
        expectPoint(onCanvas(*b, 0), {c.x, 0}, 1e-9);
    }
}

TEST(QMBezierEditingDrag, DragsOfOneGestureAreOneUndoStepNamedAfterTheBezier)
{
    HeldModifierKeys keys(kNoPixelGrid);
    BezierFixture f;
    TestViewTransformer t;
    auto b = f.bezier(makePath({polyline({{10.5, 0}, {10.5, 40}, {40.5, 40}})}));
    b->setName("Wave");
    BezierFixture::select(*b, {});
    // Settled before the press, so that the single undo step expected below is the gesture and not
    // the naming or selecting.
    f.settle();
    // A press on the segment inserts a point on the pixel centre below the press, and the drag
    // moves it by the mouse's offset (away from every line through the other points).
    auto session = QMBezierEditingSession::pressAtPoint(b, t.viewPointForModelPoint({10.5, 20.9}), t);
    ASSERT_TRUE(session);
    for (qm::Point p : {qm::Point(14, 24), qm::Point(20, 28), qm::Point(25.2, 30.3)})
        session->stepToPoint(t.viewPointForModelPoint(p));
    session->releaseAtPoint(t.viewPointForModelPoint({25.2, 30.3}));
    BezierFixture::endBatch(*b);
    ASSERT_EQ(b->path()->numberOfPointsInContour(0), 4);
    // The point starts at (10.5, 20.5), not at the press. The mouse moves by (14.7, 9.4) from
    // (10.5, 20.9) to (25.2, 30.3), which puts the point at (25.2, 29.9).
    expectPoint(onCanvas(*b, 1), {25.2, 29.9}, 1e-9);
    expectPoint(onCanvas(*b, 2), {10.5, 40}, 1e-9);
    f.document.m_undo->closeEventGroup();
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Edit Wave");
    EXPECT_EQ(f.undoSteps(), 1);
    // Counting the steps has undone them, so the inserted point is gone and the three original
    // points are back, here in shape space.
    EXPECT_EQ(pathmodel::positions(*b->path(), 0), (std::vector<qm::Point>{{0, 0}, {0, 40}, {30, 40}}));
}

TEST(QMBezierEditingDrag, APressThatEditsNothingStartsNoSession)
{
    BezierFixture f;
    TestViewTransformer t;
    auto b = f.bezier(makePath({polyline({{0, 0}, {20, 0}})}));
    EXPECT_FALSE(QMBezierEditingSession::pressAtPoint(b, t.viewPointForModelPoint({0, 0}), t)) << "not being edited";
    // From here the bezier is being edited, so the next press is refused for its place alone: (10,
    // 30) lies 30 units off the segment.
    BezierFixture::select(*b, {});
    f.settle();
    EXPECT_FALSE(QMBezierEditingSession::pressAtPoint(b, t.viewPointForModelPoint({10, 30}), t));
    EXPECT_EQ(f.undoSteps(), 0);
}

TEST(QMBezierEditingDrag, DraggingPointsAndHandles)
{
    // Selected points move by the mouse's offset: from (10, 0) to (41.3, 27.1) is (31.3, 27.1),
    // which takes point 0 from the origin to (31.3, 27.1). The quarter turn puts point 1 at (0,
    // 10), and the same canvas offset brings it to (31.3, 37.1). In the last case points 0 and 2
    // stay put, because pressing point 1 replaces the selection.
    struct Case {
        const char *name;
        unsigned keys;
        bool rotated;
        std::vector<std::int64_t> selected; // points selected before the press
        qm::Point from, to;                 // canvas
        // Expected canvas positions of points 0 to 3 afterwards.
        std::vector<qm::Point> expected;
    } cases[] = {
        {"one point follows the mouse", kNoPixelGrid, false, {}, {10, 0}, {27.3, -9.1},
         {{0, 0}, {27.3, -9.1}, {10, 10}, {0, 10}}},
        {"on the pixel grid a point lands on a pixel centre", 0, false, {}, {10, 0}, {27.3, -9.1},
         {{0, 0}, {27.5, -9.5}, {10, 10}, {0, 10}}},
        {"selected points move together", kNoPixelGrid, false, {0, 1}, {10, 0}, {41.3, 27.1},
         {{31.3, 27.1}, {41.3, 27.1}, {10, 10}, {0, 10}}},
        {"on a turned bezier they follow the mouse on the canvas", kNoPixelGrid, true, {0, 1}, {0, 10},
         {31.3, 37.1}, {{31.3, 27.1}, {31.3, 37.1}, {-10, 10}, {-10, 0}}},
        {"pressing an unselected point selects it alone", kNoPixelGrid, false, {0, 2}, {10, 0}, {27.3, -9.1},
         {{0, 0}, {27.3, -9.1}, {10, 10}, {0, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldModifierKeys keys(c.keys);
        BezierFixture f;
        TestViewTransformer t;
        auto b = f.bezier(pathmodel::square(10));
        b->setStrokeColor(f.black);
        b->setStrokeWidth(1);
        if (c.rotated) {
            b->setRotation(90);
            f.settle();
        }
        std::vector<QMControlPoint> selection;
        for (std::int64_t i : c.selected)
            selection.push_back(f.point(*b, i));
        // Set by hand because editDrag asserts a session, and a bezier that is not being edited
        // gives none.
        b->setIsBeingEdited(true);
        b->setSelection(selection);
        editDrag(b, t, c.from, c.to);
        BezierFixture::endBatch(*b);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            expectPoint(onCanvas(*b, std::int64_t(i)), c.expected[i], 1e-9);
        }
    }
}

TEST(QMBezierEditingDrag, OptionBreaksASmoothPointsHandles)
{
    // The exiting handle goes from (20, 0) to (30, 10). A smooth point mirrors that in its
    // entering handle, (-30, -10); a broken one leaves it at (-20, 0).
    struct Case {
        const char *name;
        unsigned keys;
        qm::Point entering; // relative, afterwards
    } cases[] = {
        {"smooth stays smooth", kNoPixelGrid, {-30, -10}},
        {"Option breaks it", kNoPixelGrid | QMMagnetController::OptionKey, {-20, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldModifierKeys keys(c.keys);
        BezierFixture f;
        TestViewTransformer t;
        auto b = f.bezier(makePath({ContourSpec{{pt(0, 0, 0, {-20, 0}, {20, 0}), pt(1, 40, 40)}}}));
        BezierFixture::select(*b, {f.point(*b, 0)});
        // The exiting handle of point 0, dragged off every line through the points.
        editDrag(b, t, {20, 0}, {30, 10});
        BezierFixture::endBatch(*b);
        const auto &point = b->path()->contours()[0][0];
        expectPoint(point->exitingControlPoint(), {30, 10}, 1e-9);
        expectPoint(point->enteringControlPoint(), c.entering, 1e-9);
    }
}

TEST(QMBezierEditingDrag, ExtendingAndClosingWhileThePenIsOn)
{
    // Closing adds no point, so three remain, while a press elsewhere makes a fourth. Grey is
    // expected only when a contour closes with the null item as its fill; red survives closing,
    // and merely extending leaves the fill alone.
    struct Case {
        const char *name;
        bool filled;
        qm::Point press;
        int points, contoursClosed;
        bool grey;
    } cases[] = {
        {"a press away from the path adds a point", false, {30.3, 31.7}, 4, 0, false},
        {"a press on the first point closes and fills grey", false, {0, 0}, 3, 1, true},
        {"a filled shape keeps its fill", true, {0, 0}, 3, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldModifierKeys keys(kNoPixelGrid);
        BezierFixture f;
        TestViewTransformer t;
        auto b = f.bezier(makePath({polyline({{0, 0}, {20, 0}, {20, 20}})}));
        b->setFill(c.filled ? f.red : QMLibraryItemPtr(f.library().nullItem()));
        // The open contour's last point is selected, and the added point follows it at index 3.
        BezierFixture::select(*b, {f.point(*b, 2)});
        b->setWantsExtension(true);
        f.settle();
        // Press and release at the same place, so the outcome comes from the press and not from a
        // drag.
        editDrag(b, t, c.press, c.press);
        BezierFixture::endBatch(*b);
        EXPECT_EQ(b->path()->numberOfPointsInContour(0), c.points);
        EXPECT_EQ(b->path()->contourIsClosed(0), c.contoursClosed == 1);
        if (c.points == 4)
            expectPoint(onCanvas(*b, 3), c.press, 1e-9);
        // Compares pointers, so the fill has to be the fixture's gray item itself and not another
        // item of the same colour.
        EXPECT_EQ(b->fill() == f.gray, c.grey);
        // Closing and filling grey together must still undo as one step.
        EXPECT_EQ(f.undoSteps(), 1);
    }
}
