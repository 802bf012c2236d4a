// The interpreter's drawing against rsvg-convert renders of the equivalent SVG, and the
// drawing rules that need no renderer to check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BytecodeTestSupport.h"
#include "common/SvgRendering.h"
#include "platform/qt/QtImage.h"

namespace {

using qmtest::inkDistance;
using qmtest::renderSvg;

// The largest channel difference (0…255) between each pixel of one image and the closest
// match within `shift` pixels of the other, both ways.
int colorDistance(const QImage &a0, const QImage &b0, int shift)
{
    // Both images go to the same non-premultiplied format first, so the channel differences
    // compare straight colour and alpha even if the two sources store their pixels differently.
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
    const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
    // 256 lies above any real channel difference, so images of different sizes fail whatever
    // tolerance the caller allows.
    if (a.size() != b.size())
        return 256;
    // The largest of the four differences counts, not their sum: 0xFFFF0000 against 0x80FF0000
    // differs only in alpha, 255 - 128, and gives 127.
    const auto diff = [](QRgb p, QRgb q) {
        return std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))});
    };
    int worst = 0;
    // One direction is not enough. If the second image has a single stray pixel, each pixel of the
    // first can still find a good match beside it; only the pass that starts from the second image
    // notices the stray.
    for (const auto &[from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (int y = 0; y < from->height(); ++y) {
            for (int x = 0; x < from->width(); ++x) {
                // The offset (0, 0) is valid for each pixel because the sizes are equal, so with a
                // shift of zero or more this start value is always replaced.
                int best = 256;
                // With a shift of 1 this looks at up to nine candidates, which absorbs edges that
                // the two renderers place or smooth a little differently. Positions outside the
                // image are skipped.
                for (int dy = -shift; dy <= shift; ++dy)
                    for (int dx = -shift; dx <= shift; ++dx)
                        if (to->valid(x + dx, y + dy))
                            best = std::min(best, diff(from->pixel(x, y), to->pixel(x + dx, y + dy)));
                // The result is the worst pixel rather than an average, so one small wrong spot
                // cannot hide in a large matching area.
                worst = std::max(worst, best);
            }
        }
    }
    return worst;
}

Program fill(const Program &pathProgram)
{
    // The path is built inside the Begin and End pair and black is supplied just before the fill.
    // The halt is added here, so a path program passed in must not carry its own.
    return Program().op(INKInstructionBegin).then(pathProgram).color(0, 0, 0).op(INKInstructionPathDrawFill)
        .op(INKInstructionEnd).halt();
}

QImage draw(const Program &program, int width, int height, RunOptions options = {})
{
    return qm::toQImage(drawProgram(program.code, width, height, std::move(options))->makeImage());
}

// A red-to-blue gradient with a half-transparent green at 0.3.
Program threeStops()
{
    // The three colours come first, then their three locations in the same order, then the
    // instruction with the count 3. There is no halt, since callers append the drawing operands.
    // The values must stay in step with kThreeStops, or the renders stop being equivalent.
    return Program().color(1, 0, 0).color(0, 1, 0, 0.5).color(0, 0, 1).n(0).n(0.3).n(1)
        .count(INKInstructionMakeGradient, 3);
}

const char *kThreeStops = "<stop offset='0' stop-color='#f00'/><stop offset='0.3' stop-color='#0f0' "
                          "stop-opacity='0.5'/><stop offset='1' stop-color='#00f'/>";

} // namespace

TEST(INKDrawing, GradientsMatchSvgRenders)
{
    // Without the converter there is nothing to compare with, so the test is skipped instead of
    // failing.
    if (!qmtest::hasTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is not installed";
    constexpr int W = 100, H = 40;
    // SVG runs y down: model y becomes H - y.
    struct Case {
        const char *name;
        Program program;
        QString svg;
    };
    // The same 30 degrees that the angle case pushes as its operand; the two have to change
    // together.
    const double a = 30 * M_PI / 180;
    // The angle gradient runs along the angle across the clip rectangle (10, 5, 80, 30): from
    // the least to the largest projection of its corners, through the middle of the other axis.
    const double cx = 50, cy = 20;
    // The start values lie far outside any projection here, so the first corner replaces both.
    double lo = 1e9, hi = -1e9;
    for (const auto &[x, y] : {std::pair{10.0, 5.0}, {90.0, 5.0}, {10.0, 35.0}, {90.0, 35.0}}) {
        // The dot product of the corner's offset from the centre with the unit vector of the
        // angle. The corner (90, 35) gives 40 · 0.866 + 15 · 0.5 ≈ 42.1 and (10, 5) gives the
        // negative of it, so the gradient runs from about (13.5, -1.1) to (86.5, 41.1) in model
        // coordinates.
        const double t = (x - cx) * std::cos(a) + (y - cy) * std::sin(a);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    // In each pair only y is mirrored: the slanted gradient's start (20, 5) becomes (20, 35) in
    // the SVG. The radial operands are start centre and radius, then end centre and radius, so the
    // focus (42, 24) becomes fx 42 and fy 16. Its start radius of -5 is expected to look like a
    // gradient that starts at the focus point itself, as the SVG states no start radius.
    const Case cases[] = {
        {"two points",
         Program().then(threeStops()).n(10).n(20).n(90).n(20).op(INKInstructionGradientDrawTwoPoint).halt(),
         QStringLiteral("<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='10' y1='20' x2='90' "
                        "y2='20'>%1</linearGradient></defs><rect width='100' height='40' fill='url(#g)'/>")
             .arg(kThreeStops)},
        {"slanted",
         Program().then(threeStops()).n(20).n(5).n(70).n(35).op(INKInstructionGradientDrawTwoPoint).halt(),
         QStringLiteral("<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='20' y1='35' x2='70' "
                        "y2='5'>%1</linearGradient></defs><rect width='100' height='40' fill='url(#g)'/>")
             .arg(kThreeStops)},
        {"radial",
         Program().then(threeStops()).n(50).n(20).n(0).n(50).n(20).n(30).op(INKInstructionGradientDrawRadial).halt(),
         QStringLiteral("<defs><radialGradient id='g' gradientUnits='userSpaceOnUse' cx='50' cy='20' r='30' fx='50' "
                        "fy='20'>%1</radialGradient></defs><rect width='100' height='40' fill='url(#g)'/>")
             .arg(kThreeStops)},
        {"radial with a focus and a negative start radius",
         Program().then(threeStops()).n(42).n(24).n(-5).n(50).n(20).n(30).op(INKInstructionGradientDrawRadial).halt(),
         QStringLiteral("<defs><radialGradient id='g' gradientUnits='userSpaceOnUse' cx='50' cy='20' r='30' fx='42' "
                        "fy='16'>%1</radialGradient></defs><rect width='100' height='40' fill='url(#g)'/>")
             .arg(kThreeStops)},
        {"angle across the clip",
         Program().rect(10, 5, 80, 30).op(INKInstructionContextClipRect).then(threeStops()).n(30)
             .op(INKInstructionGradientDrawAngle).halt(),
         QStringLiteral("<defs><clipPath id='c'><rect x='10' y='5' width='80' height='30'/></clipPath>"
                        "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='%1' y1='%2' x2='%3' y2='%4'>%5"
                        "</linearGradient></defs><rect width='100' height='40' fill='url(#g)' clip-path='url(#c)'/>")
             .arg(cx + lo * std::cos(a)).arg(H - (cy + lo * std::sin(a)))
             .arg(cx + hi * std::cos(a)).arg(H - (cy + hi * std::sin(a)))
             .arg(kThreeStops)},
    };
    for (const Case &c : cases) {
        const QImage expected = renderSvg(c.svg, W, H);
        // A failed render ends the test here, before the comparison, and the message names the
        // case.
        ASSERT_FALSE(expected.isNull()) << c.name;
        // A pixel may differ by up to 8 of 255 per channel from its best match within one pixel,
        // which leaves room for rounding in the two gradient implementations.
        EXPECT_LE(colorDistance(draw(c.program, W, H), expected, 1), 8) << c.name;
    }
}

TEST(INKDrawing, ArcsEllipsesAndRoundedRectanglesMatchSvgRenders)
{
    if (!qmtest::hasTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is not installed";
    constexpr int W = 100, H = 60;
    // The operands are the bounding rectangle, the start and end angles in degrees, then the
    // clockwise and closed flags, in that order.
    const auto arc = [](double start, double end, bool clockwise, bool closed) {
        return Program().rect(10, 10, 80, 40).n(start).n(end).op(clockwise ? INKInstructionYes : INKInstructionNo)
            .op(closed ? INKInstructionYes : INKInstructionNo).op(INKInstructionMakePathArc);
    };
    // A point of the ellipse around (50, 30) with radii 40 and 20, in SVG coordinates.
    const auto at = [](double degrees) {
        // The angle is the ellipse's parameter, not the direction seen from the centre: 45 gives
        // about (78.3, 15.9), which is only some 27 degrees above the horizontal. 90 gives (50,
        // 10), the top in SVG coordinates.
        const double t = degrees * M_PI / 180;
        return QStringLiteral("%1,%2").arg(50 + 40 * std::cos(t)).arg(H - (30 + 20 * std::sin(t)));
    };
    struct Case {
        const char *name;
        Program path;
        QString svg;
        RunOptions options;
    };
    // Only the mirrored corner case uses these options; the others run with the defaults.
    RunOptions flipped;
    flipped.flipped = true;
    // SVG sweep flag 0 is counterclockwise on screen. From 0 to 90 clockwise is the long way
    // round, 270 degrees, hence the large-arc flag; -30 to 300 covers 330 degrees and needs it
    // too. An open arc is filled up to its chord, without the centre. A radius of 30 is limited to
    // 20, half of the height 40, and -3 leaves square corners. In a flipped run the top is the
    // smallest y, but this bitmap still has y up, so the rounded corner appears at the bottom
    // right.
    const Case cases[] = {
        {"ellipse", Program().rect(10, 10, 80, 40).op(INKInstructionMakePathOval),
         QStringLiteral("<ellipse cx='50' cy='30' rx='40' ry='20'/>"), {}},
        {"quarter pie", arc(0, 90, false, true),
         QStringLiteral("<path d='M50,30 L%1 A40,20 0 0,0 %2 Z'/>").arg(at(0), at(90)), {}},
        {"clockwise pie", arc(0, 90, true, true),
         QStringLiteral("<path d='M50,30 L%1 A40,20 0 1,1 %2 Z'/>").arg(at(0), at(90)), {}},
        {"open arc", arc(45, 200, false, false),
         QStringLiteral("<path d='M%1 A40,20 0 0,0 %2 Z'/>").arg(at(45), at(200)), {}},
        {"arc beyond a turn", arc(-30, 300, false, true),
         QStringLiteral("<path d='M50,30 L%1 A40,20 0 1,0 %2 Z'/>").arg(at(-30), at(300)), {}},
        {"rounded rectangle",
         Program().rect(10, 10, 80, 40).n(12).op(INKInstructionMakePathRoundedRect),
         QStringLiteral("<rect x='10' y='10' width='80' height='40' rx='12' ry='12'/>"), {}},
        {"radius beyond half the short side",
         Program().rect(10, 10, 80, 40).n(30).op(INKInstructionMakePathRoundedRect),
         QStringLiteral("<rect x='10' y='10' width='80' height='40' rx='20' ry='20'/>"), {}},
        {"top-right corner only",
         Program().rect(10, 10, 80, 40).e(INKInstructionEnumCorners, 2).n(12)
             .op(INKInstructionMakePathRoundedRectCorners),
         QStringLiteral("<path d='M10,10 L78,10 A12,12 0 0,1 90,22 L90,50 L10,50 Z'/>"), {}},
        {"top-right corner mirrored in a flipped run",
         Program().rect(10, 10, 80, 40).e(INKInstructionEnumCorners, 2).n(12)
             .op(INKInstructionMakePathRoundedRectCorners),
         QStringLiteral("<path d='M10,10 L90,10 L90,38 A12,12 0 0,1 78,50 L10,50 Z'/>"), flipped},
        {"bottom corners", Program().rect(10, 10, 80, 40).e(INKInstructionEnumCorners, 12).n(-3)
                               .op(INKInstructionMakePathRoundedRectCorners),
         QStringLiteral("<rect x='10' y='10' width='80' height='40'/>"), {}},
    };
    for (const Case &c : cases) {
        const QImage expected = renderSvg(c.svg, W, H);
        ASSERT_FALSE(expected.isNull()) << c.name;
        EXPECT_LE(inkDistance(draw(fill(c.path), W, H, c.options), expected, 4), 1) << c.name;
    }
}

TEST(INKDrawing, ArcGeometry)
{
    // Runs the path program and asks the resulting path for its bounding box. A result that is not
    // a rectangle becomes (-1, -1, -1, -1), so it shows up as a failed comparison instead of a
    // null dereference. For the quarter pie the box spans the centre (10, 5) and the arc's ends
    // (20, 5) and (10, 10).
    const auto box = [](const Program &path) {
        const INKObject v = evaluate(Program().then(path).op(INKInstructionPathGetPathBoundingBox));
        return v.as<qm::Rect>() ? *v.as<qm::Rect>() : qm::Rect(-1, -1, -1, -1);
    };
    // A quarter of the ellipse in 20 × 10 around the rectangle's centre.
    EXPECT_TRUE(box(Program().rect(0, 0, 20, 10).n(0).n(90).op(INKInstructionNo).op(INKInstructionYes)
                        .op(INKInstructionMakePathArc))
                    .isClose(qm::Rect(10, 5, 10, 5), 1e-9));
    // No width: an empty path, not a division by zero.
    EXPECT_TRUE(box(Program().rect(0, 0, 0, 10).n(0).n(90).op(INKInstructionNo).op(INKInstructionYes)
                        .op(INKInstructionMakePathArc))
                    .isNull());
}

TEST(INKDrawing, FillAndStrokeShareThePathAndLayersCompositeOnce)
{
    // The stroke follows the fill without building the path again. Its width of 4 is centred on
    // the edge at x = 4 and covers x from 2 to 6, so (4, 10) turns blue while (10, 10) stays red.
    // The alpha is set before the layer begins and so applies to the finished layer. The two
    // rectangles overlap from x = 24 to 28; with the alpha applied to each fill separately, that
    // strip would reach 0.75, about 191, instead of 128.
    const Program p = Program()
                          .op(INKInstructionBegin)
                          .rect(4, 4, 12, 12).op(INKInstructionMakePathRect)
                          .color(1, 0, 0).op(INKInstructionPathDrawFill)
                          .n(4).op(INKInstructionContextSetLineWidth)
                          .color(0, 0, 1).op(INKInstructionPathDrawStroke)
                          .op(INKInstructionEnd)
                          .n(0.5).op(INKInstructionContextSetAlpha)
                          .op(INKInstructionContextBeginTransparencyLayer)
                          .op(INKInstructionBegin)
                          .rect(20, 0, 8, 8).op(INKInstructionMakePathRect)
                          .color(0, 0, 0).op(INKInstructionPathDrawFill)
                          .rect(24, 0, 8, 8).op(INKInstructionMakePathRect)
                          .color(0, 0, 0).op(INKInstructionPathDrawFill)
                          .op(INKInstructionEnd)
                          .op(INKInstructionContextEndTransparencyLayer)
                          .halt();
    auto context = drawProgram(p.code, 40, 20);
    // pixelAt counts rows from the top while the program's y runs up, so the row is mirrored: in
    // this bitmap of height 20, y = 4 reads row 15.
    const auto at = [&](int x, int y) { return context->pixelAt(x, context->pixelHeight() - 1 - y); };
    EXPECT_EQ(at(10, 10), 0xFFFF0000u);  // filled inside
    EXPECT_EQ(at(4, 10), 0xFF0000FFu);   // stroked on the edge
    EXPECT_EQ(qAlpha(at(22, 4)), 128);  // the layer's alpha once, also where the two overlap
    EXPECT_EQ(qAlpha(at(26, 4)), 128);
}

TEST(INKDrawing, PatternColoursRepeatTheImage)
{
    QImage tile(3, 2, QImage::Format_ARGB32);
    // Six different colours in row order, so index 4 lands at (1, 1). With no colour used twice, a
    // wrong period in either direction breaks the comparison below.
    const QRgb colors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (int i = 0; i < 6; ++i)
        tile.setPixel(i % 3, i / 3, colors[i]);
    StubInterpreterContext stub;
    // The second value is the image's density: 1 means one image pixel to a point, so the tile
    // repeats every 3 points across and 2 up.
    stub.images[QStringLiteral("tile")] = {std::make_shared<const qm::Image>(qm::imageFromQImage(tile)), 1};
    RunOptions o;
    // The options hold a plain pointer, so the stub has to outlive the run.
    o.interpreterContext = &stub;
    const Program p = Program()
                          .op(INKInstructionBegin)
                          .rect(0, 0, 12, 8).op(INKInstructionMakePathRect)
                          .s("tile").op(INKInstructionImageWithName).op(INKInstructionMakePatternColor)
                          .op(INKInstructionPathDrawFill)
                          .op(INKInstructionEnd)
                          .halt();
    // 12 × 8 is a whole number of tiles, four in each direction.
    auto context = drawProgram(p.code, 12, 8, o);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            // Each pixel must equal its counterpart in the first tile: (7, 5) is compared with (1,
            // 1). The assertion stops at the first mismatch, so a broken pattern does not report
            // all the pixels.
            ASSERT_EQ(context->pixelAt(x, y), context->pixelAt(x % 3, y % 2)) << x << "," << y;
            // An untouched bitmap would also repeat perfectly; requiring full alpha rules that
            // out.
            ASSERT_EQ(qAlpha(context->pixelAt(x, y)), 255);
        }
    // A single flat colour would pass the two checks above as well, so all six colours must turn
    // up within one tile.
    std::set<QRgb> seen;
    for (int i = 0; i < 6; ++i)
        seen.insert(context->pixelAt(i % 3, i / 3));
    EXPECT_EQ(seen.size(), 6u);
}

TEST(INKDrawing, ImagesDrawUprightAtTheirDensity)
{
    // A 2 × 2 image, red over blue, at 2 pixels per point: one point square.
    QImage image(2, 2, QImage::Format_ARGB32);
    // QImage counts rows from the top, so row 0 is the red upper half.
    image.setPixel(0, 0, 0xFFFF0000);
    image.setPixel(1, 0, 0xFFFF0000);
    image.setPixel(0, 1, 0xFF0000FF);
    image.setPixel(1, 1, 0xFF0000FF);
    StubInterpreterContext stub;
    stub.images[QStringLiteral("flag")] = {std::make_shared<const qm::Image>(qm::imageFromQImage(image)), 2};
    RunOptions o;
    o.interpreterContext = &stub;
    // The image is stored in variable 0 and read back three times: once as the image to draw and
    // twice for its size. The rectangle's origin is the literal (4, 2), and its width and height
    // come from the image itself.
    const Program single = Program().s("flag").op(INKInstructionMakeImage).set(0)
                               .id(0).n(4).n(2).id(0).op(INKInstructionImageAccessSize).op(INKInstructionSizeAccessWidth)
                               .id(0).op(INKInstructionImageAccessSize).op(INKInstructionSizeAccessHeight)
                               .op(INKInstructionImageDrawSingle)
                               .halt();
    // The rectangle (4, 2, 2, 2) is in image pixels: at a 2x bitmap, device pixels 4…5 across
    // and 2…3 up, red on top.
    auto context = qm::DrawingContext::makeBitmap(8, 8, 2);
    // The bitmap is 8 × 8 device pixels at scale 2, so it covers 4 × 4 points. The options only
    // borrow the context, which stays owned by the local variable.
    o.context = context.get();
    // The run has to reach its halt; otherwise the pixel checks would judge a drawing that broke
    // off half-way.
    ASSERT_TRUE(runProgram(single.code, o).halted);
    const auto at = [&](int x, int y) { return context->pixelAt(x, context->pixelHeight() - 1 - y); };
    EXPECT_EQ(at(4, 3), 0xFFFF0000u);
    EXPECT_EQ(at(5, 2), 0xFF0000FFu);
    // The neighbours to the left, to the right and above must stay empty, which pins the size of
    // the drawn square and not just its colours.
    EXPECT_EQ(at(3, 2), 0u);
    EXPECT_EQ(at(6, 2), 0u);
    EXPECT_EQ(at(4, 4), 0u);

    // A flipped run into a flipped context keeps the image upright on screen.
    auto flipped = qm::DrawingContext::makeBitmap(8, 8, 2);
    // Together the two calls map y to 4 - y, 4 being the bitmap's height in points. The point y =
    // 1 lands 3 points from the bottom, which is 6 of 8 device pixels, so it is the upper edge of
    // row 2.
    flipped->translateCTM(0, 4);
    flipped->scaleCTM(1, -1);
    // Points (2, 1)…(3, 2) from the top: device rows 2 and 3, red above blue.
    o.context = flipped.get();
    // The flag and the mirrored transform belong together: the first tells the run that y goes
    // down, the second makes the context do so.
    o.flipped = true;
    ASSERT_TRUE(runProgram(single.code, o).halted);
    // The expectations here are given as rows from the top, so pixelAt is used without mirroring.
    const auto down = [&](int x, int row) { return flipped->pixelAt(x, row); };
    EXPECT_EQ(down(4, 2), 0xFFFF0000u);
    EXPECT_EQ(down(5, 3), 0xFF0000FFu);
    EXPECT_EQ(down(4, 1), 0u);
    EXPECT_EQ(down(4, 4), 0u);
    // The same options serve the tiled run below, which draws into an unflipped context again.
    o.flipped = false;

    // Tiled: copies of the image over the whole clip, one image pixel to a device pixel.
    const Program tiled = Program().rect(0, 0, 3, 3).op(INKInstructionContextClipRect)
                              .s("flag").op(INKInstructionMakeImage).n(0).n(0).n(2).n(2)
                              .op(INKInstructionImageDrawTiled)
                              .halt();
    auto tiles = qm::DrawingContext::makeBitmap(8, 8, 2);
    o.context = tiles.get();
    ASSERT_TRUE(runProgram(tiled.code, o).halted);
    const auto tile = [&](int x, int y) { return tiles->pixelAt(x, tiles->pixelHeight() - 1 - y); };
    // The clip of 3 points is 6 device pixels wide and high. Blue is the image's lower row and
    // therefore falls on even y, red on odd y. At one image pixel to a point, the bands would be
    // two device pixels thick instead.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(tile(x, y), y % 2 == 1 ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
    // The first pixel diagonally outside the clip stays empty, so the tiling ends at the clip and
    // not at the bitmap's edge.
    EXPECT_EQ(tile(6, 6), 0u);
}

namespace {

Program text(const QString &string, double x, double y, double w, double h, int alignment = 0, double size = 12)
{
    // The operands are the string, its rectangle, the font built from name and size, the alignment
    // and the colour. The alignment is narrowed to a byte because enum operands are encoded that
    // way. As with the other building blocks, the caller adds the halt.
    return Program().s(string).rect(x, y, w, h).s("Helvetica").n(size).op(INKInstructionMakeFont)
        .e(INKInstructionEnumHorizontalTextAlignment, std::uint8_t(alignment)).color(0, 0, 0)
        .op(INKInstructionStringDraw);
}

// Rows and columns with ink, in y-up pixels.
qm::Rect inkBounds(const qm::DrawingContext &context)
{
    // The minima start above any bitmap coordinate used here and the maxima at -1, so the first
    // inked pixel sets all four, and x1 still being negative means that no ink was found.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    for (int row = 0; row < context.pixelHeight(); ++row)
        for (int x = 0; x < context.pixelWidth(); ++x)
            if (qAlpha(context.pixelAt(x, row)) > 64) {
                // Only pixels above a quarter of full alpha get here, so faint smoothing at the
                // edge of a glyph does not widen the bounds.
                const int y = context.pixelHeight() - 1 - row;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // Both ends are inclusive pixels, hence the + 1: ink in columns 10 to 14 gives a width of 5
    // and a maxX of 15.
    return x1 < 0 ? qm::Rect::null() : qm::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

} // namespace

TEST(INKDrawing, TextHangsFromTheTopEdgeWrapsInTheWidthAndStandsUprightWhenFlipped)
{
    // One line hangs from the top edge (y 60), below it and not clipped by the small height.
    auto one = drawProgram(Program().then(text("Hello", 10, 50, 200, 10)).halt().code, 120, 80);
    const qm::Rect line = inkBounds(*one);
    // Ruled out first, because an empty drawing could satisfy some of the upper limits below
    // without showing any text.
    ASSERT_FALSE(line.isNull());
    // The rectangle's top is 50 + 10 = 60. The ink may start up to 8 pixels lower, since a font
    // leaves space above its letters, and it must reach below 50, past the rectangle's bottom.
    EXPECT_LE(line.maxY(), 60);
    EXPECT_GE(line.maxY(), 52);
    EXPECT_LT(line.minY(), 50);
    EXPECT_GE(line.minX(), 10);

    // Wrapping keeps the lines inside the container's width and runs them downwards.
    auto wrapped = drawProgram(Program().then(text("wrap these words please", 10, 40, 40, 30)).halt().code, 120, 80);
    const qm::Rect lines = inkBounds(*wrapped);
    EXPECT_GE(lines.minX(), 10);
    // The container ends at x = 50; one more pixel is allowed for smoothing. The top edge is 40 +
    // 30 = 70, and ink below 40 shows that the wrapped lines run on past the bottom.
    EXPECT_LE(lines.maxX(), 51);
    EXPECT_LE(lines.maxY(), 70);
    EXPECT_LT(lines.minY(), 40);

    // Right alignment ends at the right edge.
    auto right = drawProgram(Program().then(text("Hi", 10, 50, 100, 10, 1)).halt().code, 120, 80);
    // The right edge is at 110. The ink may stop up to 10 pixels short of it, while left-aligned
    // text this short would end far to the left.
    EXPECT_GE(inkBounds(*right).maxX(), 100);

    // A flipped run into a flipped context shows the same upright text at the same place.
    auto flippedContext = qm::DrawingContext::makeBitmap(120, 80);
    // Maps y to 80 - y for a bitmap 80 points high at the default scale.
    flippedContext->translateCTM(0, 80);
    flippedContext->scaleCTM(1, -1);
    RunOptions flipped;
    flipped.flipped = true;
    flipped.context = flippedContext.get();
    // With y running down, the rectangle's top edge is its smallest y, 20. That is the same height
    // on screen as 60 in the upright run, so the result can be compared with the first drawing.
    ASSERT_TRUE(runProgram(Program().then(text("Hello", 10, 20, 200, 10)).halt().code, flipped).halted);
    EXPECT_LE(inkDistance(qm::toQImage(flippedContext->makeImage()), qm::toQImage(one->makeImage()), 3), 1);
}

TEST(INKDrawing, TextMeasuresInItsContainerWithAtLeastThreePointFonts)
{
    // Takes the container as a size instead of a rectangle and returns the text's bounds within
    // it. Any result other than a rectangle turns into the sentinel (-1, -1, -1, -1), which fails
    // the checks below.
    const auto measure = [](const QString &string, double width, double height, double size) {
        const INKObject v = evaluate(Program().s(string).size(width, height).s("Helvetica").n(size)
                                         .op(INKInstructionMakeFont).e(INKInstructionEnumHorizontalTextAlignment, 0)
                                         .op(INKInstructionStringBoundingRect));
        return v.as<qm::Rect>() ? *v.as<qm::Rect>() : qm::Rect(-1, -1, -1, -1);
    };
    const qm::Rect one = measure("Hello", 1000, 1000, 12);
    EXPECT_EQ(one.origin, qm::Point(0, 0));
    EXPECT_GT(one.size.width, 20);
    EXPECT_GT(one.size.height, 10);
    // One and a half times the width of a single word has room for one "Hello" but not for two, so
    // the text must break into two lines. Deriving the width from the first measurement keeps this
    // true whichever font is actually used.
    const qm::Rect two = measure("Hello Hello", one.size.width * 1.5, 1000, 12);
    EXPECT_NEAR(two.size.height, 2 * one.size.height, 1);
    // Lines beyond the container's height are not laid out in it.
    EXPECT_NEAR(measure("Hello Hello", one.size.width * 1.5, one.size.height * 1.5, 12).size.height, one.size.height, 1e-9);
    // Sizes below 3 are raised to 3, so 1 and 3 must measure exactly alike.
    EXPECT_EQ(measure("Hello", 1000, 1000, 1), measure("Hello", 1000, 1000, 3));
    // A size that is not finite asks for the default size.
    EXPECT_EQ(measure("Hello", 1000, 1000, std::numeric_limits<double>::infinity()), one);
}
