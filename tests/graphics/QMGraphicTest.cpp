/*
 * Checks single graphics against a fixture whose document and canvas record what they are told. A
 * table drives one shared setter check; after it come naming, visibility, notices, decoding of
 * older archives and the cached boundary. Hit tests then send points and paths through a view
 * transformer, and the last tests cover build scopes, which hold reports back until the outermost
 * one ends. Counters are read or cleared just before the change under test, because making a
 * graphic can itself report to the canvas.
 */
#include <tuple>

#include <gtest/gtest.h>

#include "GraphicTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphic.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/KVObserver.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

namespace {

class SetterPattern : public ::testing::TestWithParam<SetterCase> {};

// Every setter: undo and redo restore it, repeated changes in one undo group coalesce where
// the setter says so, will/did reports pair up and nest, and key-value notices reach
// observers once per batch and only for selected graphics.
TEST_P(SetterPattern, UndoRedoCoalescingAndNotices)
{
    GraphicFixture f;
    auto g = f.makeRect();
    expectSetterPattern(f, *g, GetParam());
}

// Each row gives the key, one or two values, whether repeated changes coalesce, and the undo
// action name. The key also becomes the test's name, so it has to be unique in the table and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Graphics, SetterPattern,
    ::testing::Values(SetterCase{"name", "A", "B", false, "Change Graphic Name"},
                      SetterCase{"isHidden", true, {}, false, "Change Graphic Visibility"},
                      SetterCase{"visibilityMode", 0, 4, false, "Change Graphic Visibility Mode"},
                      SetterCase{"x", 5.0, 9.0, true, "Change Origin"},
                      SetterCase{"y", 5.0, 9.0, true, "Change Origin"},
                      SetterCase{"width", 50.0, 60.0, true, "Change Dimensions"},
                      SetterCase{"height", 50.0, 60.0, true, "Change Dimensions"},
                      SetterCase{"anchorX", 3.0, 7.0, true, "Move Graphic"},
                      SetterCase{"anchorY", 3.0, 7.0, true, "Move Graphic"},
                      SetterCase{"rotation", 10.0, 20.0, true, "Change Rotation"},
                      SetterCase{"scaleX", 2.0, 3.0, true, "Change Scale"},
                      SetterCase{"scaleY", 2.0, 3.0, true, "Change Scale"},
                      SetterCase{"flexibleMinX", true, {}, false, "Change Autoresizing Behavior"},
                      SetterCase{"flexibleMaxY", true, {}, false, "Change Autoresizing Behavior"},
                      SetterCase{"flexibleWidth", true, {}, false, "Change Autoresizing Behavior"},
                      SetterCase{"flexibleHeight", true, {}, false, "Change Autoresizing Behavior"},
                      SetterCase{"isKeepingAnchorAtDefaultPosition", false, {}, false, "Change Origin"},
                      SetterCase{"showTransformsInterface", true, {}, false, "Change Show Transforms Interface"}),
    [](const ::testing::TestParamInfo<SetterCase> &info) { return std::string(info.param.key); });

TEST(QMGraphic, NewGraphicIsNamedThroughTheDocumentAndReportsRenames)
{
    GraphicFixture f;
    auto a = f.makeRect();
    auto b = f.makeRect();
    EXPECT_EQ(a->name(), "Rectangular Graphic");
    EXPECT_EQ(b->name(), "Rectangular Graphic 2");
    // Naming the two new graphics has already filled the list, and the comparison below is for the
    // whole list, so it starts empty here.
    f.canvas.nameReports.clear();
    // The identifier follows the name ("my shape" gives "myShape"), so the old one must be read
    // before the rename.
    QString oldIdentifier = a->identifier();
    a->setName("my shape");
    EXPECT_EQ(a->name(), "my shape");
    EXPECT_EQ(a->identifier(), "myShape");
    EXPECT_EQ(f.canvas.nameReports,
              QStringList({"will " + oldIdentifier + ">myShape", "did " + oldIdentifier + ">myShape"}));
    EXPECT_EQ(a->description(), "Graphic 'my shape'");
}

TEST(QMGraphic, VisibilityByModeAndCanvasScale)
{
    GraphicFixture f;
    auto g = f.makeRect();
    // Mode 1 shows at both scales, 2 just on a retina canvas, 3 just on a non-retina one, and 0
    // and 4 on neither. Neighbouring rows with the same mode change the canvas alone, so the
    // answer has to follow the canvas scale without a setter call.
    struct Case {
        int mode;
        bool retina;
        bool visible;
    } cases[] = {{1, false, true}, {1, true, true}, {2, true, true}, {2, false, false},
                 {3, false, true}, {3, true, false}, {0, false, false}, {4, false, false}};
    for (const Case &c : cases) {
        f.canvas.retina = c.retina;
        g->setVisibilityMode(c.mode);
        EXPECT_EQ(g->isVisible(), c.visible) << c.mode << " " << c.retina;
    }
    // The loop ends in mode 4, which is invisible by itself. Going back to mode 1 makes sure that
    // it is the hidden flag that turns the answer to false.
    g->setVisibilityMode(1);
    g->setIsHidden(true);
    EXPECT_FALSE(g->isVisible());
}

TEST(QMGraphic, RetinaOnlyModesSwitchTheResolutionBehaviour)
{
    GraphicFixture f;
    auto g = f.makeRect();
    g->setVisibilityMode(1);
    EXPECT_EQ(f.document.m_resolutionBehavior, 0);
    g->setVisibilityMode(3);
    EXPECT_EQ(f.document.m_resolutionBehavior, 1);
}

TEST(QMGraphic, HiddenGroupHidesItsMembersTransitively)
{
    GraphicFixture f;
    auto group = f.makeGroup();
    auto g = f.makeRect(group.get());
    EXPECT_TRUE(g->isTransitivelyVisible());
    group->setIsHidden(true);
    // The member's own visibility ignores the groups around it; the transitive questions walk up
    // and find the hidden group. Selection works the same way: selecting the group makes the
    // member transitively selected.
    EXPECT_TRUE(g->isVisible());
    EXPECT_FALSE(g->isTransitivelyVisible());
    EXPECT_FALSE(g->isTransitivelyNonHidden());
    f.canvas.selection.insert(group.get());
    EXPECT_TRUE(g->isTransitivelySelected());
}

TEST(QMGraphic, FrameCompatibilityNoticesReachTheGroupEvenWhenUnselected)
{
    GraphicFixture f;
    auto group = f.makeGroup();
    auto g = f.makeRect(group.get());
    CountingObserver groupObserver, graphicObserver;
    group->addObserver(&groupObserver, "frameCompatibility");
    g->addObserver(&graphicObserver, "frameCompatibility");
    f.canvas.selection.insert(group.get()); // the group observes, the member stays unselected
    g->willChangeValueForKey("frameCompatibility");
    g->didChangeValueForKey("frameCompatibility");
    EXPECT_EQ(groupObserver.notices, 1);
    // The observers are declared after the graphics and so are destroyed before them. They are
    // taken off while both sides still exist, or the graphics would be left with dangling
    // pointers.
    group->removeObserver(&groupObserver, "frameCompatibility");
    g->removeObserver(&graphicObserver, "frameCompatibility");
}

TEST(QMGraphic, GraphicWithoutCanvasChangesSilently)
{
    // Without a canvas there is no undo manager and nobody to report to, and the setters must
    // still store their values.
    auto g = std::make_shared<QMRectangularGraphic>();
    g->setX(5);
    g->setName("free");
    EXPECT_EQ(g->x(), 5);
    EXPECT_EQ(g->name(), "free");
    EXPECT_EQ(g->undoManager(), nullptr);
}

TEST(QMGraphic, DecodingReadsOlderVisibilityKeys)
{
    QMGraphic::registerArchiveClasses();
    // An old "isVisible" is read inverted, so false gives hidden. With neither key the graphic is
    // shown in mode 1. In the last row both keys are false and the result is not hidden, so
    // "isHidden" wins over the older key.
    struct Case {
        std::function<void(KeyedArchiver &)> write;
        bool hidden;
        int mode;
    } cases[] = {
        {[](KeyedArchiver &c) { c.encodeBool(false, "isVisible"); }, true, 1},
        {[](KeyedArchiver &c) { c.encodeBool(true, "isVisible"); }, false, 1},
        {[](KeyedArchiver &) {}, false, 1},
        {[](KeyedArchiver &c) {
             c.encodeBool(false, "isHidden");
             c.encodeBool(false, "isVisible");
             c.encodeInt(3, "visibilityMode");
         },
         false, 3},
    };
    for (const Case &c : cases) {
        auto g = KeyedUnarchiver::unarchiveObjectWithData(archiveWithKeys("QMGraphic", c.write)).toObjectOfClass<QMGraphic>();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->isHidden(), c.hidden);
        EXPECT_EQ(g->visibilityMode(), c.mode);
        EXPECT_TRUE(g->propertyValueProviders().empty());
    }
}

TEST(QMGraphic, DidChangeDropsCachesUpTheGroupChainAndDirtiesTheBoundary)
{
    GraphicFixture f;
    auto group = f.makeGroup();
    auto g = f.makeRect(group.get());
    (void)g->boundaryInCanvasSpace();
    (void)group->usedLibraryItems();
    // The two reads above fill the caches. Without them the boundary could still be dirty from the
    // graphic's creation, and the check after setX would prove nothing.
    EXPECT_FALSE(g->hasDirtyBoundaryInCanvasSpace());
    g->setX(3);
    EXPECT_TRUE(g->hasDirtyBoundaryInCanvasSpace());
    // Reading the boundary measures it again: the 100 by 100 rectangle now starts at x = 3.
    EXPECT_TRUE(g->boundaryInCanvasSpace().bounds().isClose(Rect(3, 0, 100, 100)));
}

} // namespace

namespace {

// A view at zoom 2 with the canvas origin at view (100, 50).
TestViewTransformer zoomedView()
{
    TestViewTransformer t;
    t.offset = {100, 50};
    t.visible = {0, 0, 1000, 1000};
    t.scalesLineWidths = false;
    return t;
}

TEST(QMGraphicHitTesting, BoundaryTestsGoThroughTheTransformer)
{
    GraphicFixture f;
    auto g = f.makeRect();
    g->setFrame({0, 0, 10, 10});
    // The turned square has its corners near (0, 0), (7.07, 7.07), (0, 14.14) and (-7.07, 7.07).
    // Point (0, 5) is inside it, while (5, 1) lies in its bounding box but beside the slanted
    // edge.
    g->setRotation(45);
    TestViewTransformer t = zoomedView();
    EXPECT_TRUE(g->containsPoint(t.viewPointForModelPoint({0, 5}), t));
    EXPECT_FALSE(g->containsPoint(t.viewPointForModelPoint({5, 1}), t)); // inside the box, outside the shape
    // View point (0, 0) is model point (-50, -25), well off the shape: the answer for a drag does
    // not need a hit.
    EXPECT_TRUE(g->willMoveIfDraggedByPoint({0, 0}, t));
    // The band covers x from -2 to 1 and y from 4 to 7 in model space, which overlaps the diamond;
    // the one at (50, 50) is far from it.
    BezierPath band = BezierPath::rect(t.viewRectForModelRect({-2, 4, 3, 3}));
    EXPECT_TRUE(g->intersectsWithBezierPath(band, t));
    BezierPath far = BezierPath::rect(t.viewRectForModelRect({50, 50, 3, 3}));
    EXPECT_FALSE(g->intersectsWithBezierPath(far, t));
}

TEST(QMGraphicHitTesting, ShadowsScaleWithTheDisplay)
{
    Shadow s;
    s.offset = {1, -2};
    s.blurRadius = 3;
    // Scale 1 gives back an equal shadow. Scale 2 doubles the blur and both offsets, keeping their
    // signs. With 5 instead of 100 as the last argument, the scaled shadow with its blur of 6 is
    // refused and none is returned.
    EXPECT_EQ(QMGraphic::shadow(s, 1, 100), s);
    auto scaled = QMGraphic::shadow(s, 2, 100);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->blurRadius, 6);
    EXPECT_EQ(scaled->offset, Size(2, -4));
    EXPECT_FALSE(QMGraphic::shadow(s, 2, 5));
}

TEST(QMGraphicHitTesting, GraphicWithAnEmptyRectangleDependsOnItsGroup)
{
    // Accepts any graphic, so which frame is found below does not depend on geometry.
    class Frame : public QMRectangularGraphic {
    public:
        bool isValidForGraphic(const QMGraphic &) const override { return true; }
    };
    GraphicFixture f;
    auto frame = QMGraphic::makeWithCanvas<Frame>(&f.canvas);
    f.root->addGraphic(frame);
    f.root->frames.push_back(frame.get());
    // A plain QMGraphic has an empty rectangle, so it takes its group for autoresizing even though
    // the root holds a frame that accepts everything. The rectangle made further down does get the
    // frame.
    QMGraphic plain;
    plain.setGroup(f.root.get());
    EXPECT_EQ(plain.autoresizingFrameIgnoringAutoresizingInProgress(), f.root.get());
    EXPECT_FALSE(plain.hasFrame());
    auto g = f.makeRect();
    EXPECT_EQ(g->autoresizingFrameIgnoringAutoresizingInProgress(), frame.get());
    EXPECT_TRUE(g->transitivelyDependsOnFrame(frame.get()));
    g->setIsInvalid(true);
    EXPECT_TRUE(g->isInvalid());
}

} // namespace

namespace {

// A new graphic built in a scope reports nothing per property, then each content and
// interface change once when the scope ends; its undo steps are kept.
TEST(QMGraphicBuildScope, ReportsOnceWhenTheOutermostScopeEnds)
{
    GraphicFixture f;
    // Taken before the graphic exists, so that reports from its creation would show up in the
    // comparison too.
    const auto before = std::make_tuple(f.canvas.willChanges, f.canvas.didChanges, f.canvas.interfaceChanges);
    CountingObserver observer;
    std::shared_ptr<QMRectangularGraphic> g;
    {
        const QMGraphic::BuildScope outer;
        {
            const QMGraphic::BuildScope inner;
            g = QMRectangularGraphic::rectangularGraphicWithCanvas(&f.canvas);
            // Notices go to selected graphics. Without this the observer would stay at 0 for the
            // wrong reason.
            f.canvas.selection.insert(g.get());
            g->addObserver(&observer, QStringLiteral("width"));
            ASSERT_TRUE(g->isBeingBuilt());
            g->setWidth(40);
            g->setShowTransformsInterface(true);
        }
        // The inner scope has ended, but the outer one still holds this change back.
        g->setX(5);
        EXPECT_TRUE(g->isBeingBuilt());
        EXPECT_EQ(std::make_tuple(f.canvas.willChanges, f.canvas.didChanges, f.canvas.interfaceChanges), before);
        EXPECT_EQ(observer.notices, 0);
    }
    EXPECT_FALSE(g->isBeingBuilt());
    // Setting the width, the transforms flag and x adds up to one content report and one interface
    // report. A depth of 0 shows that each will was matched by a did.
    EXPECT_EQ(f.canvas.willChanges, std::get<0>(before) + 1);
    EXPECT_EQ(f.canvas.didChanges, std::get<1>(before) + 1);
    EXPECT_EQ(f.canvas.interfaceChanges, std::get<2>(before) + 1);
    EXPECT_EQ(f.canvas.changeDepth, 0);
    EXPECT_EQ(g->width(), 40);
    EXPECT_EQ(g->x(), 5);

    // Built, it reports each change again; what the build set is undone as always.
    qm::UndoManager &undo = *f.document.m_undo;
    // Closes the undo step of the build, so that the new width becomes a step of its own: the
    // first undo returns to 40, the second takes back the whole build.
    undo.closeEventGroup();
    undo.beginUndoGrouping();
    g->setWidth(50);
    undo.endUndoGrouping();
    EXPECT_EQ(f.canvas.willChanges, std::get<0>(before) + 2);
    // The total is 1, so the end of the scope itself sent no notice for the width.
    EXPECT_EQ(observer.notices, 1);
    g->removeObserver(&observer, QStringLiteral("width"));
    undo.undo();
    EXPECT_EQ(g->width(), 40);
    undo.undo();
    EXPECT_FALSE(g->showTransformsInterface());
}

// A graphic made before the scope reports as always inside it.
TEST(QMGraphicBuildScope, LeavesOlderGraphicsAlone)
{
    GraphicFixture f;
    auto g = f.makeRect();
    const int before = f.canvas.willChanges;
    const QMGraphic::BuildScope build;
    // Being built is a state a graphic gets when it is made inside a scope, not one it picks up
    // from an open scope, so two setters give two reports here.
    g->setWidth(30);
    g->setHeight(30);
    EXPECT_EQ(f.canvas.willChanges, before + 2);
    EXPECT_FALSE(g->isBeingBuilt());
}

} // namespace
