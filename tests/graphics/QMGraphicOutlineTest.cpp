/*
 * Draws outlines into a bitmap and reads single pixels back. The main test runs a table of hover,
 * selection, drag, visibility and outline mode states and compares one edge pixel within the
 * canvas and one beyond it. The others cover the line width, a canvas outside the selection and
 * the plain base graphic. State is set on the fixture's transformer, document and canvas before
 * the drawing call, which reads it from there.
 */
#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "theme/QMStyle.h"

// The graphic (0, 0, 100, 40) in canvas space lies half outside the 60 × 60 canvas. At zoom 2
// with offset (20, 20) its bottom edge runs along view y = 20 (sharpened to 20.5) from x = 20
// to 220, while the canvas covers view x 20…140.
namespace {

// Canvas and graphic overlap here, between view x 20 and 140; 200 lies past the canvas but before
// the graphic's end at 220.
constexpr double kInsideCanvasX = 60;
constexpr double kOutsideCanvasX = 200;
constexpr double kEdgeY = 20;

// Cases name just what departs from the defaults, in member order as designated initializers
// demand. A pixel left out is expected to be 0, that is, untouched.
struct OutlineCase {
    const char *name;
    bool hoverGraphic = false;
    bool hoverGroup = false;
    bool modifying = false;
    bool selected = false;
    bool outlinesOnly = false;
    bool hidden = false;
    bool groupHidden = false;
    uint32_t inside = 0;  // pixel on the edge inside the canvas
    uint32_t outside = 0; // and outside it
};

} // namespace

// Hovering gives blue unless the graphic or its group is hidden; a drag suppresses it for a
// hovered graphic but not for a hovered group. Outside outline mode, a selected graphic that is
// dragged or hovered shows blue beyond the canvas only. Outline mode draws black, turns blue on
// hover, and draws nothing for a selected graphic unless it is dragged.
TEST(QMGraphicOutline, DrawsHoverAndSelectionOutlinesByTheRules)
{
    const std::vector<OutlineCase> cases = {
        {.name = "idle", .inside = 0, .outside = 0},
        {.name = "hovered", .hoverGraphic = true, .inside = kOutlineBlue, .outside = kOutlineBlue},
        {.name = "hovered while modifying", .hoverGraphic = true, .modifying = true},
        {.name = "hovered but hidden", .hoverGraphic = true, .hidden = true},
        {.name = "hovered in a hidden group", .hoverGraphic = true, .groupHidden = true},
        {.name = "group hovered", .hoverGroup = true, .inside = kOutlineBlue, .outside = kOutlineBlue},
        {.name = "group hovered while modifying", .hoverGroup = true, .modifying = true, .inside = kOutlineBlue,
         .outside = kOutlineBlue},
        {.name = "hovered group hidden", .hoverGroup = true, .groupHidden = true},
        // Dragging the selection: only what sticks out of the canvas is outlined.
        {.name = "modified", .modifying = true, .selected = true, .inside = 0, .outside = kOutlineBlue},
        {.name = "hovered and selected", .hoverGraphic = true, .selected = true, .inside = 0,
         .outside = kOutlineBlue},
        {.name = "outline mode", .outlinesOnly = true, .inside = kOpaqueBlack, .outside = kOpaqueBlack},
        {.name = "outline mode hovered", .hoverGraphic = true, .outlinesOnly = true, .inside = kOutlineBlue,
         .outside = kOutlineBlue},
        {.name = "outline mode selected", .selected = true, .outlinesOnly = true},
        {.name = "outline mode selected hovered", .hoverGraphic = true, .selected = true, .outlinesOnly = true},
        // In outline mode the whole outline of the dragged graphic shows.
        {.name = "outline mode modified", .modifying = true, .selected = true, .outlinesOnly = true,
         .inside = kOutlineBlue, .outside = kOutlineBlue},
    };
    for (const OutlineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case keeps flags and selection from leaking into the next.
        InterfaceFixture f;
        auto group = f.makeGroup(nullptr);
        auto graphic = f.makeRect(group.get(), {0, 0, 100, 40});
        graphic->setIsHidden(c.hidden);
        group->setIsHidden(c.groupHidden);
        f.document.outlinesOnly = c.outlinesOnly;
        // The casts give the branches one common pointer type. If both flags were set, the graphic
        // would win over the group.
        f.transformer.hovered = c.hoverGraphic ? static_cast<QMGraphic *>(graphic.get())
                                : c.hoverGroup ? static_cast<QMGraphic *>(group.get())
                                               : nullptr;
        f.transformer.modifying = c.modifying;
        if (c.selected)
            f.select({graphic.get()});

        auto bitmap = f.bitmap();
        graphic->drawOutlineWithTransformer(*bitmap, f.transformer);
        EXPECT_EQ(f.pixel(*bitmap, kInsideCanvasX, kEdgeY), c.inside);
        EXPECT_EQ(f.pixel(*bitmap, kOutsideCanvasX, kEdgeY), c.outside);
        // Depth 0 means that saved graphics states were restored, also in the cases that draw
        // nothing.
        EXPECT_EQ(bitmap->gStateDepth(), 0);
    }
}

TEST(QMGraphicOutline, IsOnePixelWideAlongTheViewBoundary)
{
    InterfaceFixture f;
    auto graphic = f.makeRect(nullptr, {0, 0, 100, 40});
    f.transformer.hovered = graphic.get();
    auto bitmap = f.bitmap();
    graphic->drawOutlineWithTransformer(*bitmap, f.transformer);
    // Edges at view x 20 and 220, y 20 and 100; nothing just beside or inside them.
    EXPECT_EQ(f.pixel(*bitmap, 20, 60), kOutlineBlue);
    // 220 is 20 + 2 × 100, and the 100 in the next check is 20 + 2 × 40.
    EXPECT_EQ(f.pixel(*bitmap, 220, 60), kOutlineBlue);
    EXPECT_EQ(f.pixel(*bitmap, 120, 100), kOutlineBlue);
    // Rows 19 and 21 flank the edge: a line centred on 20.5 fills row 20 alone, while one centred
    // on 20 would spread over two rows.
    EXPECT_EQ(f.pixel(*bitmap, 120, 19), 0u);
    EXPECT_EQ(f.pixel(*bitmap, 120, 21), 0u);
    EXPECT_EQ(f.pixel(*bitmap, 120, 60), 0u);
}

TEST(QMGraphicOutline, SelectedOnACanvasOutsideTheSelectionIsNotClipped)
{
    InterfaceFixture f;
    auto graphic = f.makeRect(nullptr, {0, 0, 100, 40});
    f.select({graphic.get()});
    f.transformer.hovered = graphic.get();
    // With the canvas in the selection, a hovered and selected graphic leaves this pixel empty, as
    // the table above shows.
    f.canvas.inSelection = false;
    auto bitmap = f.bitmap();
    graphic->drawOutlineWithTransformer(*bitmap, f.transformer);
    EXPECT_EQ(f.pixel(*bitmap, kInsideCanvasX, kEdgeY), kOutlineBlue);
}

TEST(QMGraphicOutline, BaseInterfaceDrawsNothing)
{
    InterfaceFixture f;
    auto graphic = QMGraphic::graphicWithCanvas(&f.canvas);
    f.select({graphic.get()});
    auto bitmap = f.bitmap();
    graphic->drawInterfaceWithTransformer(*bitmap, f.transformer);
    // Samples every seventh column and row; ASSERT ends the test at the first coloured pixel
    // instead of reporting each one.
    for (int x = 0; x < 300; x += 7)
        for (int y = 0; y < 200; y += 7)
            ASSERT_EQ(bitmap->pixelAt(x, y), 0u);
}
