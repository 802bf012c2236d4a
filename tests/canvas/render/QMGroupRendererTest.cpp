// Groups and beziers drawn through their snapshots.
#include "RenderTestSupport.h"

#include "canvas/render/QMBezierRenderer.h"
#include "canvas/render/QMGroupRenderer.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

class GroupRendererTest : public RenderTest {
protected:
    // A group holding one red square; the group's own settings are the test's.
    std::shared_ptr<QMGroup> groupWithSquare(const Rect &square)
    {
        auto group = addGroup();
        addRect(square, color(1, 0, 0), group.get());
        return group;
    }
};

TEST_F(GroupRendererTest, OpacityWithinAThousandthOfOneIsNotApplied)
{
    struct Case {
        double alpha;
        bool clipped;
        bool simple;
        int expectedAlpha;
    };
    for (const Case &c : {Case{0.9995, true, false, 255}, Case{0.9995, false, true, 255}, Case{0.5, false, false, 128}}) {
        auto group = groupWithSquare(Rect(20, 20, 60, 60));
        group->setAlpha(c.alpha);
        if (c.clipped)
            group->setClip(addRect(Rect(10, 10, 80, 80), none(), group.get()));
        commit();
        const auto snapshot = std::dynamic_pointer_cast<QMGroupRenderer>(group->renderer());
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->isSimpleGroup(), c.simple) << c.alpha;
        EXPECT_NEAR(at(render(1, 2), 50, 50).a, c.expectedAlpha, 1) << c.alpha;
        canvas->deleteGraphics(setOf({group}));
        commit();
    }
}

// A drawing of the canvas member by member gives the very pixels of its snapshot, and leaves
// no snapshot behind in the graphics it drew straight.
TEST_F(GroupRendererTest, DrawnMemberByMemberAsItsSnapshotAndKeepingNone)
{
    addRect(Rect(5, 5, 50, 40), color(1, 0, 0));
    auto turned = addGroup();
    auto oval = addOval(Rect(20, 20, 50, 30), color(0, 0, 1, 0.6), turned.get());
    auto hidden = addRect(Rect(0, 0, 100, 100), color(0, 1, 0), turned.get());
    hidden->setIsHidden(true);
    turned->setRotation(25);
    // Drawn through its layer: opacity and clip once over its members.
    auto layered = groupWithSquare(Rect(40, 40, 50, 50));
    layered->setAlpha(0.5);
    layered->setClip(addOval(Rect(45, 45, 40, 40), none(), layered.get()));
    auto last = addRect(Rect(60, 10, 30, 30), color(0, 1, 0, 0.5));
    commit();
    ASSERT_FALSE(layered->isSimpleGroup());
    const Rect whole(0, 0, 100, 100);
    const QImage snapshot = render(2, 3);

    canvas->rootGroup()->invalidateRendererCache();
    for (const QMGraphic::Ptr &graphic : canvas->allGraphics())
        graphic->invalidateRendererCache();
    const auto bitmap = QMCanvasRenderer::rendererDrawingMemberByMember(*canvas)->bitmapForRect(whole, 2, 3);
    ASSERT_TRUE(bitmap);
    const QImage memberByMember = qm::toQImage(bitmap->makeImage());
    int x = 0, y = 0;
    EXPECT_EQ(maxPremultipliedDifference(memberByMember, snapshot, &x, &y), 0) << x << ", " << y;
    for (const QMGraphic *graphic : {static_cast<QMGraphic *>(turned.get()), static_cast<QMGraphic *>(oval.get()),
                                     static_cast<QMGraphic *>(last.get()), static_cast<QMGraphic *>(canvas->rootGroup())})
        EXPECT_FALSE(graphic->cachedRenderer());
}

TEST_F(GroupRendererTest, ClipShapeClipsTheMembersAndIsNotPainted)
{
    auto group = groupWithSquare(Rect(10, 10, 80, 80));
    auto clip = addOval(Rect(30, 30, 40, 40), color(0, 0, 1), group.get());
    clip->setStrokeColor(color(0, 1, 0));
    group->setClip(clip);
    commit();
    ASSERT_TRUE(clip->renderer()->isClip());
    const QImage image = render(1, 2);
    EXPECT_TRUE(at(image, 50, 50).isClose(kRed));
    EXPECT_EQ(at(image, 20, 20), kTransparent);
    EXPECT_EQ(at(image, 31, 31), kTransparent);
    // The clip's own fill and stroke never show.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgba p = pixelOf(image, x, y);
            ASSERT_TRUE(p.g == 0 && p.b == 0) << x << ", " << y << " " << p;
        }
}

// The shadow of a group falls from all its members, also into a bitmap that holds only the
// shadow: the members outside are drawn in full.
TEST_F(GroupRendererTest, ShadowedGroupDrawsAllMembersIntoATileOfItsShadow)
{
    setCanvasSize(200, 100);
    auto group = groupWithSquare(Rect(10, 30, 40, 40));
    group->setShadow(shadow(color(0, 0, 1), 100, 0, 4));
    commit();
    const QImage whole = render(1, 2);
    ASSERT_TRUE(at(whole, 130, 50).isClose(kBlue));
    const Rect tile(100, 0, 100, 100);
    EXPECT_LE(maxPremultipliedDifference(render(1, 2, tile), whole.copy(100, 0, 100, 100)), 1);
}

TEST_F(GroupRendererTest, BlendModeCompositesTheGroupOnce)
{
    addRect(Rect(0, 0, 100, 100), color(1, 1, 1));
    auto group = addGroup();
    addRect(Rect(20, 20, 40, 40), color(0, 1, 0), group.get());
    addRect(Rect(40, 40, 40, 40), color(1, 0, 0), group.get());
    group->setBlendMode(int(qm::BlendMode::Multiply));
    commit();
    const QImage image = render(1, 2);
    // The members are composited with each other first: red over green stays red, and only
    // the group as a whole multiplies the white below.
    EXPECT_TRUE(at(image, 30, 30).isClose(kGreen)) << at(image, 30, 30);
    EXPECT_TRUE(at(image, 50, 50).isClose(kRed)) << at(image, 50, 50);

}

// A member whose blend mode reaches the whole canvas (destination-in) draws everywhere: the group
// holding it keeps its members where that member is opaque, at every scale.
TEST_F(GroupRendererTest, MaskingMemberKeepsTheGroupWhereItIsOpaque)
{
    auto group = groupWithSquare(Rect(20, 20, 40, 40));
    auto mask = addGroup(group.get());
    addRect(Rect(40, 40, 40, 40), color(0, 0, 1), mask.get());
    mask->setBlendMode(22);
    commit();
    for (const double scale : {1.0, 2.5}) {
        const QImage image = render(scale, 2);
        EXPECT_TRUE(at(image, 50, 50, scale).isClose(kRed)) << scale << ": " << at(image, 50, 50, scale);
        EXPECT_TRUE(at(image, 30, 30, scale).isClose(kTransparent)) << scale << ": " << at(image, 30, 30, scale);
        EXPECT_TRUE(at(image, 70, 70, scale).isClose(kTransparent)) << scale << ": " << at(image, 70, 70, scale);
    }
}

// A group's layer covers only what its members draw: a group at 99 % opacity shows the same
// pixels as the same group drawn straight (at full opacity), within that per cent, whatever
// reaches past the members' frames.
TEST_F(GroupRendererTest, LayerOfAGroupHoldsEverythingItsMembersDraw)
{
    struct Case {
        const char *what;
        std::function<void(QMGroup &)> fill;
    };
    const Case cases[] = {
        {"sharp miter of a wide stroke",
         [&](QMGroup &group) {
             qm::BezierPath wedge;
             wedge.moveTo(Point(20, 20));
             wedge.lineTo(Point(80, 30));
             wedge.lineTo(Point(20, 40));
             auto bezier = QMBezier::bezierWithBezierPath(wedge, canvas.get());
             bezier->setFill(none());
             bezier->setStrokeColor(color(0, 0, 1));
             bezier->setStrokeWidth(9);
             bezier->setMiterLimit(40);
             group.addGraphic(bezier);
         }},
        {"blurred, offset shadow of a member",
         [&](QMGroup &group) {
             auto oval = addOval(Rect(30, 30, 20, 20), color(1, 0, 0), &group);
             oval->setFillOuterShadow(shadow(color(0, 1, 0), 15, -12, 6));
         }},
        {"rotated, moved inner group with a thick stroke",
         [&](QMGroup &group) {
             auto inner = addGroup(&group);
             auto square = addRect(Rect(45, 45, 30, 20), color(1, 1, 0), inner.get());
             square->setStrokeColor(color(0, 0, 0));
             square->setStrokeWidth(7);
             inner->setAlpha(0.8);
             inner->setRotation(33);
         }},
    };
    for (const Case &c : cases)
        for (const double scale : {1.0, 2.5}) {
            auto group = addGroup();
            c.fill(*group);
            group->setRotation(-17);
            commit();
            const QImage straight = render(scale, 2);
            group->setAlpha(0.99);
            commit();
            ASSERT_FALSE(std::dynamic_pointer_cast<QMGroupRenderer>(group->renderer())->isSimpleGroup());
            int x = 0, y = 0;
            EXPECT_LE(maxPremultipliedDifference(render(scale, 2), straight, &x, &y), 3)
                << c.what << " at " << scale << ": " << x << ", " << y;
            canvas->deleteGraphics(setOf({group}));
            commit();
        }
}

class BezierRendererTest : public RenderTest {
protected:
    std::shared_ptr<QMBezier> penBezier(const QMLibraryItemPtr &stroke)
    {
        qm::BezierPath start;
        start.moveTo(Point(20, 50));
        start.lineTo(Point(30, 50));
        auto bezier = QMBezier::bezierWithBezierPath(start, canvas.get());
        bezier->setFill(none());
        bezier->setStrokeColor(stroke);
        bezier->setStrokeWidth(4);
        canvas->rootGroup()->addGraphic(bezier);
        bezier->setIsBeingEdited(true);
        bezier->setSelection({QMControlPoint::controlPointAtPosition(Point(), 1, 0, QMControlPointTypeCentral)});
        bezier->setWantsExtension(true);
        commit();
        // The mouse (a plain store, in shape space) at (60, 50) on the canvas.
        bezier->setModelMousePoint(bezier->shapeFromCanvasTransform().apply(Point(60, 50)));
        bezier->invalidateRendererCache();
        commit();
        return bezier;
    }
};

TEST_F(BezierRendererTest, PenShowsTheNextSegmentAtThirtyPercent)
{
    auto bezier = penBezier(color(0, 0, 1));
    const auto snapshot = std::dynamic_pointer_cast<QMBezierRenderer>(bezier->renderer());
    ASSERT_TRUE(snapshot && snapshot->proposedPathInShape());
    const QImage image = render(1, 2);
    const Rgba preview = at(image, 50, 50);
    EXPECT_EQ(preview.b, 255);
    EXPECT_NEAR(preview.a, 77, 1);
}

TEST_F(BezierRendererTest, NoPreviewWithoutAStrokeColour)
{
    auto bezier = penBezier(none());
    bezier->setFill(color(0, 0, 1));
    commit();
    EXPECT_EQ(at(render(1, 2), 50, 50), kTransparent);
}

} // namespace
