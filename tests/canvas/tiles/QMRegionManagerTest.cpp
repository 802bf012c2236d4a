#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include <QThread>

#include "TilesTestSupport.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "platform/qt/QtImage.h"

namespace {

class RegionManagerTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        setCanvasSize(1024, 1024);
        manager.setCanvas(canvas.get());
    }
    std::map<RegionKey, int> renderWhole() { return manager.renderRect(qm::Rect(qm::Point(), canvas->size())); }
    static std::map<RegionKey, int> once(std::initializer_list<RegionKey> keys)
    {
        std::map<RegionKey, int> result;
        for (const RegionKey &key : keys)
            result[key] = 1;
        return result;
    }
    std::map<RegionKey, int> everyRegion() const
    {
        std::map<RegionKey, int> result;
        const double t = QMRegion::kPixelSize / manager.scale();
        for (std::int64_t c = 0; c <= std::int64_t(std::floor(canvas->size().width / t)); ++c)
            for (std::int64_t r = 0; r <= std::int64_t(std::floor(canvas->size().height / t)); ++r)
                result[{c, r}] = 1;
        return result;
    }
    RecordingRegionManager manager;
};

TEST_F(RegionManagerTest, ACanvasSeenWholeNeedsTheTilesUpToAndIncludingItsFarEdges)
{
    struct Case {
        qm::Size size;
        double zoom;
        std::int64_t lastColumn, lastRow;
    };
    for (const Case &c : {Case{{1000, 600}, 1, 1, 1}, Case{{512, 512}, 1, 1, 1}, Case{{511, 100}, 1, 0, 0},
                          Case{{1000, 600}, 0.5, 0, 0}}) {
        setCanvasSize(c.size.width, c.size.height);
        manager.setCanvas(canvas.get());
        manager.setZoom(c.zoom);
        const auto regions = manager.regionsInRect(qm::Rect(qm::Point(), c.size), 1);
        ASSERT_FALSE(regions.empty());
        EXPECT_EQ(regions.front()->column(), 0);
        EXPECT_EQ(regions.front()->row(), 0);
        EXPECT_EQ(regions.back()->column(), c.lastColumn) << c.size.width;
        EXPECT_EQ(regions.back()->row(), c.lastRow) << c.size.width;
        EXPECT_EQ(regions.size(), std::size_t((c.lastColumn + 1) * (c.lastRow + 1)));
        // Column by column, row by row within a column.
        if (regions.size() > 1) {
            EXPECT_EQ(regions[1]->column(), 0);
        }
    }
    // Nothing in common with the canvas: the single tile (0, 0).
    const auto outside = manager.regionsInRect(qm::Rect(-900, -900, 10, 10), 1);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside.front()->column(), 0);
}

TEST_F(RegionManagerTest, TilesCoverFewerPointsAtHigherScales)
{
    EXPECT_EQ(QMRegion::pointDrawingRect(3, -1, 2), qm::Rect(768, -256, 256, 256));
    manager.setZoom(0.5);
    EXPECT_EQ(manager.regionAtColumn(1, 0)->pointDrawingRect(), qm::Rect(1024, 0, 1024, 1024));
    document->setDisplayMode(2);
    manager.setZoom(2);
    EXPECT_EQ(manager.scale(), 2);
    EXPECT_EQ(manager.regionAtColumn(3, -1)->pointDrawingRect(), qm::Rect(768, -256, 256, 256));
}

TEST_F(RegionManagerTest, ZoomChangesRenderAgainOnlyWhenTheTileScaleChanges)
{
    struct Case {
        int displayMode;
        double from, to;
        bool everything;
    };
    for (const Case &c : {Case{0, 2, 3, false}, Case{0, 1, 4, false}, Case{0, 1, 0.5, true}, Case{0, 0.5, 0.75, true},
                          Case{0, 0.5, 1, true}, Case{2, 2, 3, true}, Case{2, 1, 1.5, true}, Case{0, 3, 3, false}}) {
        document->setDisplayMode(c.displayMode);
        commit();
        manager.setCanvas(canvas.get());
        manager.setZoom(c.from);
        renderWhole();
        manager.setZoom(c.to);
        const auto rendered = renderWhole();
        const std::map<RegionKey, int> expected = c.everything ? everyRegion() : std::map<RegionKey, int>();
        EXPECT_EQ(rendered, expected)
            << "mode " << c.displayMode << " from " << c.from << " to " << c.to;
    }
}

TEST_F(RegionManagerTest, AChangedDisplayModeRendersTheTilesAtTheirNewScale)
{
    manager.setZoom(2);
    renderWhole();
    document->setDisplayMode(2);
    commit();
    EXPECT_EQ(renderWhole(), everyRegion());
    EXPECT_EQ(manager.scale(), 2);
}

TEST_F(RegionManagerTest, ModelChangesRenderTheTilesUnderWhatChanged)
{
    ChangeForwarder forwarder(document.get(), manager);
    const auto red = color(1, 0, 0), blue = color(0, 0, 1);
    const auto shape = addRect(qm::Rect(10, 10, 50, 50), red);
    const auto moved = addRect(qm::Rect(600, 10, 50, 50), red);
    EXPECT_EQ(renderWhole(), everyRegion());
    EXPECT_TRUE(renderWhole().empty()) << "nothing changed";

    shape->setFill(blue);
    commit();
    EXPECT_EQ(renderWhole(), once({{0, 0}}));

    // Moving renders the area left and the area reached, and records just the graphic's
    // new rectangle.
    const std::size_t records = manager.fullRecordCount();
    moved->setFrame(qm::Rect(600, 600, 50, 50));
    commit();
    EXPECT_EQ(renderWhole(), once({{1, 0}, {1, 1}}));
    EXPECT_EQ(manager.fullRecordCount(), records);
    moved->setFrame(qm::Rect(600, 10, 50, 50));
    commit();
    EXPECT_EQ(renderWhole(), once({{1, 0}, {1, 1}}));
    moved->setFrame(qm::Rect(600, 600, 50, 50));
    commit();
    EXPECT_EQ(renderWhole(), once({{1, 0}, {1, 1}}));

    // A deleted graphic is found by its last recorded rectangle.
    canvas->deleteGraphics(setOf({moved}));
    commit();
    EXPECT_EQ(renderWhole(), once({{1, 1}}));

    // Moved twice, a graphic renders the area the first move left it in, not where it began.
    shape->setFrame(qm::Rect(600, 600, 50, 50));
    commit();
    EXPECT_EQ(renderWhole(), once({{0, 0}, {1, 1}}));
    shape->setFrame(qm::Rect(10, 600, 50, 50));
    commit();
    EXPECT_EQ(renderWhole(), once({{1, 1}, {0, 1}}));
}

// A group moved as a whole, by its anchor or by a nudge, renders where its members were and
// where they are now.
TEST_F(RegionManagerTest, AMovedGroupRendersTheAreasItsMembersLeftAndReached)
{
    ChangeForwarder forwarder(document.get(), manager);
    struct Case {
        const char *how;
        std::function<void(QMGroup &)> move;
    };
    const Case cases[] = {
        {"anchor", [](QMGroup &g) { g.moveByOffset({600, 600}); }},
        {"nudge", [](QMGroup &g) { g.fineMoveByOffset({600, 600}); }},
        {"position", [](QMGroup &g) { g.setX(g.x() + 600); g.setY(g.y() + 600); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        const auto group = addGroup();
        addRect(qm::Rect(10, 10, 50, 50), color(1, 0, 0), group.get());
        commit();
        renderWhole();
        canvas->beginChanges();
        c.move(*group);
        canvas->endChanges();
        EXPECT_EQ(renderWhole(), once({{0, 0}, {1, 1}}));
        canvas->deleteGraphics(setOf({std::static_pointer_cast<QMGraphic>(group)}));
        commit();
        renderWhole();
    }
}

// A member dragged inside a group, with autoresizing locked as a drag does, renders where it
// was and where it is without recording every graphic anew; graphics deleted afterwards are
// still found where they were.
TEST_F(RegionManagerTest, AMemberDraggedInsideAGroupRendersWhereItMovedAndLaterDeletionsAreFound)
{
    ChangeForwarder forwarder(document.get(), manager);
    const auto group = addGroup();
    const auto dragged = addRect(qm::Rect(10, 10, 50, 50), color(1, 0, 0), group.get());
    const auto still = addRect(qm::Rect(900, 10, 50, 50), color(0, 0, 1), group.get());
    addRect(qm::Rect(600, 900, 50, 50), color(0, 1, 0), group.get());
    commit();
    renderWhole();
    canvas->lockAutoresizing();
    const std::size_t records = manager.fullRecordCount();
    const std::pair<double, std::map<RegionKey, int>> steps[] = {
        {90, once({{0, 0}})}, {500, once({{0, 0}, {0, 1}})}, {100, once({{0, 1}})}};
    for (const auto &[dy, tiles] : steps) {
        canvas->beginChanges();
        dragged->moveByOffset({0, dy});
        canvas->endChanges();
        EXPECT_EQ(renderWhole(), tiles) << dy;
    }
    EXPECT_EQ(manager.fullRecordCount(), records) << "only what moved was recorded";
    canvas->unlockAutoresizing();
    commit();
    renderWhole();

    // Deleted inside the group, as in an entered group.
    canvas->beginChanges();
    group->removeGraphics({still.get()});
    canvas->endChanges();
    EXPECT_EQ(renderWhole().count({1, 0}), 1u) << "where the deleted member was";
    canvas->deleteGraphics(setOf({std::static_pointer_cast<QMGraphic>(group)}));
    commit();
    EXPECT_EQ(renderWhole(), once({{0, 1}, {1, 1}}));
}

TEST_F(RegionManagerTest, GroupsRenderTheirOwnRectangleOnlyWhenTheyDrawBeyondTheirMembers)
{
    ChangeForwarder forwarder(document.get(), manager);
    const auto group = addGroup();
    addRect(qm::Rect(10, 10, 50, 50), color(1, 0, 0), group.get());
    addRect(qm::Rect(900, 900, 50, 50), color(1, 0, 0), group.get());
    commit();
    renderWhole();

    // Multiply: the members draw again where they are, the group adds nothing between them.
    group->setBlendMode(1);
    commit();
    EXPECT_EQ(renderWhole(), once({{0, 0}, {1, 1}}));

    // Copy clears everything under the group's drawing rectangle, which is the whole canvas.
    group->setBlendMode(17);
    commit();
    EXPECT_EQ(renderWhole(), everyRegion());
}

// Overlapping, stroked, shadowed, turned, gradient, text and grouped graphics.
class OverlappingTilesTest : public RegionManagerTest {
protected:
    void SetUp() override
    {
        RegionManagerTest::SetUp();
        forwarder.emplace(document.get(), manager);
        setCanvasSize(900, 700);
        canvas->setBackgroundColor(qm::Color::rgb(0.95, 0.93, 0.9));
        const auto ink = color(0, 0, 0), drop = shadow(color(0, 0, 0), 7.3, -5.1, 30);

        // Under everything, a gradient the redrawn parts cut into.
        field = addRect(qm::Rect(0, 230, 900, 260), gradient(color(0.9, 0.9, 0.2), color(0.1, 0.6, 0.6)));
        field->setFillGradientAngle(20);
        // Then a stroked square with a shadow, which the others cover as it moves.
        low = addRect(qm::Rect(480, 300, 70, 60), color(0.2, 0.5, 0.9));
        low->setStrokeColor(ink);
        low->setStrokeWidth(6.5);
        low->setStrokeShadow(shadow(color(1, 0, 0), -3, 4, 5));
        low->setFillOuterShadow(drop);
        // A turned gradient with a shadow across the seam at 512.
        turned = addRect(qm::Rect(470, 280, 90, 50), gradient(color(1, 0, 0), color(0, 0, 1)));
        turned->setRotation(30);
        turned->setFillOuterShadow(drop);
        // A translucent, shadowed group of a stroked oval and a square over both.
        group = addGroup();
        oval = addOval(qm::Rect(500, 320, 80, 50), color(0, 0.6, 0), group.get());
        oval->setStrokeColor(ink);
        oval->setStrokeWidth(4);
        addRect(qm::Rect(530, 290, 40, 40), color(1, 0.8, 0, 0.7), group.get());
        group->setAlpha(0.8);
        group->setShadow(shadow(color(0, 0, 0.5), 10, -10, 14, 0.6));
        // Shadowed text on top.
        text = addRect(qm::Rect(440, 380, 160, 60), color(1, 1, 1, 0.4));
        text->setText(QStringLiteral("Tiles follow the hand"));
        text->setFontSize(17);
        text->setTextOuterShadow(shadow(color(0.3, 0, 0.3), 2, -2, 3));
        commit();
    }
    // Makes the change in one batch, renders what it damaged and compares every tile with the
    // same tile drawn whole; answers how many tiles rendered. A band drawn alone sits whole
    // pixels lower in its bitmap than in the tile; at a fractional scale that changes the last
    // bit of a gradient's transform, which may move a pixel to the neighbouring step of the
    // gradient: one level at most. During a gesture a layer composited over rounds once more
    // where translucent graphics above overlap: two levels, until the gesture ends.
    std::size_t changeAndExpectTilesEqualWholeRenders(const std::function<void()> &change, int levels = 1)
    {
        canvas->beginChanges();
        change();
        canvas->endChanges();
        const std::size_t rendered = manager.renderRect(whole()).size();
        for (const auto &region : manager.regionsInRect(whole(), 1)) {
            const auto expected = canvasRenderer()->bitmapForRect(region->bitmapRect(), region->bitmapScale(), 3);
            EXPECT_TRUE(region->bitmap() && expected);
            if (!region->bitmap() || !expected)
                return rendered;
            int x = 0, y = 0;
            EXPECT_LE(maxPremultipliedDifference(qm::toQImage(region->bitmap()->makeImage()),
                                                 qm::toQImage(expected->makeImage()), &x, &y),
                      levels)
                << "tile " << region->column() << ", " << region->row() << " at pixel " << x << ", " << y;
        }
        return rendered;
    }
    qm::Rect whole() const { return qm::Rect(qm::Point(), canvas->size()); }
    // Tiles at the canvas's scale, at a fractional zoom, and at twice the scale (display mode 2).
    static constexpr std::pair<int, double> kScales[] = {{0, 1.0}, {0, 0.75}, {2, 2.0}};
    void showAtScale(std::pair<int, double> scale)
    {
        document->setDisplayMode(scale.first);
        manager.setZoom(scale.second);
        manager.renderRect(whole());
    }
    // A small rectangle under every other graphic, shown at the canvas's scale.
    std::shared_ptr<QMRectangle> smallRectangleAtTheBack()
    {
        auto small = addRect(qm::Rect(100, 600, 20, 20), color(0.8, 0.2, 0.2, 0.7));
        canvas->sendToBack(setOf({small}));
        commit();
        showAtScale(kScales[0]);
        return small;
    }

    std::optional<ChangeForwarder> forwarder;
    std::shared_ptr<QMRectangle> field, low, turned, text;
    std::shared_ptr<QMGroup> group;
    std::shared_ptr<QMOval> oval;
};

// Tiles that draw again only what moves equal tiles drawn whole.
TEST_F(OverlappingTilesTest, TilesRedrawnWhereGraphicsMovedEqualTilesDrawnWhole)
{
    const std::function<void()> steps[] = {
        [&] { low->moveByOffset({13.37, -7.25}); },
        [&] { group->moveByOffset({-20.5, 11.25}); },
        [&] { turned->setRotation(turned->rotation() + 7); },
        [&] { text->moveByOffset({3.3, 17.7}); },
        [&] { low->moveByOffset({-31.1, 42.6}); },
        [&] { oval->moveByOffset({0.4, -0.6}); },
    };
    for (const auto &scale : kScales) {
        SCOPED_TRACE(scale.second);
        showAtScale(scale);
        for (std::size_t step = 0; step < std::size(steps); ++step) {
            SCOPED_TRACE(step);
            const std::size_t partial = manager.partialRenderCount();
            changeAndExpectTilesEqualWholeRenders(steps[step]);
            EXPECT_GT(manager.partialRenderCount(), partial) << "some tile drew its damage alone";
        }
        EXPECT_EQ(manager.layerRenderCount(), 0u) << "no gesture, no layers";
    }
}

// An anchor moved to its corner moves the other members away and back, which may leave them a
// rounding error from where they were: their tiles do not draw again.
TEST_F(OverlappingTilesTest, MembersMovedBackARoundingErrorAwayDrawNothingAgain)
{
    showAtScale(kScales[0]);
    const double awkward[] = {0.1, 0.7, 1.0 / 3, 2.2, 13.37, 0.3};
    for (const double a : awkward) {
        SCOPED_TRACE(a);
        const auto imported = addGroup();
        const auto member = addRect(qm::Rect(20.1 + a, 20.3, 40.7, 40.2), color(0.8, 0.1, 0.1), imported.get());
        addRect(qm::Rect(820.3, 620.7 - a, 40.1, 40.9), color(0.1, 0.1, 0.8), imported.get());
        addOval(qm::Rect(820.7 - a, 20.1 + a, 40.3, 40.6), color(0.1, 0.8, 0.1), imported.get());
        canvas->beginChanges();
        imported->moveRelativeToAnchorByOffset({a * 7, a * 3 + 0.1});
        canvas->endChanges();
        manager.renderRect(whole());
        EXPECT_EQ(changeAndExpectTilesEqualWholeRenders([&] { member->moveByOffset({a * 11, a * 5}); }), 1u);
        changeAndExpectTilesEqualWholeRenders([&] { canvas->deleteGraphics(setOf({std::static_pointer_cast<QMGraphic>(imported)})); });
    }
}

// A group whose members were moved in its own space, as an import places them, has its anchor
// away from its corner; the first change inside it moves the anchor there and every member the
// other way. Only the tiles under what changed draw again, and they equal tiles drawn whole,
// also when a member moved back in place is changed for real in the same batch.
TEST_F(OverlappingTilesTest, AnAnchorMovedToItsCornerDrawsOnlyWhatChangedInsideTheGroup)
{
    struct Case {
        const char *what;
        bool gesture;
        bool movesFirstAlone; // the move ends its own batch before the tiles draw
        bool recolours;       // a far member changes for real too
        std::size_t tiles;
    };
    const Case cases[] = {
        {"a member dragged", true, false, false, 1},
        {"a member moved", false, false, false, 1},
        {"a member moved and a far one recoloured", false, false, true, 2},
        {"a far member recoloured in the batch after the move", false, true, true, 2},
    };
    for (const auto &scale : {kScales[0], kScales[1]}) {
        showAtScale(scale);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(scale.second));
            const auto imported = addGroup();
            const auto member = addRect(qm::Rect(20, 20, 40, 40), color(0.8, 0.1, 0.1), imported.get());
            addRect(qm::Rect(820, 620, 40, 40), color(0.1, 0.1, 0.8), imported.get());
            const auto far = addOval(qm::Rect(820, 20, 40, 40), color(0.1, 0.8, 0.1), imported.get());
            canvas->beginChanges();
            imported->moveRelativeToAnchorByOffset({7.5, 3.25});
            canvas->endChanges();
            manager.renderRect(whole());
            const double anchorX = imported->anchorX();

            canvas->lockAutoresizing();
            if (c.gesture)
                manager.beginModifyingGraphics({member});
            const auto move = [&] { member->moveByOffset({30, 20}); };
            if (c.movesFirstAlone) {
                canvas->beginChanges();
                move();
                canvas->endChanges();
            }
            const std::size_t rendered = changeAndExpectTilesEqualWholeRenders(
                [&] {
                    if (!c.movesFirstAlone)
                        move();
                    if (c.recolours)
                        far->setFill(color(0.9, 0.6, 0.1));
                },
                c.gesture ? 2 : 1);
            EXPECT_EQ(rendered, c.tiles);
            EXPECT_NE(imported->anchorX(), anchorX) << "the anchor went to its corner";
            manager.endModifyingGraphics();
            canvas->unlockAutoresizing();
            changeAndExpectTilesEqualWholeRenders([&] { canvas->deleteGraphics(setOf({std::static_pointer_cast<QMGraphic>(imported)})); });
        }
    }
}

// During a gesture the tiles draw the modified graphics between pictures of the others: under
// shadowed and translucent ones, over gradients and shadows, inside a translucent group.
TEST_F(OverlappingTilesTest, TilesDrawingModifiedGraphicsBetweenLayersEqualTilesDrawnWhole)
{
    struct Gesture {
        const char *what;
        std::shared_ptr<QMGraphic> graphic;
        std::function<void()> step;
    };
    const Gesture gestures[] = {
        {"drag under the others", low, [&] { low->moveByOffset({13.37, -7.25}); }},
        {"drag of the group", group, [&] { group->moveByOffset({-20.5, 11.25}); }},
        {"turn in the middle", turned, [&] { turned->setRotation(turned->rotation() + 7); }},
        {"drag on top", text, [&] { text->moveByOffset({3.3, 17.7}); }},
        {"nudge inside the group", oval, [&] { oval->fineMoveByOffset({0.5, -1}); }},
    };
    for (const auto &scale : kScales) {
        SCOPED_TRACE(scale.second);
        showAtScale(scale);
        for (const Gesture &gesture : gestures) {
            SCOPED_TRACE(gesture.what);
            manager.beginModifyingGraphics({gesture.graphic});
            const std::size_t layers = manager.layerRenderCount();
            for (int step = 0; step < 3; ++step) {
                SCOPED_TRACE(step);
                const std::size_t layered = manager.layeredRenderCount();
                if (changeAndExpectTilesEqualWholeRenders(gesture.step, 2) > 0)
                    EXPECT_GT(manager.layeredRenderCount(), layered) << "tiles drew the graphic between layers";
            }
            EXPECT_LE(manager.layerRenderCount() - layers, manager.regionsInRect(whole(), 1).size())
                << "each tile drew its layers once";
            // The end of the gesture draws again what the layers drew.
            manager.endModifyingGraphics();
            changeAndExpectTilesEqualWholeRenders([] {});
        }
    }
}

TEST_F(OverlappingTilesTest, ChangesBesideTheModifiedGraphicsDrawTheLayersAgain)
{
    showAtScale(kScales[0]);
    manager.beginModifyingGraphics({low});
    changeAndExpectTilesEqualWholeRenders([&] { low->moveByOffset({10, 10}); }, 2);
    ASSERT_GT(manager.layerRenderCount(), 0u);
    // Below, above and the background, each mid-gesture.
    const std::function<void()> changes[] = {
        [&] { field->setFillGradientAngle(field->fillGradientAngle() + 40); },
        [&] { text->setFill(color(0.2, 0.2, 0.2, 0.5)); },
        [&] { canvas->setBackgroundColor(qm::Color::rgb(0.5, 0.9, 0.5)); },
    };
    for (int split = 1; split < QMRegionManager::kMaxLayerSplitsPerGesture; ++split) {
        SCOPED_TRACE(split);
        const std::size_t layers = manager.layerRenderCount(), layered = manager.layeredRenderCount();
        changeAndExpectTilesEqualWholeRenders(changes[std::size_t(split - 1) % std::size(changes)], 2);
        changeAndExpectTilesEqualWholeRenders([&] { low->moveByOffset({-4, 6}); }, 2);
        EXPECT_GT(manager.layerRenderCount(), layers);
        EXPECT_GT(manager.layeredRenderCount(), layered);
    }
    // Past that many the gesture's tiles stop keeping layers, and still show the model: here a
    // graphic added on top.
    const std::size_t layered = manager.layeredRenderCount();
    changeAndExpectTilesEqualWholeRenders([&] { addRect(qm::Rect(400, 250, 200, 200), color(0, 0, 1, 0.3)); }, 2);
    changeAndExpectTilesEqualWholeRenders([&] { low->moveByOffset({3, 3}); }, 2);
    EXPECT_EQ(manager.layeredRenderCount(), layered);
    manager.endModifyingGraphics();
    changeAndExpectTilesEqualWholeRenders([] {});
}

// A member above that blends with what lies under it cannot be composited as a layer: the
// tiles draw it straight over the modified graphics, as a whole render does, and the end of
// the gesture has nothing to draw again.
TEST_F(OverlappingTilesTest, AGraphicAboveWithABlendModeIsDrawnStraightOverTheModifiedOnes)
{
    group->setBlendMode(1);
    commit();
    showAtScale(kScales[0]);
    manager.beginModifyingGraphics({low});
    for (int step = 0; step < 2; ++step)
        changeAndExpectTilesEqualWholeRenders([&] { low->moveByOffset({7, -5}); });
    EXPECT_GT(manager.layeredRenderCount(), 0u);
    manager.endModifyingGraphics();
    EXPECT_EQ(changeAndExpectTilesEqualWholeRenders([] {}), 0u);
}

// Under few graphics (a crowd lies below the drawing) the tiles draw those above straight: they
// equal whole renders during the gesture already, whatever group the dragged graphic is in, and
// its end draws nothing again.
TEST_F(OverlappingTilesTest, TilesDrawTheFewGraphicsAboveStraightAndTheEndDrawsNothingAgain)
{
    QMCanvas::GraphicSet crowd;
    for (int i = 0; i < 60; ++i)
        crowd.insert(addRect(qm::Rect(380 + (i % 10) * 25, 250 + (i / 10) * 30, 30, 24),
                             color(0.1 * (i % 10), 0.5, 0.2, 0.5)));
    canvas->sendToBack(crowd);
    commit();
    const auto square = group->shapesAndGroups().back();
    struct Case {
        const char *what;
        std::function<void()> decorate;
        std::shared_ptr<QMGraphic> dragged;
    };
    const Case cases[] = {
        {"a translucent shadowed group", [] {}, group},
        {"a member of it", [] {}, oval},
        {"a member of it clipped", [&] { group->setClip(square); }, oval},
        {"under shadowed text", [&] { group->setClip(nullptr); }, turned},
    };
    for (const auto &scale : {kScales[0], kScales[1]}) {
        SCOPED_TRACE(scale.second);
        showAtScale(scale);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            changeAndExpectTilesEqualWholeRenders(c.decorate);
            manager.beginModifyingGraphics({c.dragged});
            const std::size_t layered = manager.layeredRenderCount();
            for (const qm::Point step : {qm::Point(13.37, -7.25), qm::Point(-4.5, 21.25)})
                changeAndExpectTilesEqualWholeRenders([&] { c.dragged->moveByOffset(step); });
            EXPECT_GT(manager.layeredRenderCount(), layered);
            manager.endModifyingGraphics();
            EXPECT_EQ(changeAndExpectTilesEqualWholeRenders([] {}), 0u);
        }
    }
}

// A small drag draws the pictures of the still graphics only around it: the tiles it does not
// reach keep none, and the one it moves in holds a small part of its pictures (where it reached
// and, drawn ahead, the blocks around that).
TEST_F(OverlappingTilesTest, PicturesOfTheStillGraphicsCoverOnlyWhereTheGestureReaches)
{
    const auto small = smallRectangleAtTheBack();
    manager.beginModifyingGraphics({small});
    for (int step = 0; step < 3; ++step)
        changeAndExpectTilesEqualWholeRenders([&] { small->moveByOffset({5, -3}); }, 2);
    std::size_t tilesWithPictures = 0;
    for (const auto &region : manager.regionsInRect(whole(), 1)) {
        const QMRegion::Layers &layers = region->layers;
        if (!layers.below)
            continue;
        ++tilesWithPictures;
        EXPECT_EQ(std::make_pair(region->column(), region->row()), std::make_pair(std::int64_t(0), std::int64_t(1)));
        const auto drawn = std::count(layers.drawnBlocks.begin(), layers.drawnBlocks.end(), true);
        EXPECT_GT(drawn, 0);
        EXPECT_LT(drawn * 8, std::ptrdiff_t(layers.drawnBlocks.size())) << "an eighth of the tile at most";
    }
    EXPECT_EQ(tilesWithPictures, 1u);
    manager.endModifyingGraphics();
    changeAndExpectTilesEqualWholeRenders([] {});
}

// Between the passes of a drag the blocks around where it reached are drawn ahead: a step that
// stays within them copies their pictures instead of drawing any, and the tiles still equal
// tiles drawn whole, with graphics above the dragged one kept in a picture of their own.
TEST_F(OverlappingTilesTest, BlocksAroundWhereADragReachedAreDrawnAheadOfIt)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one core";
    const auto small = smallRectangleAtTheBack();
    manager.beginModifyingGraphics({small});
    changeAndExpectTilesEqualWholeRenders([&] { small->moveByOffset({5, -3}); }, 2);
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        manager.waitForBlocksDrawnAhead();
        const std::size_t drawnInPasses = manager.blocksDrawnInPassesCount();
        changeAndExpectTilesEqualWholeRenders([&] { small->moveByOffset({12, -9}); }, 2);
        EXPECT_EQ(manager.blocksDrawnInPassesCount(), drawnInPasses) << "the step reached only blocks drawn ahead";
    }
    EXPECT_GT(manager.blocksDrawnAheadCount(), 0u);
    manager.endModifyingGraphics();
    changeAndExpectTilesEqualWholeRenders([] {});
}

// A press that may move the selection begins, on the manager's thread, the pictures where the
// graphic reaches; passes before the first step draw as without them, the first step copies
// them instead of drawing, and a press that moved nothing lets them go.
TEST_F(OverlappingTilesTest, APressBeginsThePicturesItsFirstStepNeeds)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one core";
    const auto small = smallRectangleAtTheBack();

    manager.prepareToModifyGraphics({small});
    EXPECT_TRUE(manager.hasPreparedModification());
    EXPECT_FALSE(manager.isModifyingGraphics());
    const std::size_t layered = manager.layeredRenderCount();
    changeAndExpectTilesEqualWholeRenders([&] { small->moveByOffset({1, 0}); });
    EXPECT_EQ(manager.layeredRenderCount(), layered) << "a pass before the first step";
    manager.waitForBlocksDrawnAhead();
    const std::size_t drawnInPasses = manager.blocksDrawnInPassesCount();
    manager.beginModifyingGraphics({small});
    changeAndExpectTilesEqualWholeRenders([&] { small->moveByOffset({3, -2}); }, 2);
    EXPECT_GT(manager.layeredRenderCount(), layered);
    EXPECT_EQ(manager.blocksDrawnInPassesCount(), drawnInPasses) << "the first step reached only blocks drawn ahead";
    EXPECT_GT(manager.blocksDrawnAheadCount(), 0u);
    manager.endModifyingGraphics();
    changeAndExpectTilesEqualWholeRenders([] {});

    // A click: prepared, then let go; the next change renders as without a gesture.
    manager.prepareToModifyGraphics({small});
    manager.dropPreparedModification();
    EXPECT_FALSE(manager.hasPreparedModification());
    const std::size_t layersBegun = manager.layerRenderCount(), layeredBefore = manager.layeredRenderCount();
    changeAndExpectTilesEqualWholeRenders([&] { small->moveByOffset({-6, 4}); }, 2);
    EXPECT_EQ(manager.layeredRenderCount(), layeredBefore);
    EXPECT_EQ(manager.layerRenderCount(), layersBegun);

    // Modifying other graphics than those prepared for: the pass splits for those.
    manager.prepareToModifyGraphics({small});
    manager.beginModifyingGraphics({low});
    changeAndExpectTilesEqualWholeRenders([&] { low->moveByOffset({4, 4}); }, 2);
    manager.endModifyingGraphics();
    changeAndExpectTilesEqualWholeRenders([] {});
}

// After a gesture whose tiles composited a picture of the graphics above, the next pass draws
// what they composited again from the pictures below, whatever changed meanwhile: graphics
// below, above or the dragged one, the background, a deletion, an undo of the drag; at a
// fractional scale, where gradients drawn in parts may round differently.
class TilesAfterAGestureTest : public OverlappingTilesTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(TilesAfterAGestureTest, EqualWholeRendersWhateverChangesBeforeTheNextPass)
{
    QMUndoManager &undo = *document->undoManager();
    undo.setGroupsByEvent(false);
    struct Case {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a graphic below", [&] { field->setFillGradientAngle(field->fillGradientAngle() + 40); }},
        {"a graphic above", [&] { text->setFill(color(0.2, 0.2, 0.2, 0.5)); }},
        {"the dragged graphic", [&] { low->moveByOffset({-9, 4}); }},
        {"the background", [&] { canvas->setBackgroundColor(qm::Color::rgb(0.5, 0.9, 0.5)); }},
        {"the dragged graphic deleted", [&] { canvas->deleteGraphics(setOf({low})); }},
        {"the drag undone", [&] { undo.undo(); }},
    };
    const Case &c = cases[std::get<0>(GetParam())];
    SCOPED_TRACE(c.what);
    showAtScale(kScales[std::size_t(std::get<1>(GetParam()))]);
    manager.beginModifyingGraphics({low});
    undo.beginUndoGrouping();
    for (int step = 0; step < 3; ++step)
        changeAndExpectTilesEqualWholeRenders([&] { low->moveByOffset({11.5, 6.25}); }, 2);
    undo.endUndoGrouping();
    const std::size_t layers = manager.layerRenderCount(), layered = manager.layeredRenderCount();
    manager.endModifyingGraphics();
    const std::size_t rendered = changeAndExpectTilesEqualWholeRenders(c.change);
    EXPECT_GT(rendered, 0u);
    EXPECT_EQ(manager.layerRenderCount(), layers);
    if (std::get<0>(GetParam()) == 0)
        EXPECT_EQ(manager.layeredRenderCount(), layered + rendered) << "drawn from the pictures below";
    EXPECT_EQ(changeAndExpectTilesEqualWholeRenders([] {}), 0u) << "the pictures are gone";
}

INSTANTIATE_TEST_SUITE_P(ChangesAndScales, TilesAfterAGestureTest,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Values(1)));

TEST_F(RegionManagerTest, TheWholeCanvasRendersAgainWhenItsEntireContentChanged)
{
    ChangeForwarder forwarder(document.get(), manager);
    renderWhole();
    document->beginChanges();
    canvas->canvasWillChangeEntireContent();
    canvas->canvasDidChangeEntireContent();
    document->endChanges();
    EXPECT_EQ(renderWhole(), everyRegion());
}

TEST_F(RegionManagerTest, TilesScrolledOutOfEveryClientAreDropped)
{
    manager.regionsInRect(qm::Rect(0, 0, 1024, 1024), 1);
    manager.regionsInRect(qm::Rect(0, 0, 10, 10), 2);
    EXPECT_EQ(manager.regionCount(), 9u);
    manager.regionsInRect(qm::Rect(0, 0, 10, 10), 1);
    EXPECT_EQ(manager.regionCount(), 1u);
}

TEST_F(RegionManagerTest, InOutlineModeTheTilesHoldTheBackgroundOnly)
{
    canvas->setBackgroundColor(qm::Color::rgb(0, 1, 0));
    addRect(qm::Rect(0, 0, 1024, 1024), color(1, 0, 0));
    document->setDrawOutlinesOnly(true);
    commit();
    const auto regions = manager.regionsInRect(qm::Rect(0, 0, 10, 10), 1);
    QMRegionManager::renderRegionsOfManagers({&manager});
    ASSERT_TRUE(regions.front()->bitmap());
    EXPECT_EQ(Rgba::fromPremultiplied(regions.front()->bitmap()->pixelAt(100, 100)), kGreen);
}

// Each render waits until another has started, so the pass only ends when they overlap.
TEST_F(RegionManagerTest, APassRendersTheTilesOfSeveralCanvasesConcurrentlyThenUploadsThemInOrder)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core";
    const auto textures = std::make_shared<RecordingTextures>();
    RecordingRegionManager first(textures), second(textures);
    const auto other = addCanvas(QStringLiteral("Other"), qm::Size(1024, 512));
    commit();
    first.setCanvas(canvas.get());
    second.setCanvas(other.get());
    std::mutex mutex;
    std::condition_variable started;
    int running = 0, overlapped = 0;
    const auto meet = [&] {
        std::unique_lock lock(mutex);
        ++running;
        started.notify_all();
        if (started.wait_for(lock, std::chrono::seconds(10), [&] { return running > 1; }))
            ++overlapped;
    };
    first.beforeRender = second.beforeRender = meet;
    const auto a = first.regionsInRect(qm::Rect(0, 0, 1000, 1000), 1);  // 2 × 2
    const auto b = second.regionsInRect(qm::Rect(0, 0, 1024, 512), 1); // 3 × 2
    ASSERT_EQ(a.size() + b.size(), 10u);
    textures->calls.clear();
    QMRegionManager::renderRegionsOfManagers({&first, &second});
    EXPECT_EQ(first.totalRenders() + second.totalRenders(), 10);
    EXPECT_GT(overlapped, 0);
    std::vector<const QMRegion *> expected;
    for (const auto &list : {first.regionsWaitingForUpdate(), second.regionsWaitingForUpdate()})
        EXPECT_TRUE(list.empty());
    for (const auto &list : {a, b})
        for (const auto &region : list)
            expected.push_back(region.get());
    // Waiting lists are in no particular order; each manager's come before the next's.
    ASSERT_EQ(textures->uploads.size(), 10u);
    EXPECT_TRUE(std::is_permutation(textures->uploads.begin(), textures->uploads.begin() + 4, expected.begin()));
    EXPECT_TRUE(std::is_permutation(textures->uploads.begin() + 4, textures->uploads.end(), expected.begin() + 4));
    EXPECT_EQ(textures->calls.back(), "finish");
    EXPECT_EQ(std::count(textures->calls.begin(), textures->calls.end(), std::string("finish")), 1);
    for (const auto &region : a)
        EXPECT_FALSE(region->isEmpty);

    // Nothing waits: no texture call at all.
    first.beforeRender = second.beforeRender = nullptr;
    textures->calls.clear();
    first.regionsInRect(qm::Rect(0, 0, 1000, 1000), 1);
    QMRegionManager::renderRegionsOfManagers({&first, &second});
    EXPECT_TRUE(textures->calls.empty());

    // Rendered again, a tile keeps its texture name.
    first.setZoom(0.5);
    first.setZoom(1);
    const auto again = first.regionsInRect(qm::Rect(0, 0, 1000, 1000), 1);
    textures->uploadedTextures.clear();
    QMRegionManager::renderRegionsOfManagers({&first});
    EXPECT_EQ(textures->uploadedTextures.size(), 4u);
    for (const auto &region : again)
        EXPECT_EQ(std::count(textures->uploadedTextures.begin(), textures->uploadedTextures.end(), region->texture()), 1);
    EXPECT_EQ(std::count(textures->calls.begin(), textures->calls.end(), std::string("create")), 0);
}

} // namespace
