// Independent oracles: each fixture is drawn by the renderers and, written as the equivalent
// SVG, by rsvg-convert (all fixtures in one sheet, one call); a canvas's PDF and EPS data are
// rasterised by pdftoppm and Ghostscript and compared with its bitmap.
#include "OracleTestSupport.h"

#include "canvas/render/QMPathGraphicRenderer.h"
#include "canvas/render/QMRenderingView.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMShadow.h"
#include "platform/TextLayout.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

// Side of the square canvas and of one SVG cell in points. With kScale each fixture becomes 120 by
// 120 pixels.
constexpr double kCell = 60;
constexpr double kScale = 2;

class RendererOracleTest : public RenderTest {
protected:
    // Sizing the canvas to one cell lets a rendered fixture be compared with its cell of the sheet
    // pixel by pixel, with no offset or resizing.
    void SetUp() override
    {
        RenderTest::SetUp();
        setCanvasSize(kCell, kCell);
    }
    // The fixtures share one canvas, so it is emptied before each of them; otherwise shapes of
    // earlier fixtures would show up in later bitmaps but not in their SVG cells.
    void clear()
    {
        canvas->rootGroup()->setShapesAndGroups({});
        canvas->rootGroup()->setFrames({});
        commit();
    }
    // Takes the outline in shape coordinates and maps it to the canvas, so a rotation is already
    // in the path data and the SVG needs no transform. Both sides draw the same outline; what gets
    // compared is how it is painted.
    static QString pathOf(QMGraphic &graphic)
    {
        return svgPathData(graphic.drawingPathInShape()->transformed(graphic.asRectangularGraphic()->canvasFromShapeTransform()));
    }
    // The cast is unchecked: the item must be a QMColor, as made by color() or none().
    static qm::Color colorOf(const QMLibraryItemPtr &item)
    {
        return std::static_pointer_cast<QMColor>(item)->nsColor();
    }
    // Returns a copy of the gradient. The item must be a QMGradient whose nsGradient() is set,
    // since neither the cast nor the dereference is checked.
    static qm::Gradient gradientOf(const QMLibraryItemPtr &item)
    {
        return *std::static_pointer_cast<QMGradient>(item)->nsGradient();
    }
    static QString fill(const QMLibraryItemPtr &item) { return svgPaint("fill", colorOf(item)); }
    // A filter casting the library shadow the way the renderer does: a Gaussian of sigma
    // blur / 2 over the alpha, offset (y up inside a cell), tinted.
    static QString shadowFilter(SvgSheet &svg, const QMLibraryItemPtr &item)
    {
        const qm::Shadow s = std::static_pointer_cast<QMShadow>(item)->nsShadow();
        const QString id = svg.id();
        const auto byte = [](double v) { return QString::number(int(std::lround(v * 255))); };
        // The region is set wide in cell units because SVG's default, the shape's bounds plus a
        // tenth, would cut off offset shadows. Filters also default to linear RGB, which would
        // change the tint, so sRGB is asked for. A blur of 6 gives a deviation of 3, and the flood
        // shows only where the blurred alpha is, with the shape merged on top.
        svg.defs() += QStringLiteral("<filter id=\"%1\" filterUnits=\"userSpaceOnUse\" x=\"-100\" y=\"-100\" width=\"300\" "
                                     "height=\"300\" color-interpolation-filters=\"sRGB\">"
                                     "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"%2\"/>"
                                     "<feOffset dx=\"%3\" dy=\"%4\" result=\"blur\"/>"
                                     "<feFlood flood-color=\"rgb(%5,%6,%7)\" flood-opacity=\"%8\"/>"
                                     "<feComposite in2=\"blur\" operator=\"in\" result=\"shadow\"/>"
                                     "<feMerge><feMergeNode in=\"shadow\"/><feMergeNode in=\"SourceGraphic\"/></feMerge>"
                                     "</filter>")
                             .arg(id, svgNumber(s.blurRadius / 2), svgNumber(s.offset.width), svgNumber(s.offset.height),
                                  byte(s.color.red), byte(s.color.green), byte(s.color.blue), svgNumber(s.color.alpha));
        return id;
    }
    // Adds the definition to the sheet and returns its id for a url(#id) paint. The points are
    // absolute cell coordinates, not fractions of the shape's bounds, so callers must work out the
    // canvas positions first.
    static QString linearGradient(SvgSheet &svg, const qm::Gradient &g, Point start, Point end)
    {
        const QString id = svg.id();
        svg.defs() += QStringLiteral("<linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"%2\" y1=\"%3\" "
                                     "x2=\"%4\" y2=\"%5\">%6</linearGradient>")
                          .arg(id, svgNumber(start.x), svgNumber(start.y), svgNumber(end.x), svgNumber(end.y), svgStops(g));
        return id;
    }
    // Commits right away, so colours, strokes or winding set on the returned shape need another
    // commit before they can be rendered.
    std::shared_ptr<QMBezier> addBezier(const qm::BezierPath &path, const QMLibraryItemPtr &fill)
    {
        auto bezier = QMBezier::bezierWithBezierPath(path, canvas.get());
        bezier->setFill(fill);
        canvas->rootGroup()->addGraphic(bezier);
        commit();
        return bezier;
    }

    // A drawing described twice. build puts the shapes on the canvas, commits them and returns the
    // matching SVG markup, adding any definitions to the sheet. A share of 0.001 allows 14 of the
    // 14400 pixels to differ by more than the tolerance, a share of 0.02 allows 288.
    struct Fixture {
        const char *name;
        int tolerance;      // per channel, premultiplied
        double share;       // of the pixels that may differ by more (hinting places glyphs apart)
        std::function<QString(RendererOracleTest &, SvgSheet &)> build;
    };
    static std::vector<Fixture> fixtures();
};

// Nothing is drawn here: the lambdas run later, one at a time, each on a cleared canvas. Since the
// function is static, they get the running test as their first argument.
std::vector<RendererOracleTest::Fixture> RendererOracleTest::fixtures()
{
    using T = RendererOracleTest;
    return {
        {"colour fill and stroke", 2, 0.001,
         [](T &t, SvgSheet &) {
             auto r = t.addRect(Rect(10, 10, 40, 30), t.color(1, 0, 0));
             // The translucent stroke is centred on the edge, so its inner 1.5 points lie over the
             // red fill. This shows whether the stroke is painted after the fill, as SVG does it.
             r->setStrokeColor(t.color(0, 0, 1, 0.75));
             r->setStrokeWidth(3);
             t.commit();
             return QStringLiteral("<path d=\"%1\" %2 %3 stroke-width=\"3\"/>")
                 .arg(pathOf(*r), fill(r->fill()), svgPaint("stroke", colorOf(r->strokeColor())));
         }},
        {"oval, rounded rectangle, polygon and star", 2, 0.001,
         [](T &t, SvgSheet &) {
             auto rounded = t.add(QMRoundedRectangle::roundedRectangleWithCanvas(t.canvas.get()), Rect(5, 5, 30, 25),
                                  t.color(0, 0.6, 0));
             rounded->setCornerRadius(8);
             auto oval = t.addOval(Rect(20, 15, 35, 25), t.color(0, 0, 1, 0.5));
             // The half transparent, rotated oval overlaps the rounded rectangle, so both blending
             // and the rotation carried by pathOf are tested.
             oval->setRotation(30);
             auto polygon = t.add(QMPolygon::polygonWithCanvas(t.canvas.get()), Rect(5, 35, 20, 20), t.color(1, 0.5, 0));
             auto star = t.add(QMStar::starWithCanvas(t.canvas.get()), Rect(32, 35, 22, 22), t.color(0.5, 0, 0.5));
             t.commit();
             QString out;
             // SVG paints in document order, so the list has to follow the order in which the
             // shapes were added.
             for (QMPathGraphic *g : std::initializer_list<QMPathGraphic *>{rounded.get(), oval.get(), polygon.get(), star.get()})
                 out += QStringLiteral("<path d=\"%1\" %2/>").arg(pathOf(*g), fill(g->fill()));
             return out;
         }},
        {"two-point and angle gradients", 3, 0.001,
         [](T &t, SvgSheet &svg) {
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1, 0.5));
             auto linear = t.addRect(Rect(5, 5, 50, 22), g);
             linear->setFillGradientType(2);
             // The centres are relative to the middle of the shape, here (30, 16), so the gradient
             // runs from (10, 21) to (45, 11). The SVG below adds the middle back.
             linear->setFillGradientStartCenter(Point(-20, 5));
             linear->setFillGradientEndCenter(Point(15, -5));
             auto angled = t.addOval(Rect(5, 32, 50, 24), g);
             angled->setFillGradientType(0);
             angled->setFillGradientAngle(30);
             t.commit();
             const Point c = Rect(5, 5, 50, 22).center();
             const QString first = linearGradient(svg, gradientOf(g), Point(c.x - 20, c.y + 5), Point(c.x + 15, c.y - 5));
             // The end points come from the renderer's own calculation, so this half checks the
             // colours between them and not where they lie.
             const auto [from, to] = QMPathGraphicRenderer::angleGradientPoints(*angled->drawingPathInShape(), 30);
             const QString second = linearGradient(svg, gradientOf(g), from, to);
             return QStringLiteral("<path d=\"%1\" fill=\"url(#%2)\"/><path d=\"%3\" fill=\"url(#%4)\"/>")
                 .arg(pathOf(*linear), first, pathOf(*angled), second);
         }},
        {"radial gradient", 3, 0.001,
         [](T &t, SvgSheet &svg) {
             auto g = t.gradient(t.color(1, 1, 0), t.color(0, 0.5, 0));
             auto r = t.addRect(Rect(5, 5, 50, 50), g);
             r->setFillGradientType(1);
             // Measured from the middle (30, 30), the start circle is centred on (35, 35), given
             // in SVG as the focal circle fx, fy and fr. The square's corners lie about 35 points
             // out, past the end radius of 22, where SVG goes on with the last colour and the
             // renderer has to as well.
             r->setFillGradientStartCenter(Point(5, 5));
             r->setFillGradientStartRadius(5);
             r->setFillGradientEndCenter(Point(0, 0));
             r->setFillGradientEndRadius(22);
             t.commit();
             const QString id = svg.id();
             svg.defs() += QStringLiteral("<radialGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" cx=\"30\" cy=\"30\" "
                                          "r=\"22\" fx=\"35\" fy=\"35\" fr=\"5\">%2</radialGradient>")
                               .arg(id, svgStops(gradientOf(g)));
             return QStringLiteral("<path d=\"%1\" fill=\"url(#%2)\"/>").arg(pathOf(*r), id);
         }},
        {"tiled image", 1, 0.001,
         [](T &t, SvgSheet &svg) {
             QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
             // The tile is uneven in both directions, so a flipped or mirrored one would be
             // noticed. Its values are premultiplied: 0x80000080 is pure blue at half opacity.
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x)
                     tile.setPixel(x, y, x < 4 ? (y < 2 ? 0xffff0000 : 0xff00ff00) : 0x80000080);
             auto r = t.addRect(Rect(6, 6, 48, 48), t.image({{tile, 2}}));
             // Pattern type 1 ties the tiles to the shape, so the square's corner (6, 6) plus the
             // offset (1, 2) puts the SVG pattern at (7, 8).
             r->setFillPatternType(1);
             r->setFillPatternOffsetX(1);
             r->setFillPatternOffsetY(2);
             t.commit();
             const QString id = svg.id();
             // Eight pixels at 2x make a 4 point tile, so at kScale one tile pixel covers one
             // device pixel and nothing needs resampling. Cells have y pointing up, so the matrix
             // turns the image over within its 4 points.
             svg.defs() += QStringLiteral("<pattern id=\"%1\" patternUnits=\"userSpaceOnUse\" x=\"7\" y=\"8\" width=\"4\" "
                                          "height=\"4\"><image width=\"4\" height=\"4\" transform=\"matrix(1 0 0 -1 0 4)\" "
                                          "xlink:href=\"%2\"/></pattern>")
                               .arg(id, pngDataUri(tile));
             return QStringLiteral("<path d=\"%1\" fill=\"url(#%2)\"/>").arg(pathOf(*r), id);
         }},
        {"dashes, caps and joins", 2, 0.001,
         [](T &t, SvgSheet &) {
             struct Style {
                 int cap, join;
                 const char *svgCap, *svgJoin;
                 double y;
             };
             QString out;
             // Each row pairs the renderer's numeric cap and join styles with their SVG names and
             // sets the height of its zigzag, so the three lines do not touch.
             for (const Style &s : {Style{1, 1, "round", "round", 45}, Style{2, 2, "square", "bevel", 27},
                                    Style{0, 0, "butt", "miter", 9}}) {
                 qm::BezierPath zigzag;
                 zigzag.moveTo(Point(8, s.y));
                 zigzag.lineTo(Point(22, s.y + 10));
                 zigzag.lineTo(Point(36, s.y));
                 zigzag.lineTo(Point(52, s.y + 8));
                 auto b = t.addBezier(zigzag, t.none());
                 b->setStrokeColor(t.color(0, 0, 0));
                 b->setStrokeWidth(4);
                 b->setLineCapStyle(s.cap);
                 b->setLineJoinStyle(s.join);
                 // Only the square caps are dashed. Each cap adds half the width of 4 at both
                 // ends, so the gap of 5 shrinks to 1 point, and the phase of 2 leaves 4 points of
                 // the first dash.
                 if (s.cap == 2) {
                     b->setHasStrokePattern(true);
                     b->setStrokePatternDash(6);
                     b->setStrokePatternGap(5);
                     b->setStrokePatternPhase(2);
                 }
                 t.commit();
                 out += QStringLiteral("<path d=\"%1\" fill=\"none\" stroke=\"black\" stroke-width=\"4\" "
                                       "stroke-linecap=\"%2\" stroke-linejoin=\"%3\" stroke-miterlimit=\"10\" %4/>")
                            .arg(pathOf(*b), QLatin1String(s.svgCap), QLatin1String(s.svgJoin),
                                 s.cap == 2 ? QStringLiteral("stroke-dasharray=\"6 5\" stroke-dashoffset=\"2\"")
                                            : QString());
             }
             return out;
         }},
        {"winding rules", 1, 0.001,
         [](T &t, SvgSheet &) {
             QString out;
             for (int rule : {0, 1}) {
                 // Rule 0 draws its rings at x 4 to 28 and rule 1 at x 32 to 56. Both rectangles
                 // of a pair run the same way round, so the inner one counts 2: filled under
                 // nonzero, a hole under evenodd.
                 qm::BezierPath rings = qm::BezierPath::rect(Rect(4 + rule * 28, 10, 24, 40));
                 rings.append(qm::BezierPath::rect(Rect(10 + rule * 28, 20, 12, 20)));
                 auto b = t.addBezier(rings, t.color(0.2, 0.4, 0.8));
                 // The SVG path has no stroke, so the bezier must not draw one either.
                 b->setStrokeColor(t.none());
                 b->setWindingRule(rule);
                 t.commit();
                 out += QStringLiteral("<path d=\"%1\" %2 fill-rule=\"%3\"/>")
                            .arg(pathOf(*b), fill(b->fill()), rule ? QStringLiteral("evenodd") : QStringLiteral("nonzero"));
             }
             return out;
         }},
        {"group opacity and clip", 2, 0.001,
         [](T &t, SvgSheet &svg) {
             auto faded = t.addGroup();
             auto a = t.addRect(Rect(5, 5, 30, 30), t.color(1, 0, 0), faded.get());
             auto b = t.addRect(Rect(20, 20, 30, 30), t.color(0, 0, 1), faded.get());
             // The squares overlap from 20 to 35. Faded as a whole, the group shows only blue
             // there; fading each square by itself would let red through.
             faded->setAlpha(0.5);
             auto clipped = t.addGroup();
             auto c = t.addRect(Rect(30, 2, 28, 56), t.color(0, 0.7, 0), clipped.get());
             auto mask = t.addOval(Rect(28, 10, 30, 40), t.none(), clipped.get());
             // The oval is a child of the group but only limits what shows of it. In the SVG it
             // therefore appears as a clipPath and not as a painted shape.
             clipped->setClip(mask);
             t.commit();
             const QString clip = svg.id();
             svg.defs() += QStringLiteral("<clipPath id=\"%1\"><path d=\"%2\"/></clipPath>").arg(clip, pathOf(*mask));
             return QStringLiteral("<g opacity=\"0.5\"><path d=\"%1\" %2/><path d=\"%3\" %4/></g>"
                                   "<g clip-path=\"url(#%5)\"><path d=\"%6\" %7/></g>")
                 .arg(pathOf(*a), fill(a->fill()), pathOf(*b), fill(b->fill()), clip, pathOf(*c), fill(c->fill()));
         }},
        {"outer shadows of a colour and of a gradient", 8, 0.001,
         [](T &t, SvgSheet &svg) {
             auto s = t.shadow(t.color(0, 0, 0), 4, -4, 6, 0.6);
             auto plain = t.addRect(Rect(6, 32, 20, 20), t.color(1, 0.5, 0));
             plain->setFillOuterShadow(s);
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             auto shaded = t.addRect(Rect(32, 8, 20, 20), g);
             shaded->setFillGradientType(0);
             shaded->setFillGradientAngle(0);
             shaded->setFillOuterShadow(s);
             t.commit();
             // Both shapes use the same shadow, so one filter serves them; %3 is used twice in the
             // markup below.
             const QString f1 = shadowFilter(svg, s);
             // At angle 0 the gradient crosses the square at x 32 to 52, halfway up at y 18.
             const QString lg = linearGradient(svg, gradientOf(g), Point(32, 18), Point(52, 18));
             return QStringLiteral("<path d=\"%1\" %2 filter=\"url(#%3)\"/><path d=\"%4\" fill=\"url(#%5)\" "
                                   "filter=\"url(#%3)\"/>")
                 .arg(pathOf(*plain), fill(plain->fill()), f1, pathOf(*shaded), lg);
         }},
        {"DejaVu text", 40, 0.02,
         [](T &t, SvgSheet &) {
             auto box = t.addRect(Rect(4, 10, 52, 40), t.none());
             // The font is named outright so that both programs set the word in the same face
             // instead of each choosing a default.
             box->setFont(QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"),
                                                 QStringLiteral("DejaVuSans"), 1));
             box->setFontSize(13);
             box->setHorizontalAlignment(0);
             box->setFontColor(t.color(0.1, 0.1, 0.6));
             box->setText(QStringLiteral("Quill"));
             t.commit();
             // The first line's top at the box's top, its baseline where the layout puts it.
             const qm::TextLayout layout(box->attributedString(), 52);
             // The box reaches from y 10 to 50, and the layout measures the baseline downwards
             // from its top, so subtracting from 50 gives the canvas height. The matrix then sets
             // the text at x 4 and turns the glyphs upright in a cell whose y points up.
             const double baseline = 50 - layout.lineFragments().front().baseline;
             return QStringLiteral("<text transform=\"matrix(1 0 0 -1 4 %1)\" font-family=\"DejaVu Sans\" "
                                   "font-size=\"13\" %2>Quill</text>")
                 .arg(svgNumber(baseline), svgPaint("fill", colorOf(box->fontColor())));
         }},
    };
}

TEST_F(RendererOracleTest, FixturesDrawAsRsvgConvertDrawsTheirSvg)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is not installed";
    const std::vector<Fixture> all = fixtures();
    SvgSheet sheet(qm::Size(kCell, kCell), 4);
    std::vector<QImage> ours;
    // The order matters: clear the canvas, let build fill it and add its definitions to the sheet,
    // then render before the next fixture replaces it. Cells and bitmaps grow in step, so index i
    // means the same fixture in both.
    for (const Fixture &f : all) {
        clear();
        sheet.addCell(f.build(*this, sheet));
        ours.push_back(render(kScale, 2));
    }
    const std::vector<QImage> oracle = sheet.render(kScale);
    // The loop below indexes both lists with i, so their sizes must agree first. On a mismatch the
    // whole SVG is printed, to show what the converter was given.
    ASSERT_EQ(oracle.size(), all.size()) << sheet.document().toStdString();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Comes before the check, so the two images are handed over for fixtures that fail as
        // well.
        dumpForInspection(QString::fromLatin1(all[i].name).replace(QLatin1Char(' '), QLatin1Char('-')), ours[i], oracle[i]);
        const ImageDifference d = compareImages(ours[i], oracle[i], all[i].tolerance);
        // EXPECT lets the loop go on, so one run reports every fixture that differs.
        EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << ": " << d.describe().toStdString();
    }
}

// A canvas exercising the document targets: background, fills, a gradient, a dashed stroke, a
// shadow and text.
class DocumentOracleTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        setCanvasSize(120, 80);
        // An opaque background leaves no transparent pixels in the bitmap, which matters because
        // Ghostscript's png16m output has no alpha channel to compare.
        canvas->setBackgroundColor(qm::Color::rgb(1, 1, 0.85));
        auto r = addRect(Rect(10, 10, 40, 30), color(1, 0, 0));
        r->setStrokeColor(color(0, 0, 0));
        r->setStrokeWidth(2);
        r->setHasStrokePattern(true);
        r->setStrokePatternDash(5);
        r->setStrokePatternGap(3);
        auto g = addOval(Rect(60, 10, 50, 40), gradient(color(0, 0.5, 1), color(0, 0.2, 0.2)));
        g->setFillGradientType(0);
        auto s = addRect(Rect(20, 50, 30, 20), color(0, 0.6, 0));
        s->setFillOuterShadow(shadow(color(0, 0, 0), 3, -3, 4, 0.5));
        auto text = addRect(Rect(60, 52, 55, 24), none());
        text->setFontSize(14);
        text->setText(QStringLiteral("Ink"));
        commit();
    }
};

TEST_F(DocumentOracleTest, PdfAndEpsDataShowWhatTheBitmapShows)
{
    const double scale = 2;
    // 120 by 80 points at scale 2 give 240 by 160 pixels, the size both rasterised pages have to
    // match.
    const QImage bitmap = render(scale, 3);
    // Ghostscript's coarser anti-aliasing leaves more edge pixels apart.
    struct Case {
        const char *tool;
        QByteArray data;
        QStringList arguments;
        const char *input;
        // Largest part of the pixels that may differ by more than the tolerance: 0.02 of the 38400
        // pixels is 768, and 0.04 is 1536.
        double share;
    };
    // The data is already made at the same scale as the bitmap, so 72 dots per inch, one pixel per
    // point, gives equal sizes. EPSCrop cuts the page to the drawing's bounding box instead of a
    // default paper size, and singlefile keeps a page number out of the output name.
    const Case cases[] = {
        {"pdftoppm", QMRenderingView::PDFDataFromCanvas(*canvas, scale),
         {"-r", "72", "-png", "-singlefile", "-aa", "yes", "-aaVector", "yes", "{in}", "{out}"}, "canvas.pdf", 0.02},
        {"gs", QMRenderingView::EPSDataFromCanvas(*canvas, scale),
         {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-dEPSCrop", "-sDEVICE=png16m", "-r72", "-dTextAlphaBits=4",
          "-dGraphicsAlphaBits=4", "-sOutputFile={out}", "{in}"},
         "canvas.eps", 0.04},
    };
    for (const Case &c : cases) {
        // Checked before looking for the tool, so a failed export is reported even where the tool
        // is missing.
        ASSERT_FALSE(c.data.isEmpty()) << c.tool;
        if (!qmtest::hasTool(QString::fromLatin1(c.tool))) {
            // Unlike the rsvg-convert test, a missing tool counts as a failure here, but the loop
            // still goes on to the other format.
            ADD_FAILURE() << c.tool << " is not installed";
            continue;
        }
        const QImage page = rasterise(QString::fromLatin1(c.tool), c.arguments, c.data, QString::fromLatin1(c.input),
                                      QStringLiteral("page"));
        ASSERT_FALSE(page.isNull()) << c.tool;
        dumpForInspection(QString::fromLatin1(c.tool), bitmap, page);
        EXPECT_EQ(page.size(), bitmap.size()) << c.tool;
        // A channel may be 40 apart before a pixel counts, since each program smooths edges and
        // glyphs in its own way.
        const ImageDifference d = compareImages(bitmap, page, 40);
        EXPECT_LE(d.outsideShare, c.share) << c.tool << ": " << d.describe().toStdString();
    }
}

} // namespace
