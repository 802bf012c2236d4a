/*
 * Checks the lines a canvas offers for snapping and how it draws them: layout columns and rows,
 * figures, custom guides, borders and the edges of other graphics. The first tests set flags,
 * origin or sizes and read line positions back. The drag tests call updateStaticMagnetsWithGraphic
 * before reading staticMagnets or staticMagnetIndex, because that call collects the targets. The
 * index makes graphics' lines as snaps reach them, while staticMagnets makes the rest, so counts
 * of made lines are taken before asking for the list. The drawing tests paint into a bitmap and
 * read single pixels.
 */
#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "CanvasInterfaceTestSupport.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetIndex.h"
#include "graphics/handles/QMStaticMagnetCircle.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"
#include "library/QMLibrary.h"
#include "theme/QMStyle.h"

namespace {

using MagnetList = std::vector<std::shared_ptr<QMStaticMagnet>>;

// Keeps list order, so a test may address what it finds by index. Derived kinds count too, and a
// null entry drops out because the cast of null is null.
template <class T>
std::vector<std::shared_ptr<T>> ofKind(const MagnetList &magnets)
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto &m : magnets)
        if (auto t = std::dynamic_pointer_cast<T>(m))
            found.push_back(t);
    return found;
}

// The grid lines' positions: x of vertical lines, y of horizontal ones.
std::vector<double> linePositions(const MagnetList &magnets, bool vertical)
{
    std::vector<double> positions;
    for (const auto &line : ofKind<QMStaticMagnetLineSide>(magnets)) {
        // A line counts as vertical when its two x values differ by less than 0.001; anything
        // else, a slanted line included, counts as horizontal. Positions stay in list order, so
        // the expected lists also fix the order in which lines are returned.
        const bool isVertical = std::fabs(line->line().start.x - line->line().end.x) < 0.001;
        if (isVertical == vertical)
            positions.push_back(vertical ? line->line().start.x : line->line().start.y);
    }
    return positions;
}

class QMCanvasGuidesTest : public CanvasInterfaceTest {
protected:
    // Small rectangles scattered over a square of this side.
    void scatterRectangles(unsigned seed, int count, double side)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(0, side);
        for (int i = 0; i < count; ++i)
            addRectangle(std::round(pos(rng)), std::round(pos(rng)), 6, 4);
    }
    void SetUp() override
    {
        CanvasInterfaceTest::SetUp();
        canvas->setSize({500, 300});
        resetUndo(*document);
    }
    std::shared_ptr<QMStaticMagnetSharpeningGrid> rectGrid() const
    {
        for (const auto &grid : ofKind<QMStaticMagnetSharpeningGrid>(canvas->staticMagnets()))
            if (grid->userInfo().toString() == "rect")
                return grid;
        return nullptr;
    }
    // The canvas border lines: the type-1 and type-2 lines without graphic, in list order.
    std::vector<double> borderPositions(bool vertical) const
    {
        std::vector<double> positions;
        // Type 2 is vertical and type 1 horizontal. Layout lines have type 3 and lines of other
        // graphics carry their graphic, so both drop out.
        for (const auto &line : ofKind<QMStaticMagnetLineSide>(canvas->staticMagnets()))
            if (!line->graphic() && line->lineType() == (vertical ? 2 : 1))
                positions.push_back(vertical ? line->line().start.x : line->line().start.y);
        std::sort(positions.begin(), positions.end());
        return positions;
    }
};

} // namespace

TEST_F(QMCanvasGuidesTest, ColumnGuidesStartInTheOriginsPeriod)
{
    // A column of 100 and a gutter of 20 make a period of 120, and lines follow at steps of 100
    // and 20 in turn: 10, 110, 130, 230. The far origin 960000010 is eight million periods plus
    // 10, hence the same list as for 250.
    struct Case {
        double originX;
        std::vector<double> expected;
    } cases[] = {
        // 250 − 120·2 = 10, not beyond the gutter: a column step comes first.
        {250, {10, 110, 130, 230, 250, 350, 370, 470, 490}},
        {0, {0, 100, 120, 220, 240, 340, 360, 460, 480}},
        // 30 lies beyond the gutter: the line before it closes a gutter.
        {30, {10, 30, 130, 150, 250, 270, 370, 390, 490}},
        {-50, {-50, 50, 70, 170, 190, 290, 310, 410, 430}},
        // A far origin still gives the grid over the canvas.
        {960000010, {10, 110, 130, 230, 250, 350, 370, 470, 490}},
    };
    // Bit 4 turns on the columns alone, bit 2 the rows alone, and 6 both; hence the list of
    // horizontal lines below must be empty.
    canvas->setEnabledMagnets(4);
    for (const Case &c : cases) {
        canvas->setOrigin({c.originX, 0});
        const MagnetList magnets = canvas->layoutMagnetMagnets();
        EXPECT_EQ(linePositions(magnets, true), c.expected) << c.originX;
        EXPECT_TRUE(linePositions(magnets, false).empty());
        for (const auto &line : ofKind<QMStaticMagnetLineSide>(magnets)) {
            EXPECT_EQ(line->lineType(), 3);
            EXPECT_TRUE(line->isInfinite());
            EXPECT_EQ(line->priority(), 11);
            EXPECT_EQ(line->graphic(), nullptr);
        }
    }
}

TEST_F(QMCanvasGuidesTest, RowGuidesCountFromTheOriginAlongTheCanvasAxis)
{
    canvas->setEnabledMagnets(2);
    canvas->setOrigin({0, 250});
    EXPECT_EQ(linePositions(canvas->layoutMagnetMagnets(), false), (std::vector<double>{10, 110, 130, 230, 250}));

    // A flipped canvas with its origin at the top edge: rows run downwards from it.
    canvas->setIsFlipped(true);
    canvas->setOrigin({0, 300});
    // From 300 downwards by 100 and 20 in turn: 200, 180, 80, 60; the next would be −40, off the
    // canvas. The list runs in that direction, so it comes out descending.
    EXPECT_EQ(linePositions(canvas->layoutMagnetMagnets(), false), (std::vector<double>{300, 200, 180, 80, 60}));
    // With the origin at the bottom the rows still cover the canvas.
    canvas->setOrigin({0, 0});
    EXPECT_EQ(linePositions(canvas->layoutMagnetMagnets(), false).size(), 5u);
}

TEST_F(QMCanvasGuidesTest, LayoutSizesStayPositive)
{
    // Columns and rows are held to at least 1 and gutters to at least 0. With zero for both, the
    // step from one line to the next would be nothing and a walk across the canvas would not end.
    canvas->setLayoutMagnetColumnWidth(0);
    EXPECT_EQ(canvas->layoutMagnetColumnWidth(), 1);
    canvas->setLayoutMagnetRowHeight(-40);
    EXPECT_EQ(canvas->layoutMagnetRowHeight(), 1);
    canvas->setLayoutMagnetGutterWidth(-5);
    EXPECT_EQ(canvas->layoutMagnetGutterWidth(), 0);
    // NaN is neither below nor above a bound, so comparing with limits alone does not catch it;
    // the height has to read 20 afterwards.
    canvas->setLayoutMagnetGutterHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(canvas->layoutMagnetGutterHeight(), 20);
    canvas->setLayoutMagnetGutterWidth(1e12);
    EXPECT_EQ(canvas->layoutMagnetGutterWidth(), 1e6);
    canvas->setLayoutMagnetGutterWidth(0);

    // Columns 1 wide without gutters: a line on every point (twice), finite work.
    canvas->setEnabledMagnets(6);
    // The line at 0 comes once, those at 1 to 499 twice each, as the end of one column and the
    // start of the next: 1 + 2 · 499 = 999.
    EXPECT_EQ(linePositions(canvas->layoutMagnetMagnets(), true).size(), 999u);
    auto context = bitmap();
    canvas->drawLayoutMagnetWithTransformer(*context, transformer);
}

TEST_F(QMCanvasGuidesTest, EnableMagnetKeepsTheOtherLayoutBit)
{
    // Worked: 1 | 2 with 4 gives 6, the figure bit dropped and the other layout bit kept. A figure
    // bit drops the layouts (4 with 1 gives 1), 0 clears both layout bits, and 8 alone or the
    // mixed value 3 changes nothing.
    struct Case {
        int before, value, after;
    } cases[] = {
        {1 | 2, 4, 2 | 4}, {1 | 8 | 4, 2, 6}, {2, 2, 2}, {6, 0, 0}, {4, 1, 1}, {1 | 2, 8, 1 | 2}, {2, 3, 2},
    };
    for (const Case &c : cases) {
        canvas->setEnabledMagnets(c.before);
        canvas->enableMagnet(c.value);
        EXPECT_EQ(canvas->enabledMagnets(), c.after) << c.before << " " << c.value;
    }
    canvas->setEnabledMagnets(6);
    EXPECT_TRUE(canvas->areLayoutMagnetsEnabled());
    canvas->setEnabledMagnets(4);
    EXPECT_FALSE(canvas->areLayoutMagnetsEnabled());
}

TEST_F(QMCanvasGuidesTest, FlagChangesAreInterfaceChangesWithoutUndo)
{
    ChangeRecorder recorder(document.get());
    document->undoManager()->beginUndoGrouping();
    canvas->setEnabledMagnets(4);
    canvas->setIconMagnetEnabled();
    document->undoManager()->endUndoGrouping();
    EXPECT_EQ(recorder.records.size(), 2u);
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(QMCanvasGuidesTest, CustomGuidesAreUndoableAndRounded)
{
    // With grouping by event off, each begin and end pair below forms one undo step, which the
    // undo calls at the end count on.
    document->undoManager()->setGroupsByEvent(false);
    // Halves round away from zero: 2.5 becomes 3 and −2.5 becomes −3, while 7.4 gives 7 and −0.6
    // gives −1. The second point lies one further along x for a horizontal guide and along y for a
    // vertical one.
    struct Case {
        qm::Point position;
        bool horizontal;
        QMLine expected;
    } cases[] = {
        {{2.5, 7.4}, true, {{3, 7}, {4, 7}}},
        {{-2.5, -0.6}, false, {{-3, -1}, {-3, 0}}},
    };
    for (const Case &c : cases) {
        document->undoManager()->beginUndoGrouping();
        auto guide = canvas->addCustomLineMagnetAtPosition(c.position, c.horizontal);
        document->undoManager()->endUndoGrouping();
        ASSERT_TRUE(guide);
        EXPECT_EQ(guide->line().start, c.expected.start);
        EXPECT_EQ(guide->line().end, c.expected.end);
        EXPECT_TRUE(guide->isInfinite());
        EXPECT_EQ(canvas->customLineMagnets().back(), guide);
    }
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Custom Line Guides");
    ASSERT_EQ(canvas->customLineMagnets().size(), 2u);

    auto first = canvas->customLineMagnets().front();
    document->undoManager()->beginUndoGrouping();
    canvas->removeCustomLineMagnet(first);
    document->undoManager()->endUndoGrouping();
    EXPECT_EQ(canvas->customLineMagnets().size(), 1u);
    document->undoManager()->undo();
    EXPECT_EQ(canvas->customLineMagnets().size(), 2u);
    // The removed guide returns to its old place at the front, not at the end. The next undo then
    // takes back the second addition.
    EXPECT_EQ(canvas->customLineMagnets().front(), first);
    document->undoManager()->undo();
    EXPECT_EQ(canvas->customLineMagnets().size(), 1u);
}

TEST_F(QMCanvasGuidesTest, FigureMagnets)
{
    canvas->setEnabledMagnets(1 | 8);
    const MagnetList icon = canvas->iconMagnetMagnets();
    // Seven horizontal and seven vertical lines, three circles, two diagonals; s = 300, u = 18.75.
    ASSERT_EQ(icon.size(), 19u);
    const auto circles = ofKind<QMStaticMagnetCircle>(icon);
    ASSERT_EQ(circles.size(), 3u);
    // u is 300 / 16 = 18.75, so the radii are 3u = 56.25, 3√2 · u ≈ 79.55 and 7u = 131.25. The
    // line at 93.75 below is 5u.
    EXPECT_NEAR(circles[0]->radius(), 56.25, 1e-9);
    EXPECT_NEAR(circles[1]->radius(), 3 * std::sqrt(2.0) * 18.75, 1e-9);
    EXPECT_NEAR(circles[2]->radius(), 131.25, 1e-9);
    EXPECT_EQ(circles[0]->center(), qm::Point(150, 150));
    auto third = std::dynamic_pointer_cast<QMStaticMagnetLine>(icon[4]); // k = 5, horizontal
    ASSERT_TRUE(third);
    EXPECT_EQ(third->line().start, qm::Point(0, 93.75));
    EXPECT_EQ(third->line().end, qm::Point(300, 93.75));
    for (const auto &m : icon)
        EXPECT_EQ(m->priority(), 11);

    const MagnetList watch = canvas->watchIconMagnetMagnets();
    ASSERT_EQ(watch.size(), 18u);
    auto side = std::dynamic_pointer_cast<QMStaticMagnetLine>(watch[0]);
    ASSERT_TRUE(side);
    EXPECT_FALSE(side->isInfinite());
    EXPECT_TRUE(side->line().start.isClose({150, 300}));
    // Next corner of a hexagon with radius 150 around (150, 150), 60° on from the top: about
    // (279.9, 225). The last ring below has the hexagon's inner radius, 150 · √3 / 2 = 300 · √3 /
    // 4 ≈ 129.9.
    EXPECT_TRUE(side->line().end.isClose({150 + 150 * std::sin(M_PI / 3), 150 + 150 * std::cos(M_PI / 3)}));
    const auto rings = ofKind<QMStaticMagnetCircle>(watch);
    ASSERT_EQ(rings.size(), 6u);
    EXPECT_NEAR(rings[5]->radius(), 300 * std::sqrt(3.0) / 4, 1e-9);
    EXPECT_EQ(watch[0]->priority(), 1);

    canvas->setEnabledMagnets(0);
    EXPECT_TRUE(canvas->iconMagnetMagnets().empty());
    EXPECT_TRUE(canvas->watchIconMagnetMagnets().empty());
    EXPECT_TRUE(canvas->layoutMagnetMagnets().empty());
}

TEST_F(QMCanvasGuidesTest, GeneralMagnetsOfferCustomGuidesOnlyWhenShown)
{
    auto guide = canvas->addCustomLineMagnetWithLine({{5, 0}, {5, 1}});
    // Stands for a mark left by an earlier snap; collecting the general magnets has to clear it,
    // as the check on isUsed shows.
    guide->setIsUsed(true);
    document->setShowCustomGuides(true);
    MagnetList general = canvas->generalCanvasMagnets();
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(general[0], guide);
    EXPECT_FALSE(guide->isUsed());
    EXPECT_TRUE(canvas->hasStaticMagnets());
    EXPECT_TRUE(canvas->staticMagnets().empty());

    document->setShowCustomGuides(false);
    canvas->setEnabledMagnets(1);
    general = canvas->generalCanvasMagnets();
    EXPECT_EQ(general.size(), 19u);
}

TEST_F(QMCanvasGuidesTest, SharpeningGridOffsetFollowsTheDraggedGraphics)
{
    auto whole = addRectangle(10, 20, 30, 40);
    auto fractional = addRectangle(12, 22, 10.5, 10);
    auto group = addGroup();
    auto inside = addRectangle(33, 44, 10, 10, group.get());
    // One graphic with whole measures gives no offset. A width of 10.5 makes the fractional one
    // pass on its own corner (12, 22), a group passes on its corner, and several graphics pass on
    // the corner of their common bounds, here (10, 20).
    struct Case {
        std::vector<QMGraphic *> graphics;
        qm::Point expected;
    } cases[] = {
        {{whole.get()}, {0, 0}},
        {{fractional.get()}, {12, 22}},
        {{group.get()}, group->rectInCanvasSpace().origin},
        {{whole.get(), fractional.get()}, {10, 20}},
        {{}, {0, 0}},
    };
    for (const Case &c : cases) {
        canvas->updateStaticMagnetsWithGraphics(c.graphics);
        auto grid = rectGrid();
        ASSERT_TRUE(grid);
        // A zero offset is the grid's pixel phase for the border width (0 here).
        EXPECT_EQ(grid->offset(), c.expected) << c.graphics.size();
    }
    EXPECT_EQ(group->rectInCanvasSpace().origin, qm::Point(33, 44));
    (void)inside;
}

TEST_F(QMCanvasGuidesTest, CanvasBorderMeetsTheOuterEdgeOfTheStroke)
{
    auto rect = addRectangle(10, 20, 30, 40);
    canvas->updateStaticMagnetsWithGraphic(rect.get());
    EXPECT_EQ(borderPositions(true), (std::vector<double>{0, 500}));

    rect->setStrokeColor(document->library()->addColorWithName("Stroke", qm::Color::rgb(0, 0, 0)));
    // Half of the stroke lies outside the edge, so a width of 4 reaches 2 outwards: a left edge at
    // 2 puts the stroke's outside at 0, and the right one snaps at 500 − 2 = 498. The targets are
    // collected again below, having been made for the rectangle without a stroke.
    rect->setStrokeWidth(4);
    ASSERT_TRUE(rect->hasStroke());
    canvas->updateStaticMagnetsWithGraphic(rect.get());
    EXPECT_EQ(borderPositions(true), (std::vector<double>{2, 498}));
    EXPECT_EQ(borderPositions(false), (std::vector<double>{2, 298}));
}

TEST_F(QMCanvasGuidesTest, DragCollectsTargetsOfOtherGraphicsAndShiftLines)
{
    auto dragged = addRectangle(10, 20, 30, 40);
    auto other = addRectangle(100, 100, 20, 20);
    canvas->updateStaticMagnetsWithGraphic(dragged.get());
    const MagnetList magnets = canvas->staticMagnets();
    EXPECT_EQ(magnets, QMMagnetController::sortMagnets(magnets));
    bool fromOther = false;
    for (const auto &m : magnets)
        fromOther = fromOther || m->graphic() == other.get();
    EXPECT_TRUE(fromOther);
    const auto shiftLines = ofKind<QMStaticMagnetLineProportional>(magnets);
    ASSERT_EQ(shiftLines.size(), 2u);
    for (const auto &line : shiftLines) {
        EXPECT_TRUE(line->onlyForDynamicMagnetRectangle());
        EXPECT_EQ(line->line().start, qm::Point(10, 20));
    }

    canvas->clearStaticMagnets();
    EXPECT_TRUE(canvas->staticMagnets().empty());
    // Null is allowed here: there is no graphic whose corner the shift lines could run through, so
    // none are made.
    canvas->updateStaticMagnetsWithGraphic(nullptr);
    EXPECT_TRUE(ofKind<QMStaticMagnetLineProportional>(canvas->staticMagnets()).empty());
}

TEST_F(QMCanvasGuidesTest, LargeCanvasesOfferOnlyTheActiveGroupsGraphics)
{
    auto group = addGroup();
    std::vector<std::shared_ptr<QMRectangle>> inner;
    // 49 members, the group and the outer rectangle make 51, one above the limit of 50. The group
    // itself is still offered then, its members are not; taking one out brings the count to 50 and
    // the members' lines come back.
    for (int k = 0; k < 49; ++k)
        inner.push_back(addRectangle(k * 3, 0, 2, 2, group.get()));
    auto outer = addRectangle(400, 200, 10, 10);
    auto countFrom = [&](const QMGraphic *graphic) {
        int n = 0;
        for (const auto &m : canvas->staticMagnets())
            n += m->graphic() == graphic;
        return n;
    };
    canvas->updateStaticMagnetsWithGraphic(outer.get());
    EXPECT_EQ(countFrom(inner[0].get()), 0);
    EXPECT_GT(countFrom(group.get()), 0);

    group->removeGraphics({inner.back().get()});
    canvas->updateStaticMagnetsWithGraphic(outer.get());
    EXPECT_EQ(canvas->allShapesAndGroupsAndFramesOuterFirst().size(), 50u);
    EXPECT_GT(countFrom(inner[0].get()), 0);
}

namespace {

// A graphic's line by what it is, so that a line made twice is known as one; other targets by identity.
std::string targetKey(const QMStaticMagnet &magnet)
{
    std::ostringstream key;
    // The full list and the index hold separate objects for the same graphic's line, so addresses
    // would not match. Graphic, line type and end points identify it instead; the other targets
    // are shared by both lists, so their address will do.
    const auto *side = dynamic_cast<const QMStaticMagnetLineSide *>(&magnet);
    if (side && side->graphic())
        key << side->graphic() << ' ' << side->lineType() << ' ' << side->line().start.x << ' '
            << side->line().start.y << ' ' << side->line().end.x << ' ' << side->line().end.y;
    else
        key << &magnet;
    return key.str();
}

std::vector<std::string> usedKeys(const MagnetList &magnets)
{
    std::vector<std::string> keys;
    // Index entries that have not been made yet can be null, hence the test of m. Sorting the keys
    // makes two sets comparable whatever their order.
    for (const auto &m : magnets)
        if (m && m->isUsed())
            keys.push_back(targetKey(*m));
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

TEST_F(QMCanvasGuidesTest, ADragsTargetsMadeAsSnapsReachThemSnapAsTheFullListDoes)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 480), size(1, 40);
    auto group = addGroup();
    for (int i = 0; i < 300; ++i)
        addRectangle(std::round(pos(rng)), std::round(pos(rng) / 2), std::round(size(rng)), std::round(size(rng)),
                     i % 7 == 0 ? group.get() : nullptr);
    addRectangle(50, 60, 30, 0);
    addRectangle(70, 80, 0, 25);
    addRectangle(90, 33, 10, 10)->setIsHidden(true);
    canvas->setEnabledMagnets(6);
    document->setShowCustomGuides(true);
    canvas->addCustomLineMagnetAtPosition({123, 0}, false);
    auto dragged = addRectangle(200, 100, 20, 10);
    canvas->updateStaticMagnetsWithGraphic(dragged.get());
    const QMStaticMagnetIndex &index = canvas->staticMagnetIndex();

    // The full list made by hand: the targets that are no graphic's lines, then the lines of
    // every graphic a canvas this large offers (those of the group worked in), sorted.
    MagnetList full;
    // Targets other than graphics' lines are already made at this point, so they can be picked by
    // madePositions; the same objects then stand in both lists.
    for (std::size_t position : index.madePositions()) {
        const auto &m = index.magnets()[position];
        if (!dynamic_cast<const QMStaticMagnetLineSide *>(m.get()) || !m->graphic())
            full.push_back(m);
    }
    ASSERT_TRUE(canvas->activeGroup());
    for (const auto &graphic : canvas->activeGroup()->shapesAndGroupsAndFrames())
        if (auto *r = dynamic_cast<QMRectangularGraphic *>(graphic.get()))
            for (const auto &m : r->staticMagnets())
                full.push_back(m);
    full = QMMagnetController::sortMagnets(full);
    ASSERT_EQ(index.magnets().size(), full.size());

    std::vector<QMDynamicMagnet::Ptr> moving;
    for (int i = 0; i < 40; ++i)
        moving.push_back(dragged->dynamicMagnetForModificationWithRect(
            qm::Rect(pos(rng), pos(rng) / 2, size(rng), size(rng))));
    for (int i = 0; i < 40; ++i)
        moving.push_back(QMDynamicMagnetPoint::dynamicMagnetPointWithPosition({pos(rng), pos(rng) / 2}, nullptr));
    moving.push_back(dragged->dynamicMagnetForModificationWithRect(qm::Rect(51, 61, 5, 5))); // by the flat ones
    moving.push_back(dragged->dynamicMagnetForModificationWithRect(qm::Rect(-900, 5000, 5, 5)));
    transformer.zoom = 1.5;
    transformer.offset = {0, 0};
    transformer.visible = qm::Rect(0, 0, 800, 500);
    transformer.modifying = true;
    const auto &t = transformer;
    // What the canvas draws of the drag against the full list's drawing, with the guides and
    // layout the canvas adds.
    const auto drawnAsTheFullList = [&] {
        // Builds the expected picture from the hand-made list, then compares pixel by pixel and
        // stops at the first difference. Custom guides are added only for a selected canvas, the
        // condition drawMagnetsWithTransformer follows too.
        auto expected = bitmap(), drawn = bitmap();
        for (const auto &m : full)
            m->drawWithTransformer(*expected, t, document->usePixelGrid(), document->useGuides());
        if (canvas->isInSelection())
            canvas->drawCustomLineMagnetsWithTransformer(*expected, t);
        canvas->drawLayoutMagnetWithTransformer(*expected, t);
        canvas->drawMagnetsWithTransformer(*drawn, t);
        for (int y = 0; y < drawn->pixelHeight(); ++y)
            for (int x = 0; x < drawn->pixelWidth(); ++x)
                if (drawn->pixelAt(x, y) != expected->pixelAt(x, y))
                    return false;
        return true;
    };
    // One drag: each snap finds the marks the one before left, in both.
    for (std::size_t i = 0; i < moving.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "magnet " << i);
        const auto eager = QMMagnetController::alignedDynamicMagnet(moving[i], full, true, true, t);
        // Taken before the index snaps: targets standing in both lists have a single isUsed mark,
        // which the second call may change.
        const std::vector<std::string> eagerUsed = usedKeys(full);
        const auto lazy = QMMagnetController::alignedDynamicMagnet(moving[i], index, true, true, t);
        EXPECT_EQ(lazy->origin(), eager->origin());
        EXPECT_EQ(usedKeys(index.magnets()), eagerUsed);
        if (i % 4 == 0)
            EXPECT_TRUE(drawnAsTheFullList());
    }
    // Without this, two empty sets of marks could agree and the last comparison would prove
    // nothing.
    EXPECT_FALSE(usedKeys(full).empty());
}

namespace {
// At 100 % over the view's 800 × 500 points, during a drag.
TestViewTransformer dragTransformer()
{
    TestViewTransformer t;
    t.zoom = 1;
    t.visible = qm::Rect(0, 0, 800, 500);
    t.modifying = true;
    return t;
}
} // namespace

TEST_F(QMCanvasGuidesTest, APreparedDragMakesOnlyTheLinesItsSnapsReach)
{
    scatterRectangles(5, 1000, 5000);
    auto dragged = addRectangle(600, 400, 20, 10);
    // Prepared without a transformer, the index holds few made lines, under 20 as checked below.
    // The update then takes this index over, which leaves nothing prepared.
    canvas->prepareStaticMagnetsWithGraphics({dragged.get()});
    ASSERT_TRUE(canvas->hasPreparedStaticMagnets());
    canvas->updateStaticMagnetsWithGraphic(dragged.get());
    const QMStaticMagnetIndex &index = canvas->staticMagnetIndex();
    EXPECT_FALSE(canvas->hasPreparedStaticMagnets()); // taken, not collected again
    EXPECT_LT(index.madePositions().size(), 20u);
    TestViewTransformer t = dragTransformer();
    QMMagnetController::alignedDynamicMagnet(dragged->dynamicMagnetForModificationWithRect({103, 52, 20, 10}), index,
                                             false, true, t);
    // For scale, the whole list has more than 6 · 1001 = 6006 entries, counting six for each
    // rectangle on the canvas; a single snap brings the made ones to under 100.
    EXPECT_LT(index.madePositions().size(), 100u);
    // Whoever needs the whole list still gets it.
    EXPECT_EQ(canvas->staticMagnets().size(), index.magnets().size());
    EXPECT_EQ(index.madePositions().size(), index.magnets().size());
    EXPECT_GT(index.magnets().size(), 6u * 1001);
}

// Given the view's transformer, the preparation also makes what a first move from where the
// graphic is reaches, so that move makes little more, and snaps as it would have.
TEST_F(QMCanvasGuidesTest, APreparedDragMakesWhatItsFirstMoveReachesAhead)
{
    scatterRectangles(7, 400, 1000);
    auto dragged = addRectangle(600, 400, 20, 10);
    TestViewTransformer t = dragTransformer();
    const auto snapped = [&](const QMStaticMagnetIndex &index) {
        return QMMagnetController::alignedDynamicMagnet(dragged->dynamicMagnetForModificationWithRect({601, 401, 20, 10}),
                                                        index, false, true, t)
            ->origin();
    };
    canvas->updateStaticMagnetsWithGraphic(dragged.get());
    const qm::Point expected = snapped(canvas->staticMagnetIndex());
    canvas->clearStaticMagnets();

    canvas->prepareStaticMagnetsWithGraphics({dragged.get()}, &t);
    ASSERT_TRUE(canvas->preparedStaticMagnetIndex());
    const QMStaticMagnetIndex &index = *canvas->preparedStaticMagnetIndex();
    // Must be read before snapped runs, as that makes further lines; the difference is the first
    // move's own share and has to stay under a tenth.
    const std::size_t ahead = index.madePositions().size();
    EXPECT_GT(ahead, 20u) << "the lines within reach of where the graphic is";
    EXPECT_EQ(snapped(index), expected);
    // A point further reaches a few more lines.
    EXPECT_LT(index.madePositions().size() - ahead, ahead / 10) << "the first move made little more";
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {
// Pixels in the outline colour (blue well above red), as the origin-distance label paints.
int outlineColouredPixels(const qm::DrawingContext &c)
{
    int count = 0;
    for (int y = 0; y < c.pixelHeight(); ++y)
        for (int x = 0; x < c.pixelWidth(); ++x) {
            const uint32_t p = c.pixelAt(x, y);
            // Pixels are 0xAARRGGBB. An opaque red guide, 0xFFFF0000, has blue 0 against red 255
            // and does not count; a bluish pixel such as 0xFF2060F0 does, since 240 > 32 + 40.
            count += (p >> 24) != 0 && int(p & 0xff) > int((p >> 16) & 0xff) + 40;
        }
    return count;
}
} // namespace

TEST_F(QMCanvasGuidesTest, CustomGuidesDrawAcrossTheViewFaintUnlessHovered)
{
    document->setShowCustomGuides(true);
    auto guide = canvas->addCustomLineMagnetWithLine({{10, 0}, {10, 1}}); // view x 40
    auto context = bitmap();
    canvas->drawCustomLineMagnetsWithTransformer(*context, transformer);
    for (double y : {1.0, 100.0, 199.0}) {
        const uint32_t p = pixel(*context, 40, y);
        // 77 of 255 is an opacity of about 0.3, and red equal to alpha means pure red in
        // premultiplied colour.
        EXPECT_NEAR(alpha(p), 77, 2) << y;
        EXPECT_EQ(red(p), alpha(p));
    }
    EXPECT_EQ(alpha(pixel(*context, 41, 100)), 0);

    transformer.hovered = guide.get();
    transformer.mouse = {40, 100};
    // The hovered state gets a new bitmap, because drawing adds to the pixels already there and
    // the faint line would stay beneath.
    context = bitmap();
    canvas->drawCustomLineMagnetsWithTransformer(*context, transformer);
    EXPECT_EQ(alpha(pixel(*context, 40, 150)), 255);
    // Origin (0, 0): the distance to the origin equals the first label and is left out.
    EXPECT_EQ(outlineColouredPixels(*context), 0);
    // With the origin at x = 5 the distance to it is 5 and no longer equals the 10 of the first
    // label, so the origin label appears in the outline colour.
    canvas->setOrigin({5, 0});
    context = bitmap();
    canvas->drawCustomLineMagnetsWithTransformer(*context, transformer);
    EXPECT_GT(outlineColouredPixels(*context), 5);

    // Horizontal, origin (0, 0): two labels.
    canvas->setOrigin({0, 0});
    auto horizontal = canvas->addCustomLineMagnetWithLine({{0, 40}, {1, 40}});
    canvas->removeCustomLineMagnet(guide);
    transformer.hovered = horizontal.get();
    context = bitmap();
    canvas->drawCustomLineMagnetsWithTransformer(*context, transformer);
    EXPECT_EQ(alpha(pixel(*context, 150, 100)), 255);
    EXPECT_EQ(outlineColouredPixels(*context), 0);
}

TEST_F(QMCanvasGuidesTest, GuidesOutsideTheViewOrHiddenDrawNothing)
{
    document->setShowCustomGuides(true);
    auto guide = canvas->addCustomLineMagnetWithLine({{200, 0}, {200, 1}}); // view x 420
    transformer.hovered = guide.get();
    auto context = bitmap();
    canvas->drawCustomLineMagnetsWithTransformer(*context, transformer);
    EXPECT_EQ(paintedPixels(*context), 0);

    canvas->addCustomLineMagnetWithLine({{10, 0}, {10, 1}});
    document->setShowCustomGuides(false);
    canvas->drawCustomLineMagnetsWithTransformer(*context, transformer);
    EXPECT_EQ(paintedPixels(*context), 0);
    // Coinciding points make no line.
    document->setShowCustomGuides(true);
    // Two equal points give no direction, so there is nothing to extend across the view.
    canvas->setCustomLineMagnets({QMStaticMagnetLineCustom::staticMagnetLineWithLine({{10, 10}, {10, 10}}, true, nullptr)});
    canvas->drawCustomLineMagnetsWithTransformer(*context, transformer);
    EXPECT_EQ(paintedPixels(*context), 0);
}

TEST_F(QMCanvasGuidesTest, LayoutGuttersOnThePositiveSideOfTheOriginAreStrong)
{
    // With zoom 1 and no offset, view and canvas coordinates are the same, so the pixels read
    // below are canvas points.
    transformer.zoom = 1;
    transformer.offset = {0, 0};
    transformer.visible = {0, 0, 500, 300};
    canvas->setEnabledMagnets(4);
    // The origin at x = 200 gives a column from 200 to 300 with gutters from 180 to 200 and 300 to
    // 320, so x = 190 and x = 310 lie in gutters and x = 250 in a column.
    canvas->setOrigin({200, 100});
    auto context = bitmap();
    canvas->drawLayoutMagnetWithTransformer(*context, transformer);
    EXPECT_NEAR(alpha(pixel(*context, 310, 150)), 26, 1); // right of the origin, above it
    EXPECT_NEAR(alpha(pixel(*context, 310, 50)), 8, 1);   // right of the origin, below it
    EXPECT_NEAR(alpha(pixel(*context, 190, 150)), 8, 1);  // left of the origin
    EXPECT_EQ(alpha(pixel(*context, 250, 150)), 0);       // inside a column

    // Flipped: the strong quadrant is the one below the origin.
    canvas->setIsFlipped(true);
    canvas->setOrigin({200, 100});
    context = bitmap();
    canvas->drawLayoutMagnetWithTransformer(*context, transformer);
    EXPECT_NEAR(alpha(pixel(*context, 310, 150)), 8, 1);
    EXPECT_NEAR(alpha(pixel(*context, 310, 50)), 26, 1);
}

TEST_F(QMCanvasGuidesTest, IconFigureIsStrokedInFaintRed)
{
    transformer.zoom = 1;
    transformer.offset = {0, 0};
    transformer.visible = {0, 0, 500, 300};
    canvas->setEnabledMagnets(1);
    auto context = bitmap();
    canvas->drawLayoutMagnetWithTransformer(*context, transformer);
    // The line k = 8 at y = 150, and the centre where the diagonals cross.
    const uint32_t p = pixel(*context, 40, 150);
    // Line k = 8 lies at 8 · 18.75 = 150, and alpha 51 is a fifth of 255. The figure fills the 300
    // × 300 square at the left, so x = 400 stays empty.
    EXPECT_NEAR(alpha(p), 51, 2);
    EXPECT_EQ(red(p), alpha(p));
    EXPECT_EQ(green(p), 0);
    EXPECT_EQ(alpha(pixel(*context, 400, 150)), 0); // beyond the figure's square
}

TEST_F(QMCanvasGuidesTest, DrawMagnetsShowsCustomGuidesOnlyOnASelectedCanvas)
{
    document->setShowCustomGuides(true);
    canvas->addCustomLineMagnetWithLine({{10, 0}, {10, 1}});
    // Guides stay switched on in the document, so the empty selection alone keeps them from being
    // drawn. The second drawing can use the same bitmap because the first left the checked pixel
    // clear.
    desk->setSelectedCanvases(QMDesk::CanvasSet());
    auto context = bitmap();
    canvas->drawMagnetsWithTransformer(*context, transformer);
    EXPECT_EQ(alpha(pixel(*context, 40, 100)), 0);
    selectCanvas();
    canvas->drawMagnetsWithTransformer(*context, transformer);
    EXPECT_GT(alpha(pixel(*context, 40, 100)), 0);
}
