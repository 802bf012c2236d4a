/*
 * Asks a bezier under pen editing what a hover or press at a view point would do, then checks what
 * deleting the selection and making the first pen drag do to its path. Canvas points go through a
 * TestViewTransformer first, because the bezier takes view points. In the hover table the
 * selection, the extension flag and the canvas's hovered handle are in place before the bezier is
 * asked for its cursor, edit and extension answers, which depend on that state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "BezierTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMGraphicContext.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMMagnetController.h"

using pathmodel::expectPoint;
using pathmodel::makePath;
using pathmodel::polyline;

TEST(QMBezierPointEditing, HoverAndPressFollowThePathAndTheExtension)
{
    HeldModifierKeys keys(0);
    using Kind = QMGizmoCursor::Kind;
    struct Case {
        const char *name;
        qm::Point mouse; // canvas
        bool extension;
        int hoveredPoint; // -1 for none
        std::optional<Kind> cursor;
        bool wantsEdit;
        bool canExtend;
    } cases[] = {
        {"on a segment", {10, 0.5}, false, -1, Kind::PenAdd, true, false},
        {"on a segment while extending", {10, 0.5}, true, -1, Kind::PenAdd, true, false},
        {"away from the path", {50, 50}, false, -1, std::nullopt, false, false},
        {"away from the path while extending", {50, 50}, true, -1, Kind::PenAdd, true, true},
        {"on a point", {20, 0}, false, 1, Kind::Pen, true, false},
        {"on the first point while extending from the last", {0, 0}, true, 0, Kind::PenClose, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BezierFixture f;
        TestViewTransformer t;
        auto b = f.bezier(makePath({polyline({{0, 0}, {20, 0}, {20, 20}})}));
        // Point 2 is the open path's last point, so an extension starts there. Point 0 is then the
        // opposite end, which is why hovering it while extending gives PenClose instead of Pen.
        BezierFixture::select(*b, {f.point(*b, 2)});
        b->setWantsExtension(c.extension);
        if (c.hoveredPoint >= 0) {
            // The sign of hoveredPoint decides whether a handle is hovered at all; the handle
            // itself is looked up from the mouse position.
            f.canvas.hovered = b->gizmoAtPoint(t.viewPointForModelPoint(c.mouse), t);
            f.canvas.hoveredOwner = b.get();
            ASSERT_TRUE(QMBezier::isPathControlPointGizmo(f.canvas.hovered.get()));
        }
        const qm::Point view = t.viewPointForModelPoint(c.mouse);
        auto cursor = b->hoverAtPointWhileEditing(view, t);
        EXPECT_EQ(cursor.has_value(), c.cursor.has_value());
        if (cursor && c.cursor) {
            EXPECT_EQ(cursor->kind, *c.cursor);
        }
        EXPECT_EQ(b->wantsEditAtPoint(view, t), c.wantsEdit);
        EXPECT_EQ(b->canExtendToPoint(view, t), c.canExtend);
        // PenAdd is also the cursor over empty space while extending, so the small y picks out the
        // two segment cases. There (10, 0.5) projects onto the side from (0, 0) to (20, 0) as (10,
        // 0).
        if (c.cursor == Kind::PenAdd && c.hoveredPoint < 0 && c.mouse.y < 1) {
            EXPECT_TRUE(b->insertionIsPossible());
            expectPoint(b->potentialInsertionModelPoint(), {10, 0}, 1e-6);
        }
    }
}

TEST(QMBezierPointEditing, DeletingWhileEditingRemovesTheSelectedPointsInOneStep)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}})}));
    BezierFixture::select(*b, {f.point(*b, 1), f.point(*b, 2)});
    f.settle();
    b->deleteWhileEditing();
    EXPECT_EQ(pathmodel::positions(*b->path(), 0), (std::vector<qm::Point>{{0, 0}, {0, 20}}));
    EXPECT_EQ(f.undoSteps(), 1);
    // Counting the steps has also undone them, so the four original points are back.
    EXPECT_EQ(b->path()->numberOfPointsInContour(0), 4);
}

TEST(QMBezierPointEditing, ThePensFirstDragMakesOneSmoothPointReachingToTheEnd)
{
    struct Case {
        const char *name;
        unsigned keys;
        qm::Point handle; // the exiting handle, relative to the point
    } cases[] = {
        {"free", 0, {20, 3}},
        // Shift keeps the handle on the cross through the press (turned onto it, its length
        // kept); Control keeps the pixel grid out of it.
        {"with Shift", QMMagnetController::ShiftKey | QMMagnetController::ControlKey, {std::hypot(20.0, 3.0), 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldModifierKeys keys(c.keys);
        BezierFixture f;
        TestViewTransformer t;
        auto b = f.make<QMBezier>();
        b->setStrokeWidth(1);
        // Press and release differ by (20, 3). Free, that is the handle itself; with Shift it
        // turns onto the x axis with its length kept, the root of 409 or about 20.22.
        b->createFromPoint(t.viewPointForModelPoint({10.5, 20.5}), t.viewPointForModelPoint({30.5, 23.5}), false, t,
                           QMGraphicContext());
        EXPECT_TRUE(b->wantsExtension());
        // The press becomes the anchor, so the path's own point sits at (0, 0).
        EXPECT_EQ(b->anchor(), qm::Point(10.5, 20.5));
        ASSERT_EQ(b->path()->numberOfContours(), 1);
        ASSERT_EQ(b->path()->numberOfPointsInContour(0), 1);
        const auto &point = b->path()->contours()[0][0];
        expectPoint(point->position(), {0, 0});
        expectPoint(point->exitingControlPoint() - point->position(), c.handle, 1e-6);
        expectPoint(point->enteringControlPoint() - point->position(), qm::Point() - c.handle, 1e-6);
        BezierFixture::select(*b, {});
        b->setSelection({f.point(*b, 0)});
        EXPECT_TRUE(b->path()->canBeExtended());
    }
}
