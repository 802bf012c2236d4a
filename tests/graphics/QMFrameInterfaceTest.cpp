/*
 * Renders frame outlines into a bitmap and judges them by counting or sampling pixels. Each test
 * sets up selection, active group or hover state on an InterfaceFixture, draws a frame through the
 * fixture's transformer, and inspects the result. The checks rely on a new bitmap being fully
 * transparent, so any pixel with alpha was drawn by the call under test. Shapes are created first
 * and the batch ended before anything is drawn.
 */
#include <gtest/gtest.h>

#include <functional>

#include "InterfaceTestSupport.h"
#include "graphics/QMRectangularGraphic.h"

// Zoom 2, offset (20, 20): the frame (10, 10, 30, 20) spans view x 40…100, y 40…80.
namespace {

// Two counts tell a wrong colour from a missing line: when painted exceeds matching, something was
// drawn in another shade, such as a blended edge.
struct RowCount {
    int painted = 0; // any alpha
    int matching = 0; // exactly the colour
};

// Pixels of view row y between x 44 and 96, away from the corners and handles.
RowCount countRow(const qm::DrawingContext &c, int y, uint32_t colour)
{
    RowCount r;
    // The range covers 52 pixels, so a dash pattern that is half on and half off gives about 26.
    for (int x = 44; x < 96; ++x) {
        const uint32_t p = InterfaceFixture::pixel(c, x, y);
        r.painted += (p >> 24) != 0;
        r.matching += p == colour;
    }
    return r;
}

bool anythingDrawn(const qm::DrawingContext &c)
{
    // The scan covers the whole bitmap because callers also use it to prove that nothing was drawn
    // anywhere.
    for (int y = 0; y < c.pixelHeight(); ++y)
        for (int x = 0; x < c.pixelWidth(); ++x)
            if (c.pixelAt(x, y) >> 24)
                return true;
    return false;
}

} // namespace

// The frame's edge at model y 10 falls on view row 40. A one-point line fills that row only; a
// two-point line centred on the edge also covers row 39. Wide lines appear when the frame matters
// to exactly one selected graphic, so adding a second selected graphic returns to the thin line.
TEST(QMFrameInterface, DashedOutlineColourAndWeight)
{
    struct Case {
        const char *name;
        std::function<void(InterfaceFixture &, QMFrame &, QMRectangularGraphic &, QMRectangularGraphic &)> setup;
        uint32_t colour;
        bool wide; // 2 points wide, off the pixel grid: rows 39 and 40 both carry the dash
    };
    const std::vector<Case> cases = {
        {"plain", [](auto &, auto &, auto &, auto &) {}, kOutlineBlue, false},
        {"invalid", [](auto &, QMFrame &frame, auto &, auto &) { frame.setIsInvalid(true); }, kOpaqueRed, false},
        {"the one selected graphic depends on it",
         [](InterfaceFixture &f, auto &, QMRectangularGraphic &inner, auto &) { f.select({&inner}); }, kOutlineBlue, true},
        {"two selected graphics",
         [](InterfaceFixture &f, auto &, QMRectangularGraphic &inner, QMRectangularGraphic &outside) {
             f.select({&inner, &outside});
         },
         kOutlineBlue, false},
    };
    for (const Case &c : cases) {
        InterfaceFixture f;
        auto frame = f.makeFrame(nullptr, {10, 10, 30, 20});
        auto inner = f.makeRect(nullptr, {15, 15, 5, 5});
        auto outside = f.makeRect(nullptr, {80, 80, 5, 5});
        f.endBatch();
        // Stops the test early if the inner rectangle is not tied to the frame, since the wide
        // case would otherwise fail for an unrelated reason.
        ASSERT_TRUE(inner->dependsOnFrame(frame.get()));
        c.setup(f, *frame, *inner, *outside);
        auto ctx = f.bitmap();
        frame->drawInterfaceWithTransformer(*ctx, f.transformer);
        const RowCount onLine = countRow(*ctx, 40, c.colour);
        const RowCount below = countRow(*ctx, 39, c.colour);
        // Dashes of 2 with gaps of 2: about half the row.
        EXPECT_NEAR(onLine.matching, 26, 2) << c.name;
        EXPECT_NEAR(onLine.painted, 26, 2) << c.name;
        EXPECT_EQ(below.painted, c.wide ? onLine.painted : 0) << c.name;
    }
}

TEST(QMFrameInterface, DrawsOnlyInTheActiveGroupAndHandlesWhenSelected)
{
    InterfaceFixture f;
    auto group = f.makeGroup(nullptr);
    auto frame = f.makeFrame(group.get(), {10, 10, 30, 20});
    f.makeRect(group.get(), {0, 0, 60, 60});
    f.endBatch();
    auto inactive = f.bitmap();
    frame->drawInterfaceWithTransformer(*inactive, f.transformer);
    EXPECT_FALSE(anythingDrawn(*inactive));

    // Only the active group changes between the two drawings, so the outline's appearance can be
    // put down to that.
    f.canvas.active = group.get();
    auto active = f.bitmap();
    frame->drawInterfaceWithTransformer(*active, f.transformer);
    EXPECT_TRUE(anythingDrawn(*active));

    // A resize handle (white inside) sits on the corners of a selected frame only.
    const qm::Point corner = f.transformer.viewPointForModelPoint(
        frame->canvasFromShapeTransform().apply(frame->rectInShapeSpace().origin));
    // The same pixel is sampled before and after selecting, which rules out a white corner that
    // has nothing to do with the handle.
    EXPECT_NE(InterfaceFixture::pixel(*active, corner.x, corner.y), kOpaqueWhite);
    f.select({frame.get()});
    auto selected = f.bitmap();
    frame->drawInterfaceWithTransformer(*selected, f.transformer);
    EXPECT_EQ(InterfaceFixture::pixel(*selected, corner.x, corner.y), kOpaqueWhite);
}

// Handles already mark a frame that is selected on a uniquely selected canvas, so the hover
// outline is dropped there. If the canvas is one of several selected, the outline comes back.
// Without hover nothing is drawn, whatever the canvas state.
TEST(QMFrameInterface, HoverOutlineOnlyForTheHoveredFrameUnlessItShowsHandles)
{
    struct Case {
        const char *name;
        bool hovered, selected, uniquelySelected, drawn;
    };
    const Case cases[] = {
        {"not hovered", false, false, true, false},
        {"hovered", true, false, true, true},
        {"hovered and selected", true, true, true, false},
        {"hovered, selected on a canvas among several", true, true, false, true},
    };
    for (const Case &c : cases) {
        InterfaceFixture f;
        auto frame = f.makeFrame(nullptr, {10, 10, 30, 20});
        f.endBatch();
        f.transformer.hovered = c.hovered ? frame.get() : nullptr;
        if (c.selected)
            f.select({frame.get()});
        f.canvas.uniquelySelected = c.uniquelySelected;
        // Held constant so that the three flags in the table are the only inputs that vary.
        f.canvas.inSelection = false;
        auto ctx = f.bitmap();
        frame->drawOutlineWithTransformer(*ctx, f.transformer);
        EXPECT_EQ(anythingDrawn(*ctx), c.drawn) << c.name;
    }
}
