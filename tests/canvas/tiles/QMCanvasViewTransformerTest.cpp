/*
 * Checks how model coordinates turn into view coordinates and back, and how the shared geometry
 * handles zoom, offsets and scrolling. A view coordinate is the desk position times the zoom plus
 * a margin of half the visible size; the canvas transformer first adds the canvas's position on
 * the desk. Transformers keep the geometry and read it at each call, so tests may change it after
 * building them. Offsets are in desk units and scroll positions in view units.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "canvas/tiles/QMCanvasViewGeometry.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMDeskViewTransformer.h"
#include "document/CanvasTestSupport.h"
#include "document/QMDeskViewSettings.h"

namespace {

// A canvas at (40, 10) on the desk, away from the origin, so that a transformer that ignored the
// canvas's position would give different numbers.
class CanvasViewGeometryTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        canvas->setBounds(qm::Rect(40, 10, 200, 100));
        geometry = std::make_shared<QMCanvasViewGeometry>();
        geometry->setDesk(desk, document->viewSettingsForDesk(desk.get()));
        // A margin of (300, 200).
        geometry->setVisibleSize(qm::Size(600, 400));
        geometry->setZoom(2);
    }
    // Shared with the transformers the tests build, so a change made here shows through them.
    std::shared_ptr<QMCanvasViewGeometry> geometry;
};

// Model point (5, 5) on the canvas is (45, 15) on the desk, which gives view (45 × 2 + 300, 15 × 2
// + 200) = (390, 230). Taken as a desk point it gives (310, 210).
TEST_F(CanvasViewGeometryTest, CanvasAndDeskTransformersMapThroughZoomMarginAndCanvasPosition)
{
    const QMCanvasViewTransformer onCanvas(geometry, canvas);
    const QMDeskViewTransformer onDesk(geometry);
    EXPECT_EQ(onCanvas.viewPointForModelPoint({5, 5}), qm::Point(390, 230));
    EXPECT_EQ(onCanvas.modelPointForViewPoint({390, 230}), qm::Point(5, 5));
    EXPECT_EQ(onDesk.viewPointForModelPoint({5, 5}), qm::Point(310, 210));
    EXPECT_EQ(onDesk.modelPointForViewPoint({310, 210}), qm::Point(5, 5));
    // Lengths take the zoom alone, without margin or canvas position, so both transformers must
    // agree.
    for (const QMModelViewTransformer *t : {static_cast<const QMModelViewTransformer *>(&onCanvas),
                                            static_cast<const QMModelViewTransformer *>(&onDesk)}) {
        EXPECT_DOUBLE_EQ(t->viewLengthForModelLength(10), 20);
        EXPECT_DOUBLE_EQ(t->modelLengthForViewLength(10), 5);
    }
    EXPECT_EQ(onCanvas.viewRectForModelRect({0, 0, 10, 5}), qm::Rect(380, 220, 20, 10));
    EXPECT_EQ(onDesk.modelRectForViewRect({310, 210, 20, 10}), qm::Rect(5, 5, 10, 5));

    qm::BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    path.setLineWidth(3);
    const qm::BezierPath shown = onCanvas.viewBezierPathForModelBezierPath(path);
    // The bounds of a horizontal line have no height, as the line width is not part of them. The
    // width is scaled separately, from 3 to 6, and must come back as 3.
    EXPECT_EQ(shown.bounds(), qm::Rect(380, 220, 20, 0));
    EXPECT_DOUBLE_EQ(shown.lineWidth(), 6);
    EXPECT_EQ(onCanvas.modelBezierPathForViewBezierPath(shown).bounds(), path.bounds());
    EXPECT_DOUBLE_EQ(onCanvas.modelBezierPathForViewBezierPath(shown).lineWidth(), 3);
}

TEST_F(CanvasViewGeometryTest, ATransformerFollowsLaterZoomsAndTools)
{
    const QMCanvasViewTransformer transformer(geometry, canvas);
    geometry->setZoom(4);
    EXPECT_DOUBLE_EQ(transformer.viewLengthForModelLength(10), 40);
    EXPECT_EQ(transformer.viewPointForModelPoint({5, 5}), qm::Point(300 + 180, 200 + 60));
    for (int tool = 0; tool <= 10; ++tool) {
        geometry->tool = tool;
        EXPECT_EQ(transformer.isEditingGraphicsOrCreatingBezier(), tool == 5 || tool == 6) << tool;
    }
    EXPECT_FALSE(transformer.isSelectingGraphics());
    // A rectangle without any size already counts as selecting, so isSelectingGraphics must not
    // depend on the rectangle being non-empty.
    geometry->selectionRect = qm::Rect(1, 1, 0, 0);
    EXPECT_TRUE(transformer.isSelectingGraphics());
}

TEST_F(CanvasViewGeometryTest, ADeskAtNegativePositionsKeepsItsBoundsOriginAMarginFromTheEdges)
{
    canvas->setBounds(qm::Rect(-100, -50, 200, 100));
    geometry->setZoom(2);
    // The bounds origin is the desk's first point times the zoom, (-100 × 2, -50 × 2). The bounds
    // then span the zoomed desk plus one whole visible size, which is a margin on either side.
    EXPECT_EQ(geometry->boundsOrigin(), qm::Point(-200, -100));
    EXPECT_EQ(geometry->viewBounds(), qm::Rect(-200, -100, 400 + 600, 200 + 400));
    // The desk's first point lies a margin inside the bounds.
    EXPECT_EQ(QMDeskViewTransformer(geometry).viewPointForModelPoint({-100, -50}), qm::Point(100, 100));
    // Offsets are measured from the bounds origin: the far corner at the centre.
    geometry->setOffset({200, 100});
    // The offset (200, 100) times the zoom gives (400, 200). Adding the bounds origin puts the
    // visible rectangle at (200, 100), and its centre at (500, 300) is where desk point (100, 50)
    // is shown.
    const qm::Point position = geometry->scrollPositionForOffset(geometry->offset());
    EXPECT_EQ(position, qm::Point(400, 200));
    geometry->setScrollPosition(position);
    EXPECT_EQ(geometry->visibleViewRect().center(), QMDeskViewTransformer(geometry).viewPointForModelPoint({100, 50}));
    EXPECT_EQ(geometry->offsetForScrollPosition(position), qm::Point(200, 100));
}

// An empty desk has no extent to scale or clamp by, so both conversions must answer zero. The
// result is stored as well, because setOffset writes through to the view settings, where a NaN
// would outlast the call.
TEST_F(CanvasViewGeometryTest, AnEmptyDeskScrollsNowhereAndStoresNoNaN)
{
    const auto empty = QMDesk::deskWithDocument(document.get());
    ASSERT_TRUE(empty->canvases().empty());
    const auto settings = QMDeskViewSettings::deskViewSettings();
    geometry->setDesk(empty, settings);
    geometry->setVisibleSize(qm::Size(600, 400));
    EXPECT_EQ(geometry->offsetForScrollPosition({10, 10}), qm::Point(0, 0));
    EXPECT_EQ(geometry->scrollPositionForOffset({5, 5}), qm::Point(0, 0));
    geometry->setOffset(geometry->offsetForScrollPosition({10, 10}));
    EXPECT_EQ(settings->offset(), qm::Point(0, 0));
}

TEST_F(CanvasViewGeometryTest, OffsetsAreClampedIntoTheDeskAndZoomsIntoTheSteps)
{
    // The limits are the desk's own extent in desk units, here 200 × 100, so each coordinate is
    // clamped separately: -5 becomes 0 and 1e9 becomes 100.
    geometry->setOffset({-5, 1e9});
    EXPECT_EQ(geometry->offset(), qm::Point(0, 100));
    geometry->setZoom(100);
    EXPECT_EQ(geometry->zoom(), 32);
    geometry->setZoom(0.01);
    EXPECT_EQ(geometry->zoom(), 0.25);
}

// The canvases span x 40 to 240 and 400 to 500. Point (300, 300) tells edges from centres: it is
// 60 from the left canvas's edge and 100 from the right one's, yet slightly nearer the right one's
// centre. At (330, 0) the gaps are 90 and 70, so the right canvas wins.
TEST_F(CanvasViewGeometryTest, TheNearestCanvasIsTheOneContainingThePointOrTheClosestEdge)
{
    geometry->setZoom(1);
    const auto right = addCanvas(QStringLiteral("Right"), qm::Size(100, 100));
    right->setBounds(qm::Rect(400, 10, 100, 100));
    const QMDeskViewTransformer onDesk(geometry);
    struct Case {
        qm::Point desk;
        QMCanvas *expected;
    };
    for (const Case &c : {Case{{50, 50}, canvas.get()}, Case{{450, 50}, right.get()}, Case{{300, 300}, canvas.get()},
                          Case{{330, 0}, right.get()}})
        EXPECT_EQ(geometry->nearestCanvasToViewPoint(onDesk.viewPointForModelPoint(c.desk)), c.expected)
            << c.desk.x << ", " << c.desk.y;
}

} // namespace
