/*
 * Tests the part of a canvas that lies between the model and the screen: hit testing of graphics
 * and handles, drawing of variable markers, cap lines and outlines, and the cached thumbnail. Real
 * handles and bitmaps are replaced by fakes that the canvas reaches through two registered
 * pointers, a gizmo factory and a bitmap renderer. The fakes log what the canvas asks for, so a
 * test can compare the order of requests as well as the result. The drawing tests instead paint
 * into a bitmap and probe single pixels in view coordinates.
 */
#include <cmath>
#include <set>

#include <QColor>
#include <QStringList>

#include "artwork/QMStylebook.h"
#include "CanvasInterfaceTestSupport.h"
#include "graphics/handles/QMGizmo.h"
#include "graphics/handles/QMResizeGizmo.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "document/QMCanvasBitmapRenderer.h"
#include "document/QMCanvasCapInsetHandle.h"
#include "document/QMCanvasGizmoFactory.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/qt/QtImage.h"

namespace {

// A canvas handle that hits when the factory says so.
class FakeGizmo : public QMGizmo {
public:
    // Inside the initializers, name and hits in parentheses mean the parameters, so the string is
    // moved out of the argument and not out of the member.
    FakeGizmo(QString name, bool hits) : QMGizmo({}, nullptr), name(std::move(name)), hits(hits) {}
    // The point is ignored: the answer was fixed when the gizmo was made, so tests can pass any
    // point unless a real handle is involved.
    bool containsPoint(qm::Point, const QMModelViewTransformer &) const override { return hits; }
    QString name;
    bool hits;
};

// Stands in for a cap handle that is being dragged. It derives from both bases because the canvas
// takes it as a gizmo, while direction and position come from the cap inset interface.
class FakeCapGizmo : public QMGizmo, public QMCanvasCapInsetHandle {
public:
    FakeCapGizmo(bool vertical, double position) : QMGizmo({}, nullptr), vertical(vertical), position(position) {}
    bool isVertical() const override { return vertical; }
    double positionFromOrigin() const override { return position; }
    bool vertical;
    double position;
};

// Records every handle the canvas asks for; the names in `hitting` contain the point.
class RecordingGizmoFactory : public QMCanvasGizmoFactory {
public:
    // Grows with each make() and is emptied by hitName(), so after hitName() it holds the requests
    // of that one query, in order.
    QStringList calls;
    // Holds the exact strings that the methods below build. A name that differs in spacing or
    // number format simply does not hit.
    std::set<QString> hitting;

    // Logs the name first, then looks it up in hitting. The lookup happens here and not in
    // containsPoint(), so hitting has to be filled before the canvas is queried.
    std::shared_ptr<QMGizmo> make(const QString &name)
    {
        calls << name;
        return std::make_shared<FakeGizmo>(name, hitting.count(name) > 0);
    }
    std::shared_ptr<QMGizmo> movePointVariableGizmo(QMVariable &v, QMCanvas &) override
    {
        return make("point " + v.name());
    }
    std::shared_ptr<QMGizmo> moveRectVariableGizmo(QMVariable &v, QMCanvas &) override
    {
        return make("rect " + v.name());
    }
    std::shared_ptr<QMGizmo> resizeRectVariableGizmo(QMVariable &v, int x, int y, QMCanvas &) override
    {
        return make(QStringLiteral("resize %1 %2 %3").arg(v.name()).arg(x).arg(y));
    }
    std::shared_ptr<QMGizmo> moveCustomLineMagnetGizmo(const std::shared_ptr<QMStaticMagnetLine> &m,
                                                       QMCanvas &) override
    {
        // Only the x of the line's start goes into the name, which identifies a vertical guide: a
        // line from (7, 0) to (7, 1) becomes "guide 7".
        return make(QStringLiteral("guide %1").arg(m->line().start.x));
    }
    std::shared_ptr<QMGizmo> moveCapInsetGizmo(QMCanvas &, bool vertical, double distance) override
    {
        return make(QStringLiteral("cap %1 %2").arg(vertical ? "v" : "h").arg(distance));
    }
    std::shared_ptr<QMGizmo> resizeCanvasGizmo(qm::Point p, int x, int y, QMCanvas &) override
    {
        // The point comes first, then the direction: -1, 0 or 1 on each axis. On a canvas of 100
        // by 80, "size 100,0 1 -1" is the corner at maximum x and minimum y.
        return make(QStringLiteral("size %1,%2 %3 %4").arg(p.x).arg(p.y).arg(x).arg(y));
    }
    std::shared_ptr<QMGizmo> moveCanvasGizmo(QMCanvas &) override { return make("move"); }
};

// Returns a bitmap of the requested size in the given colour and records each request.
class FakeRenderer : public QMCanvasBitmapRenderer {
public:
    struct Request {
        qm::Rect rect;
        double scale;
        int mode;
    };
    std::vector<Request> requests;
    qm::Image bitmapForRect(QMCanvas &, const qm::Rect &rect, double scale, int mode) override
    {
        requests.push_back({rect, scale, mode});
        // Rounds partial pixels up, so a canvas of 30 by 200 at scale 0.125, which is 3.75 by 25,
        // gives a bitmap of 4 by 25.
        QImage pixels(int(std::ceil(rect.size.width * scale)), int(std::ceil(rect.size.height * scale)),
                      QImage::Format_ARGB32_Premultiplied);
        // Opaque blue lets a test tell pixels that came from the renderer from the transparent
        // margin around them.
        pixels.fill(QColor(0, 0, 255));
        return qm::imageFromQImage(pixels, 1);
    }
};

// The fixture works on a canvas of 100 by 80. In the expected pixels below, a view coordinate is
// twice the model coordinate plus 20, so the canvas covers view x 20 to 220 and y 20 to 180.
class QMCanvasInterfaceTest : public CanvasInterfaceTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the canvas and document used below come from it.
        // resetUndo() goes last, after the size has been changed.
        CanvasInterfaceTest::SetUp();
        canvas->setSize({100, 80});
        QMCanvasGizmoFactory::registerFactory(&factory);
        resetUndo(*document);
    }
    void TearDown() override
    {
        // Both registrations are raw pointers. The factory dies with the fixture and a
        // FakeRenderer is a local of its test body, so neither pointer may stay registered for the
        // next test. ThumbnailWithoutRendererIsNotCached also depends on finding no renderer.
        QMCanvasGizmoFactory::registerFactory(nullptr);
        QMCanvasBitmapRenderer::registerRenderer(nullptr);
        CanvasInterfaceTest::TearDown();
    }
    std::shared_ptr<QMVariable> variable(const QString &name, int kind)
    {
        return document->library()->addVariableWithName(name, kind);
    }
    // Returns the name of the fake that was hit, "graphic" for a gizmo that did not come from the
    // factory, and "none" for no hit. With hitting empty no fake stops the search, so
    // factory.calls then shows the full order in which handles are offered.
    QString hitName(qm::Point p = {})
    {
        factory.calls.clear();
        auto gizmo = canvas->gizmoAtPoint(p, transformer);
        auto fake = std::dynamic_pointer_cast<FakeGizmo>(gizmo);
        return gizmo ? (fake ? fake->name : QStringLiteral("graphic")) : QStringLiteral("none");
    }

    RecordingGizmoFactory factory;
};

} // namespace

// ---- Structure and graphic queries ----------------------------------------------------------------

TEST_F(QMCanvasInterfaceTest, AllGraphicsOuterLevelsFirst)
{
    auto r1 = addRectangle(0, 0, 5, 5);
    auto g1 = addGroup();
    auto r3 = addRectangle(10, 0, 5, 5, g1.get());
    auto g2 = addGroup(g1.get());
    auto r4 = addRectangle(20, 0, 5, 5, g2.get());
    auto r2 = addRectangle(30, 0, 5, 5);
    const QMCanvas::Graphics all = canvas->allShapesAndGroupsAndFramesOuterFirst();
    // Breadth first: r1, g1 and r2 at the top level, then r3 and g2 inside g1, then r4 inside g2.
    // r2 is added last but comes third, so neither creation order nor a depth-first walk would
    // pass.
    const std::vector<QMGraphic *> expected{r1.get(), g1.get(), r2.get(), r3.get(), g2.get(), r4.get()};
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        EXPECT_EQ(all[k].get(), expected[k]) << k;
}

TEST_F(QMCanvasInterfaceTest, GraphicQueriesGoToTheActiveGroup)
{
    // The squares cover 10 to 30 and 20 to 40 on both axes. They overlap from 20 to 30, where b is
    // hit first because it was added later and lies on top.
    auto a = addRectangle(10, 10, 20, 20);
    auto b = addRectangle(20, 20, 20, 20);
    struct Case {
        qm::Point model;
        QMGraphic *expected;
        QMGraphic *next;
    } cases[] = {
        // The next graphic below the selected one, wrapping round to it.
        {{15, 15}, a.get(), a.get()},
        {{25, 25}, b.get(), a.get()},
        {{35, 35}, b.get(), b.get()},
        {{60, 60}, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const qm::Point v = transformer.viewPointForModelPoint(c.model);
        EXPECT_EQ(canvas->graphicAtPoint(v, false, transformer), c.expected) << c.model.x;
        // nextGraphicAtPoint() starts from the selection, so the graphic just hit is selected
        // first. At (25, 25) that is b, and the next one down is a. The last case hits nothing and
        // keeps b selected, yet still expects null.
        if (c.expected)
            canvas->setSelection(setOf({c.expected == a.get() ? a : b}));
        EXPECT_EQ(canvas->nextGraphicAtPoint(v, transformer), c.next) << c.model.x;
    }
    // The band ends at model 18, which reaches into a (from 10) but stops short of b (from 20).
    qm::BezierPath band = qm::BezierPath::rect(transformer.viewRectForModelRect({0, 0, 18, 18}));
    EXPECT_EQ(canvas->graphicsIntersectingWithBezierPath(band, transformer), std::vector<QMGraphic *>{a.get()});
}

// ---- Handles --------------------------------------------------------------------------------------

TEST_F(QMCanvasInterfaceTest, CanvasHandlesAreOfferedInOrder)
{
    document->setShowCustomGuides(true);
    canvas->addCustomLineMagnetWithLine({{7, 0}, {7, 1}});
    // Mode 3 brings handles for both the vertical and the horizontal cap lines, which is why four
    // of them are expected below.
    canvas->setScissorsMode(3);
    selectCanvas();
    ASSERT_TRUE(canvas->isBeingEdited());
    // Nothing is in hitting, so the search runs through all the handles and the complete list can
    // be checked.
    EXPECT_EQ(hitName(), "none");
    const QStringList order = factory.calls;
    // One guide, four caps, eight resize handles and the move handle: 14 requests.
    ASSERT_EQ(order.size(), 1 + 4 + 8 + 1);
    EXPECT_EQ(order[0], "guide 7");
    EXPECT_EQ(order.mid(1, 4), (QStringList{QStringLiteral("cap v %1").arg(canvas->capLeftPosition()),
                                            QStringLiteral("cap v %1").arg(canvas->capRightPosition()),
                                            QStringLiteral("cap h %1").arg(canvas->capTopPosition()),
                                            QStringLiteral("cap h %1").arg(canvas->capBottomPosition())}));
    // The four corners come before the four edge midpoints, so where a small canvas makes them
    // overlap, a corner is found first.
    EXPECT_EQ(order.mid(5, 8), (QStringList{"size 0,0 -1 -1", "size 100,0 1 -1", "size 0,80 -1 1", "size 100,80 1 1",
                                            "size 50,0 0 -1", "size 0,40 -1 0", "size 100,40 1 0",
                                            "size 50,80 0 1"}));
    EXPECT_EQ(order.back(), "move");

    // The first hit wins.
    factory.hitting = {"move", "size 100,80 1 1", "cap h " + QString::number(canvas->capTopPosition())};
    EXPECT_EQ(hitName(), "cap h " + QString::number(canvas->capTopPosition()));
    factory.hitting = {"move", "size 100,80 1 1"};
    EXPECT_EQ(hitName(), "size 100,80 1 1");

    // No guides while editing a path; no resize handles on a canvas that is not being edited.
    transformer.editingBezier = true;
    desk->setSelectedCanvases(QMDesk::CanvasSet());
    factory.hitting = {"move", "guide 7"};
    EXPECT_EQ(hitName(), "move");
    EXPECT_FALSE(factory.calls.contains("guide 7"));
    EXPECT_FALSE(factory.calls.contains("size 0,0 -1 -1"));
}

TEST_F(QMCanvasInterfaceTest, VariableHandlesFollowTheShowMode)
{
    auto p = variable("p", QMVariableKindPoint);
    auto r = variable("r", QMVariableKindRectangle);
    variable("t", QMVariableKindText);
    document->setVariableShowMode(2);
    hitName();
    // One point handle, one move handle for the rectangle and its eight resize handles make the
    // ten compared here; later requests are not looked at. The resize order differs from that of
    // the canvas: here the corners run through y first, and the left and right edges precede the
    // other two.
    EXPECT_EQ(factory.calls.mid(0, 10),
              (QStringList{"point p", "rect r", "resize r -1 -1", "resize r -1 1", "resize r 1 -1", "resize r 1 1",
                           "resize r -1 0", "resize r 1 0", "resize r 0 -1", "resize r 0 1"}));
    document->setVariableShowMode(0);
    factory.hitting = {"point p", "rect r"};
    EXPECT_EQ(hitName(), "none");
    EXPECT_FALSE(factory.calls.contains("point p"));
    (void)p;
    (void)r;
}

TEST_F(QMCanvasInterfaceTest, SelectedGraphicHandlesWinOverCanvasHandlesButNotVariables)
{
    auto rect = addRectangle(0, 0, 30, 40);
    selectCanvas();
    canvas->setSelection(setOf({rect}));
    // The corner of the rectangle coincides with that of the canvas, so both have a resize handle
    // there. A real view point is needed because the graphic's handle, unlike the fakes, is not
    // created by the factory.
    const qm::Point corner = transformer.viewPointForModelPoint({0, 0});
    factory.hitting = {"move", "size 0,0 -1 -1"};
    EXPECT_EQ(hitName(corner), "graphic");
    // hitName() reports only that the gizmo was not a fake, so a second query checks its actual
    // type.
    EXPECT_TRUE(std::dynamic_pointer_cast<QMResizeGizmo>(canvas->gizmoAtPoint(corner, transformer)));

    auto r = variable("r", QMVariableKindRectangle);
    document->setVariableShowMode(2);
    // The earlier names stay in the set, so the variable's handle now competes with the graphic's
    // handle and with both canvas handles, and comes out first.
    factory.hitting.insert("rect r");
    EXPECT_EQ(hitName(corner), "rect r");
}

TEST_F(QMCanvasInterfaceTest, PositionLockedCanvasHasNoMoveHandle)
{
    // The canvas is not selected here and has no guides or variables, so move is the one handle
    // that can hit.
    factory.hitting = {"move"};
    EXPECT_EQ(hitName(), "move");
    desk->setControl(1); // a control's state canvases keep their place
    ASSERT_TRUE(canvas->isPositionLocked());
    EXPECT_EQ(hitName(), "none");
    // A locked canvas does not even request the move handle; it is not created and then rejected.
    EXPECT_EQ(factory.calls.size(), 0);
}

// ---- Variables --------------------------------------------------------------------------------------

TEST_F(QMCanvasInterfaceTest, VariablesShowByMode)
{
    auto used = variable("used", QMVariableKindNumber);
    auto base = variable("base", QMVariableKindNumber);
    auto derived = variable("derived", QMVariableKindExpression);
    // setExpression() returns an error object on failure, so null means the expression was
    // accepted. It makes derived depend on base, which no graphic uses directly.
    auto error = std::static_pointer_cast<QMValueProviderExpression>(derived->valueProvider())
                     ->setExpression("base * 2", {}, nullptr);
    ASSERT_FALSE(error);
    auto idle = variable("idle", QMVariableKindNumber);
    auto a = addRectangle(0, 0, 10, 10);
    auto b = addRectangle(20, 0, 10, 10);
    a->useLibraryItem(used, "displayWidth");
    b->useLibraryItem(derived, "displayHeight");

    struct Case {
        int mode;
        std::vector<bool> visible; // used, base, derived, idle
    } cases[] = {
        {0, {false, false, false, false}},
        {1, {true, true, true, false}},
        {2, {true, true, true, true}},
    };
    for (const Case &c : cases) {
        document->setVariableShowMode(c.mode);
        EXPECT_EQ(canvas->isVariableVisible(*used), c.visible[0]) << c.mode;
        EXPECT_EQ(canvas->isVariableVisible(*base), c.visible[1]) << c.mode;
        EXPECT_EQ(canvas->isVariableVisible(*derived), c.visible[2]) << c.mode;
        EXPECT_EQ(canvas->isVariableVisible(*idle), c.visible[3]) << c.mode;
    }
}

TEST_F(QMCanvasInterfaceTest, VariableMarkers)
{
    document->setVariableShowMode(2);
    auto p = variable("p", QMVariableKindPoint);
    p->setPointValue({30, 20}); // view (80, 60), snapped to (80.5, 60.5)
    auto context = bitmap();
    canvas->drawVariable(*p, *context, transformer);
    // The square's edge 4 to the left of the centre, the cross's arm through it.
    const uint32_t edge = pixel(*context, 76, 62);
    EXPECT_GT(alpha(edge), 200);
    EXPECT_GT(blue(edge), red(edge));
    EXPECT_GT(red(edge), green(edge));
    EXPECT_GT(alpha(pixel(*context, 80, 65)), 200);
    EXPECT_EQ(alpha(pixel(*context, 78, 58)), 0); // inside the square, off the cross

    auto r = variable("r", QMVariableKindRectangle);
    r->setRectValue({10, 10, 40, 20}); // view (40, 40) to (120, 80)
    context = bitmap();
    canvas->drawVariable(*r, *context, transformer);
    // Samples the left and right edges, then the middle, which must stay empty because the
    // rectangle is outlined and not filled.
    EXPECT_GT(alpha(pixel(*context, 40, 60)), 200);
    EXPECT_GT(alpha(pixel(*context, 120, 50)), 200);
    EXPECT_EQ(alpha(pixel(*context, 80, 60)), 0);

    // A text variable draws nothing, not even its name, and leaves the state as it was.
    auto t = variable("t", QMVariableKindText);
    context = bitmap();
    const int depth = context->gStateDepth();
    canvas->drawVariable(*t, *context, transformer);
    EXPECT_EQ(paintedPixels(*context), 0);
    EXPECT_EQ(context->gStateDepth(), depth);

    // The interface draws visible variables only.
    document->setVariableShowMode(0);
    context = bitmap();
    canvas->drawInterfaceWithTransformer(*context, transformer);
    // This is the pixel that held the edge of p's square above. p has not moved, so an empty pixel
    // means that it was skipped.
    EXPECT_EQ(alpha(pixel(*context, 76, 62)), 0);
}

// ---- Cap lines ---------------------------------------------------------------------------------------

TEST_F(QMCanvasInterfaceTest, CapLinesShowOutsideTheCanvasUnlessAHandleIsActive)
{
    canvas->setScissorsMode(1);
    canvas->setCapLeftPosition(canvas->capLeftPosition() + 10); // model x 10, view x 40
    const double leftView = transformer.viewPointForModelPoint({canvas->origin().x + canvas->capLeftPosition(), 0}).x;
    auto context = bitmap();
    canvas->drawCapLines(*context, transformer);
    // Above the canvas top (view y 180) the dashed line shows; inside the canvas it does not.
    int above = 0;
    // Counts painted rows among the 13 just above the canvas. The line is dashed, so more than
    // four are required and not all of them.
    for (int y = 182; y < 195; ++y)
        above += alpha(pixel(*context, leftView, y)) > 0;
    EXPECT_GT(above, 4);
    for (int y = 30; y < 170; ++y)
        ASSERT_EQ(alpha(pixel(*context, leftView, y)), 0) << y;

    FakeCapGizmo dragged(true, canvas->capLeftPosition());
    // The canvas gets the address of a local, so the pointer is cleared again right after drawing,
    // before dragged goes out of scope.
    canvas->setDraggedCapInsetGizmo(&dragged);
    context = bitmap();
    canvas->drawCapLines(*context, transformer);
    canvas->setDraggedCapInsetGizmo(nullptr);
    for (int y = 30; y < 170; y += 10)
        EXPECT_EQ(alpha(pixel(*context, leftView, y)), 255) << y; // the solid two-point line
}

TEST_F(QMCanvasInterfaceTest, CapLineEndsCarryTheArtworksScissors)
{
    // Both scissors of a vertical line at 270° (blades up) below the canvas, half opaque while
    // no cap handle is active: the same pixels as the artwork's glyph beside the dashed line.
    canvas->setScissorsMode(1);
    canvas->setCapLeftPosition(canvas->capLeftPosition() + 10);
    const qm::Point bottom =
        transformer.viewPointForModelPoint({canvas->origin().x + canvas->capLeftPosition(), 0});
    // The line's lower end, 15 below the canvas, on the centre of its pixel.
    const qm::Point centre(std::floor(bottom.x) + 0.5, std::floor(bottom.y - 15) + 0.5);
    auto drawn = bitmap();
    canvas->drawCapLines(*drawn, transformer);
    auto glyph = bitmap();
    // The reference glyph is drawn at half opacity to match the scissors of an inactive cap line.
    glyph->setAlpha(0.5);
    QMStylebook::drawIconScissors(*glyph, centre, 270);
    int inked = 0;
    for (double y = centre.y - 7; y <= centre.y + 7; ++y)
        for (double dx : {-4.0, -3.0, -2.0, 2.0, 3.0}) {
            const uint32_t want = pixel(*glyph, centre.x + dx, y);
            inked += alpha(want) > 0;
            EXPECT_NEAR(alpha(pixel(*drawn, centre.x + dx, y)), alpha(want), 1) << dx << ", " << y;
        }
    // Two empty bitmaps would also agree, so this makes sure that the sampled pixels really
    // contain part of the glyph.
    EXPECT_GT(inked, 10);
}

// ---- Outlines -----------------------------------------------------------------------------------------

TEST_F(QMCanvasInterfaceTest, OutlinesOfAnUnselectedCanvasStayInside)
{
    // In view coordinates the rectangle spans x 180 to 260 and y 40 to 80, so rows 40 and 80 are
    // its horizontal edges.
    auto rect = addRectangle(80, 10, 40, 20); // crosses the right edge (x 100, view 220)
    document->setDrawOutlinesOnly(true);
    desk->setSelectedCanvases(QMDesk::CanvasSet());
    auto context = bitmap();
    canvas->drawShapeOutlinesWithTransformer(*context, transformer);
    EXPECT_GT(alpha(pixel(*context, 200, 40)), 0); // inside the canvas
    int outside = 0;
    // Starts two pixels beyond the canvas edge at 220, so that antialiasing on the edge itself
    // does not count as outside.
    for (int x = 222; x < 260; ++x)
        outside += alpha(pixel(*context, x, 40)) + alpha(pixel(*context, x, 80));
    EXPECT_EQ(outside, 0);

    // The same pixels are summed again with the canvas selected, and now the outline has to
    // continue past its edge.
    selectCanvas();
    context = bitmap();
    canvas->drawShapeOutlinesWithTransformer(*context, transformer);
    outside = 0;
    for (int x = 222; x < 260; ++x)
        outside += alpha(pixel(*context, x, 40)) + alpha(pixel(*context, x, 80));
    EXPECT_GT(outside, 0);
    (void)rect;
}

// ---- Thumbnail ------------------------------------------------------------------------------------------

TEST_F(QMCanvasInterfaceTest, ThumbnailScaleFitsFortyByTwentyFive)
{
    FakeRenderer renderer;
    QMCanvasBitmapRenderer::registerRenderer(&renderer);
    struct Case {
        qm::Size size;
        double scale;
    } cases[] = {{{200, 100}, 0.2}, {{100, 100}, 0.25}, {{20, 10}, 1}, {{30, 200}, 0.125}};
    for (const Case &c : cases) {
        canvas->setSize(c.size);
        // Each round needs a new rendering: a thumbnail kept from the previous size would leave
        // requests empty and fail the count below.
        canvas->canvasDidChange();
        renderer.requests.clear();
        const qm::Image image = canvas->thumbnail();
        ASSERT_EQ(renderer.requests.size(), 1u);
        EXPECT_DOUBLE_EQ(renderer.requests[0].scale, c.scale) << c.size.width;
        EXPECT_EQ(renderer.requests[0].rect, qm::Rect({0, 0}, c.size));
        EXPECT_EQ(renderer.requests[0].mode, QMCanvasBitmapRenderer::kContent);
        // The image is 40 by 25 whatever the canvas proportions; what the scaled canvas does not
        // cover is margin.
        EXPECT_EQ(image.pixelsWide(), 40);
        EXPECT_EQ(image.pixelsHigh(), 25);
    }
}

TEST_F(QMCanvasInterfaceTest, ThumbnailIsCachedUntilTheCanvasChanges)
{
    FakeRenderer renderer;
    QMCanvasBitmapRenderer::registerRenderer(&renderer);
    canvas->setSize({100, 100});
    canvas->thumbnail();
    canvas->thumbnail();
    // Two calls but one request, so the second was answered from the cache.
    EXPECT_EQ(renderer.requests.size(), 1u);
    EXPECT_TRUE(canvas->hasCachedThumbnail());
    auto rect = addRectangle(1, 1, 5, 5);
    // Adding a graphic, changing its width and removing it must each drop the cached image. The
    // flag is checked before the next thumbnail() call, which would fill the cache again.
    EXPECT_FALSE(canvas->hasCachedThumbnail());
    canvas->thumbnail();
    EXPECT_EQ(renderer.requests.size(), 2u);
    rect->setWidth(8);
    EXPECT_FALSE(canvas->hasCachedThumbnail());
    canvas->thumbnail();
    EXPECT_EQ(renderer.requests.size(), 3u);
    canvas->rootGroup()->removeGraphics({rect.get()});
    EXPECT_FALSE(canvas->hasCachedThumbnail());
}

TEST_F(QMCanvasInterfaceTest, ThumbnailBackground)
{
    FakeRenderer renderer;
    QMCanvasBitmapRenderer::registerRenderer(&renderer);
    canvas->setSize({100, 100}); // 25 × 25 points, centred: x from 8 (7.5 rounded) to 33
    qm::Image image = canvas->thumbnail();
    // x 2 lies in the margin left of the scaled canvas and stays transparent, while x 20 lies
    // inside it and shows the renderer's blue.
    EXPECT_EQ(qAlpha(qm::toQImage(image).pixel(2, 12)), 0);
    EXPECT_EQ(qm::toQImage(image).pixel(20, 12), qRgb(0, 0, 255));

    // Any other colour: the renderer draws it too, and the rectangle is filled first.
    canvas->setBackgroundColor(qm::Color::rgb(1, 0, 0));
    image = canvas->thumbnail();
    EXPECT_EQ(renderer.requests.back().mode, QMCanvasBitmapRenderer::kContent | QMCanvasBitmapRenderer::kBackground);
    // The red fill is limited to the canvas rectangle, so the margin is still transparent.
    EXPECT_EQ(qAlpha(qm::toQImage(image).pixel(2, 12)), 0);
}

TEST_F(QMCanvasInterfaceTest, ThumbnailWithoutRendererIsNotCached)
{
    canvas->setSize({100, 100});
    // Without a renderer the call still returns an image of the usual width, but does not keep it,
    // so a renderer registered later is not hidden behind a stale result.
    const qm::Image image = canvas->thumbnail();
    EXPECT_EQ(image.pixelsWide(), 40);
    EXPECT_FALSE(canvas->hasCachedThumbnail());
}
