/*
 * Builds small PDFs in memory and pairs them with a display name, the program that renders the
 * expected picture and the resolutions to compare at. Scenes are closures drawn by cairo,
 * hand-written content streams go through the PDF test writer, and PostScript goes through
 * Ghostscript's pdfwrite. Builders return their list by value and depend on no shared state, so
 * suites can call them in any order. A caller should check that the bytes are not empty, because a
 * failed Ghostscript conversion yields an empty array, and then pass the fixture to the oracle
 * once per resolution.
 */
#pragma once

// The pages both oracle suites draw: scanned into layers (the scan's own suite) and imported into
// canvases (the importer's), each against what poppler or Ghostscript renders of the same file.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/PDFTestWriter.h"
#include "platform/DrawingContext.h"

namespace pdftest {

// Names the program that draws the expected picture, not the one that wrote the file: the PDFs
// made by Ghostscript below are still rendered by poppler.
enum class Oracle { Poppler, Ghostscript };

// The constructor initialises all four members, so its default arguments decide what a two-element
// brace list gets, and the member initialisers below do not take effect. Change a default in the
// parameter list.
struct OracleFixture {
    OracleFixture(std::string fixtureName, QByteArray fixturePdf, Oracle fixtureOracle = Oracle::Poppler,
                  std::vector<int> fixtureResolutions = {72, 144})
        : name(std::move(fixtureName)), pdf(std::move(fixturePdf)), oracle(fixtureOracle),
          resolutions(std::move(fixtureResolutions))
    {
    }
    std::string name;
    QByteArray pdf;
    Oracle oracle = Oracle::Poppler;
    // poppler blends the edges of pattern images at 72 dpi.
    std::vector<int> resolutions = {72, 144};
};

// What the oracle renders of the file's page (1-based).
inline QImage oracleRendered(const OracleFixture &fixture, int dpi, int page = 1)
{
    // Either tool gives a null image when it cannot be run or writes no picture, so test for that
    // before comparing.
    return fixture.oracle == Oracle::Ghostscript ? ghostscriptRendered(fixture.pdf, dpi, page)
                                                 : popplerRendered(fixture.pdf, dpi, page);
}

// An open path, so both ends show their caps; the corners at (30, 60) and (50, 15) show the joins,
// and the last piece is a curve.
inline qm::BezierPath zigzag()
{
    qm::BezierPath path;
    path.moveTo({10, 10});
    path.lineTo({30, 60});
    path.lineTo({50, 15});
    path.curveTo({90, 50}, {60, 70}, {80, 5});
    return path;
}

// A five-pointed star drawn in one self-crossing line. The middle, for example (60, 35), is wound
// twice: the even-odd rule leaves it open and the non-zero rule fills it, so a mixed-up rule shows
// at once.
inline qm::BezierPath star()
{
    qm::BezierPath path;
    path.moveTo({60, 75});
    path.lineTo({85, 5});
    path.lineTo({20, 50});
    path.lineTo({100, 50});
    path.lineTo({35, 5});
    path.closePath();
    return path;
}

// A drawing that has not run yet. Closures that capture locals by reference need those locals
// alive until cairoFixtures has run them.
struct Scene {
    const char *name;
    std::function<void(qm::DrawingContext &)> draw;
    // Scenes that leave this out of their braces are compared at both resolutions.
    std::vector<int> resolutions = {72, 144};
};

inline std::vector<OracleFixture> cairoFixtures(const std::vector<Scene> &scenes)
{
    std::vector<OracleFixture> fixtures;
    // The closures run here, inside the call. The fixtures keep the finished bytes and not the
    // closures, so captured images and gradients may go away afterwards.
    for (const Scene &scene : scenes)
        fixtures.push_back({scene.name, cairoPDF(scene.draw), Oracle::Poppler, scene.resolutions});
    return fixtures;
}

// Strokes, dashes, fill rules, clips and alpha drawn by cairo.
inline std::vector<OracleFixture> cairoPathPages()
{
    const std::vector<Scene> scenes = {
        {"caps, joins and widths, scaled and rotated",
         [](qm::DrawingContext &c) {
             c.setStrokeColor(qm::Color::rgb(0.8, 0.1, 0.1));
             // Uniform scales: a stroke is a line of one width in page space.
             c.concatCTM(qm::AffineTransform::translation(40, -15).rotated(0.5).scaled(0.9));
             const std::pair<qm::LineCap, qm::LineJoin> styles[] = {{qm::LineCap::Butt, qm::LineJoin::Miter},
                                                                     {qm::LineCap::Round, qm::LineJoin::Round},
                                                                     {qm::LineCap::Square, qm::LineJoin::Bevel}};
             double width = 3;
             for (auto [cap, join] : styles) {
                 c.setLineWidth(width);
                 c.setLineCap(cap);
                 c.setLineJoin(join);
                 c.strokePath(zigzag());
                 // There is no save and restore around a pass, so the shifts add up: the three
                 // zigzags are offset by (0, 0), (8, 10) and (16, 20) in the turned space, with
                 // widths 3, 5 and 7.
                 c.translateCTM(8, 10);
                 width += 2;
             }
         }},
        {"dashes under a scale",
         [](qm::DrawingContext &c) {
             // Widths and dash lengths are measured in the scaled space: the width of 2 becomes
             // 3.4 points on the page and a dash of 6 becomes 10.2.
             c.scaleCTM(1.7, 1.7);
             c.setStrokeColor(qm::Color::rgb(0, 0, 0.7));
             c.setLineWidth(2);
             // The phase of 3 starts the line halfway through the first dash of 6, so it begins
             // with 3 units of ink and 3 of gap before the full pattern repeats.
             c.setLineDash(3, {6, 3});
             c.strokePath(zigzag());
             c.setLineDash(0, {4, 3});
             // Turned: poppler snaps axis-parallel strokes to whole pixels.
             c.rotateCTM(0.2);
             c.strokeRect({10, 0, 40, 30});
         }},
        {"both fill rules",
         [](qm::DrawingContext &c) {
             c.setFillColor(qm::Color::rgb(0.1, 0.6, 0.2));
             c.fillPath(star(), qm::WindingRule::EvenOdd);
             // The second star is moved and half transparent, so the first one and its open middle
             // stay visible underneath.
             c.translateCTM(10, 0);
             c.setFillColor(qm::Color::rgb(0.2, 0.2, 0.9, 0.5));
             c.fillPath(star(), qm::WindingRule::NonZero);
         }},
        {"nested clips",
         [](qm::DrawingContext &c) {
             c.saveGState();
             c.clipToRect({10, 10, 90, 60});
             // Clips intersect: the rectangle ends at y 10 and y 70, which cuts the star's tips at
             // 5 and 75, and the even-odd rule takes out its middle. The fill that follows covers
             // the page, so what shows is the clip itself.
             c.clipToPath(star(), qm::WindingRule::EvenOdd);
             c.setFillColor(qm::Color::rgb(0.9, 0.5, 0));
             c.fillRect({0, 0, 120, 80});
             c.restoreGState();
             c.setFillColor(qm::Color::rgb(0, 0, 0));
             // This square lies outside both clips and appears only if restoring the state has
             // dropped them.
             c.fillRect({0, 0, 10, 10});
         }},
        {"fill and stroke of one path, with alpha",
         [](qm::DrawingContext &c) {
             qm::BezierPath path = qm::BezierPath::oval({15, 10, 80, 55});
             c.setFillColor(qm::Color::rgb(1, 0.8, 0));
             c.fillPath(path);
             // Set after the fill, so the oval stays opaque and only the stroke is translucent.
             // Half of the stroke's width lies over the fill and half over the white page, which
             // gives two shades.
             c.setAlpha(0.6);
             c.setStrokeColor(qm::Color::rgb(0, 0, 0));
             c.setLineWidth(4);
             c.strokePath(path);
         }},
    };
    return cairoFixtures(scenes);
}

// Pages written by hand: crop boxes, blend modes, colour operators under cm, clips.
inline std::vector<OracleFixture> handWrittenPages()
{
    struct Page {
        const char *name;
        const char *content;
        std::string mediaBox;
        std::string cropBox;
    };
    // One dictionary serves all the pages. /Mul sets no alpha, so it multiplies at the current
    // full opacity, while /Scr also lowers the fill alpha to 0.7.
    const std::string resources = "<< /ExtGState << /Mul << /BM /Multiply >> /Scr << /BM /Screen /ca 0.7 >> "
                                  "/Normal << /BM /Normal /ca 1 >> >> >>";
    // The crop box [75 605 215 705] makes a 140 by 100 page whose origin is (75, 605), so the
    // rectangle at 80 620 must appear at (5, 15). In the page under cm, the squares of 30 scaled
    // by 1.5 and moved by (10, 5) run from x 10 to 55 and from 61 to 106, which are the whole
    // pixels the note there asks for.
    const std::vector<Page> pages = {
        {"crop box off the origin", "0 0 1 rg 80 620 60 40 re f 1 0 0 RG 4 w 90 610 m 200 700 l S",
         "[72 600 300 720]", "[75 605 215 705]"},
        {"blend modes", "1 1 0 rg 10 10 100 60 re f /Mul gs 0 1 1 rg 40 20 60 50 re f /Scr gs 1 0 0 rg 0 0 50 40 re f",
         "[0 0 120 80]", "[0 0 120 80]"},
        // Edges on whole pixels: poppler snaps rectangle fills to them.
        {"gray and RGB under cm", "q 0.5 g 1.5 0 0 1.5 10 5 cm 0 0 30 30 re f 0.2 0.4 0.6 rg 34 0 30 30 re f Q "
         "0.25 G 3 w 1 J 0.7 0.7 -0.7 0.7 60 10 cm 0 0 m 40 0 l S",
         "[0 0 120 80]", "[0 0 120 80]"},
        {"nested clips and even-odd", "10 10 100 60 re W n 30 0 60 80 re 40 20 40 40 re W* n 0 0.5 0 rg 0 0 120 80 re f",
         "[0 0 120 80]", "[0 0 120 80]"},
    };
    std::vector<OracleFixture> fixtures;
    for (const Page &p : pages) {
        PDFTestWriter w;
        // The stream goes in first because the page dictionary has to name its object number.
        int stream = w.addStream("<< >>", p.content);
        w.addPage("<< /MediaBox " + p.mediaBox + " /CropBox " + p.cropBox + " /Resources " + resources +
                  " /Contents " + std::to_string(stream) + " 0 R >>");
        fixtures.push_back({p.name, w.write()});
    }
    return fixtures;
}

// Gray, RGB and CMYK written by Ghostscript from PostScript, drawn by poppler, whose CMYK the
// import follows.
inline std::vector<OracleFixture> ghostscriptColourPages()
{
    // The page size is set before any painting, because setpagedevice erases the page, and
    // showpage has to come last, or no page is written.
    const QByteArray postscript = "%!PS\n<< /PageSize [120 80] >> setpagedevice\n"
                                  "0 1 1 0 setcmykcolor 10 10 50 40 rectfill\n"
                                  "0.2 0.8 0 0.1 setcmykcolor 40 20 60 50 rectfill\n"
                                  "0 0 0 0.6 setcmykcolor 2 setlinewidth 5 5 moveto 115 75 lineto stroke\n"
                                  "0.5 setgray 5 62 40 12 rectfill\n"
                                  "0.1 0.3 0.9 setrgbcolor 70 5 40 12 rectfill\n"
                                  "showpage\n";
    return {{"gray, RGB and CMYK by Ghostscript", ghostscriptPDF(postscript), Oracle::Poppler}};
}

// Forms, gradients, patterns and images: cairo's groups, shadings, tiled surfaces and masked
// images, and Ghostscript's shading patterns, tiling patterns, stencil masks and indexed space.
inline std::vector<OracleFixture> paintPages()
{
    qm::Image tile = qm::Image::blank(16, 16);
    qm::Image translucent = qm::Image::blank(8, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The tile is filled once, while x and y are both 0: a checkerboard of four 8 by 8
            // squares, opaque red and blue.
            for (int ty = 0; ty < 16 && x == 0 && y == 0; ++ty) {
                for (int tx = 0; tx < 16; ++tx)
                    tile.row(ty)[tx] = (tx < 8) == (ty < 8) ? 0xffd02020u : 0xff2040d0u;
            }
            // Premultiplied: alpha falls to the right, green rises downwards.
            quint32 a = 255 - x * 30, g = y * 40 * a / 255;
            // No colour may exceed alpha in premultiplied form. With x at 7 and y at 5, alpha is
            // 45, green is 200 * 45 / 255 = 35 and blue is 22.
            translucent.row(y)[x] = a << 24 | g << 8 | (a / 2);
        }
    }
    const qm::Gradient ramp{{qm::Color::rgb(1, 0.8, 0), qm::Color::rgb(0.1, 0.2, 0.9), qm::Color::rgb(0, 0.6, 0.2)},
                            {0, 0.4, 1}};
    const std::vector<Scene> scenes = {
        {"group with opacity",
         [](qm::DrawingContext &c) {
             c.setAlpha(0.5);
             c.beginTransparencyLayer();
             c.setFillColor(qm::Color::rgb(0.9, 0.1, 0.1));
             c.fillRect({10, 10, 60, 40});
             c.setFillColor(qm::Color::rgb(0.1, 0.1, 0.9));
             // The rectangles overlap from (40, 25) to (70, 50). A group faded as a whole shows
             // plain faded blue there; fills faded one by one would let red through.
             c.fillRect({40, 25, 60, 40});
             c.endTransparencyLayer();
         }},
        {"linear gradients with and without extend",
         [&](qm::DrawingContext &c) {
             c.saveGState();
             c.clipToRect({5, 5, 110, 30});
             c.drawLinearGradient(ramp, {30, 0}, {90, 0}, 0);
             // Without this the second strip would be intersected with the first, which it does
             // not touch, and nothing of it would be drawn.
             c.restoreGState();
             c.clipToRect({5, 45, 110, 30});
             c.drawLinearGradient(ramp, {30, 45}, {90, 75}, qm::GradientDrawsBeyondBothEnds);
         }},
        {"radial gradient",
         [&](qm::DrawingContext &c) {
             // The smaller circle lies inside the larger one, so extending past both ends covers
             // the whole plane and the clip has to bound it.
             c.clipToRect({0, 0, 120, 80});
             // One-sided extension comes as a luminosity mask, which the import leaves out.
             c.drawRadialGradient(ramp, {50, 40}, 5, {60, 40}, 35, qm::GradientDrawsBeyondBothEnds);
         }},
        {"repeated image",
         [&](qm::DrawingContext &c) {
             c.clipToPath(qm::BezierPath::oval({10, 5, 100, 70}));
             c.drawTiledImage({0, 0, 16, 16}, tile);
         },
         {144}},
        {"image with alpha",
         [&](qm::DrawingContext &c) {
             c.setFillColor(qm::Color::rgb(0.2, 0.2, 0.2));
             c.fillRect({0, 30, 120, 20});
             // The 8 by 6 pixels become blocks of 12 by 10 points. Smoothing would blur their
             // edges, and renderers differ in how they smooth.
             c.setShouldInterpolate(false);
             c.drawImage({10, 10, 96, 60}, translucent);
         }},
    };
    std::vector<OracleFixture> fixtures = cairoFixtures(scenes);
    // The stitched gradient runs from x 60 to 120 with its bound at 0.3, so yellow has turned to
    // green at x 78 and fades to black from there. The Separation tint of 0.7 goes through the
    // PostScript procedure to RGB (0.3, 0.65, 1).
    const QByteArray shadings =
        "%!PS\n<< /PageSize [120 80] >> setpagedevice\n"
        "gsave 0 0 60 40 rectclip << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 60 0] /Extend [true true] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> shfill grestore\n"
        "gsave 60 0 60 40 rectclip << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [60 0 120 0] /Extend [true true] "
        "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.3] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 "
        "/Domain [0 1] /C0 [1 1 0] /C1 [0 1 0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 0] /N 1 >>] "
        ">> >> shfill grestore\n"
        "gsave 0 40 60 40 rectclip << /ShadingType 3 /ColorSpace /DeviceGray /Coords [30 60 0 30 60 30] "
        "/Extend [false true] /Function << /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [5] /BitsPerSample 8 "
        "/DataSource <00ff40ff00> >> >> shfill grestore\n"
        "[/Indexed /DeviceRGB 1 <ff8000 0040ff>] setcolorspace 1 setcolor 90 45 20 10 rectfill\n"
        "[/Separation /Spot /DeviceRGB {dup 1 exch sub exch 0.5 mul 1 exch sub 1}] setcolorspace 0.7 setcolor "
        "65 45 20 10 rectfill\n";
    // Tiling patterns whose cells are not one image, coloured and uncoloured, one turned.
    const QByteArray tilingPatterns =
        "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /PaintProc { pop "
        "1 0 0 setrgbcolor 0 0 4 4 rectfill 0 0 1 setrgbcolor 4 4 4 4 rectfill } >> matrix makepattern setpattern "
        "65 60 50 18 rectfill\n"
        "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 6 6] /XStep 6 /YStep 6 /PaintProc { pop "
        "1 1 3 3 rectfill } >> 30 matrix rotate makepattern /Stripes exch def [/Pattern /DeviceRGB] setcolorspace "
        "0.6 0 0.6 Stripes setcolor 90 20 25 18 rectfill\n";
    // The negative height in the matrix puts the first row at the top, and true paints the one
    // bits. The 8 by 4 mask fills 20 by 10 points, so a bit is 2.5 points square.
    const QByteArray mask =
        "0 0.5 0 setrgbcolor gsave 5 62 translate 20 10 scale 8 4 true [8 0 0 -4 0 4] <a55a3cc3> imagemask grestore\n"
        "showpage\n";
    // The three strings form one program and must keep this order: the first sets the page size
    // and the last ends with showpage.
    fixtures.push_back({"shadings, patterns and masks by Ghostscript", ghostscriptPDF(shadings + tilingPatterns + mask)});
    return fixtures;
}

} // namespace pdftest
