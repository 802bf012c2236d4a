// Shadings painted by sh, as gradients of the painted layer's fill, and the functions behind them.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <QColor>

#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFCalculatorFunction.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFShading.h"

using pdftest::layersOfKind;

namespace {

// What the tests look at after a scan: the page, the fill of the last path layer, and whether the
// Gradient Types issue was raised. The fill stays null when the page has no path layer, so assert
// it before use.
struct ShadedPage {
    pdftest::ScannedPage page;
    std::shared_ptr<QMPDFPaint> fill;
    bool gradientTypesReported = false;
};

// A page clipped to a rectangle and shaded with the shading (PDF syntax); functions that are
// streams come as their dictionary and samples.
ShadedPage shade(const std::string &shading, const std::string &functionDictionary = {},
                 const QByteArray &samples = {}, const char *content = "0 0 100 50 re W n /S sh")
{
    PDFTestWriter w;
    std::string s = shading;
    // The stream must be added to the same writer, and before the page, so that its object number
    // can stand in the page's resources. When a dictionary is given, the shading has to contain
    // %F, because replace throws if it is not found. Only the first one is replaced.
    if (!functionDictionary.empty())
        s.replace(s.find("%F"), 2, std::to_string(w.addStream(functionDictionary, samples)) + " 0 R");
    ShadedPage shaded;
    shaded.page = pdftest::scanPDF(pdftest::pdfWithContent(w, content, "<< /Shading << /S " + s + " >> >>"));
    // Layers come depth first in painting order, so the last path layer is the one the sh operator
    // painted.
    auto fills = layersOfKind<QMPDFBezierLayer>(shaded.page.root);
    if (!fills.empty())
        shaded.fill = fills.back()->fill();
    for (const QMPDFIssue &issue : shaded.page.issues)
        shaded.gradientTypesReported |= issue.label() == QStringLiteral("Gradient Types");
    return shaded;
}

// Three bytes per position, for 8-bit samples of an RGB function. It needs at least two positions
// and a kink above 0, as both are divided by. With the kink at the last position the falling
// branch is never reached, so its zero divisor does no harm. For 256 positions and a kink at 128,
// red is 255 at 128 and back to 0 at 255.
QByteArray sampledRamp(int positions, int kinkAt)
{
    QByteArray bytes;
    for (int k = 0; k < positions; ++k) {
        // Red rises to the kink and then falls; green rises all along; blue stays.
        double red = k <= kinkAt ? double(k) / kinkAt : 1 - double(k - kinkAt) / (positions - 1 - kinkAt);
        bytes.append(char(std::lround(red * 255)));
        bytes.append(char(std::lround(double(k) / (positions - 1) * 255)));
        bytes.append(char(0));
    }
    return bytes;
}

// With exponent 1 the colour is C0 + x * (C1 - C0), so 0.5 gives (0.5, 0, 0.5). Such a function
// needs just two stops.
const std::string kLinearRedBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

} // namespace

TEST(PDFShading, AxialAndRadialShadingsBecomeGradients)
{
    ShadedPage axial = shade("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 20 90 20] /Extend [true false] "
                             "/Function " + kLinearRedBlue + " >>");
    ASSERT_TRUE(axial.fill && axial.fill->isGradient());
    EXPECT_FALSE(axial.gradientTypesReported);
    const qm::Gradient &g = *axial.fill->gradient();
    ASSERT_EQ(g.colors.size(), 2u);
    EXPECT_EQ(QMNaturalColorName(g.colors[0]), QStringLiteral("red"));
    EXPECT_EQ(QMNaturalColorName(g.colors[1]), QStringLiteral("blue"));
    EXPECT_EQ(axial.fill->gradientStart()->point(), qm::Point(10, 20));
    EXPECT_EQ(axial.fill->gradientEnd()->point(), qm::Point(90, 20));
    // The two Extend flags are kept apart, one on each end point; different values in the shading
    // reveal a swap.
    EXPECT_TRUE(axial.fill->gradientStart()->extends());
    EXPECT_FALSE(axial.fill->gradientEnd()->extends());
    EXPECT_TRUE(axial.fill->gradientStart()->isAxial());

    // Radii grow with the transform's mean scale; the frame is the BBox mapped once.
    ShadedPage radial = shade("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [5 5 1 5 5 4] /BBox [0 0 10 10] "
                              "/Function " + kLinearRedBlue + " >>",
                              {}, {}, "2 0 0 2 0 0 cm /S sh");
    ASSERT_TRUE(radial.fill && radial.fill->isGradient());
    // The cm doubles everything: radii 1 and 4 become 2 and 8, and the centre (5, 5) becomes (10,
    // 10). A BBox mapped twice would give a frame 40 wide instead of 20.
    EXPECT_EQ(radial.fill->gradientStart()->radius(), 2);
    EXPECT_EQ(radial.fill->gradientEnd()->radius(), 8);
    EXPECT_EQ(radial.fill->gradientEnd()->point(), qm::Point(10, 10));
    pdftest::expectRect(radial.fill->gradientFrame(), {0, 0, 20, 20});
}

TEST(PDFShading, FunctionsThatCannotBeGradientsReportGradientTypes)
{
    // A case either writes its function inside the shading and leaves the dictionary empty, or
    // puts %F there and supplies the dictionary and samples.
    struct FunctionCase {
        const char *name;
        std::string shading;
        std::string functionDictionary;
        QByteArray samples;
        std::vector<double> locations; // empty: no gradient
        QString logged;
    };
    // Three pairs in Range mean three outputs, so a position takes three bytes at 8 bits per
    // sample.
    const std::string sampled = "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /BitsPerSample 8";
    const std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function ";
    // Stitching k functions takes k - 1 bounds in rising order, so one bound of 0.3 gives stops at
    // 0, 0.3 and 1, while two bounds for two functions, or bounds that fall, give no gradient. The
    // kink at sample 128 of 256 sits at 128 / 255 = 0.502, within the tolerance of 0.5. A constant
    // still needs two stops, at 0 and 1.
    const std::vector<FunctionCase> cases = {
        {"stitch with Bounds [0.3]",
         axial + "<< /FunctionType 3 /Domain [0 1] /Bounds [0.3] /Encode [0 1 0 1] /Functions [" + kLinearRedBlue + " " +
             kLinearRedBlue + "] >> >>",
         {}, {}, {0, 0.3, 1}, {}},
        {"stitch of two functions with two bounds",
         axial + "<< /FunctionType 3 /Domain [0 1] /Bounds [0.3 0.6] /Functions [" + kLinearRedBlue + " " + kLinearRedBlue +
             "] >> >>",
         {}, {}, {}, {}},
        {"stitch with bounds out of order",
         axial + "<< /FunctionType 3 /Domain [0 1] /Bounds [0.6 0.3] /Functions [" + kLinearRedBlue + " " + kLinearRedBlue +
             " " + kLinearRedBlue + "] >> >>",
         {}, {}, {}, {}},
        {"256 linear samples", axial + "%F >>", "<< " + sampled + " /Size [256] >>", sampledRamp(256, 255), {0, 1}, {}},
        {"256 samples with a kink at 128", axial + "%F >>", "<< " + sampled + " /Size [256] >>", sampledRamp(256, 128),
         {0, 0.5, 1}, {}},
        {"no samples", axial + "%F >>", "<< " + sampled + " /Size [2] >>", QByteArray(), {}, {}},
        {"one sample: a constant", axial + "%F >>", "<< " + sampled + " /Size [1] >>", QByteArray(3, '\x80'), {0, 1}, {}},
        {"Size 1 over two positions", axial + "%F >>", "<< " + sampled + " /Size [1] >>", sampledRamp(2, 1), {0, 0}, {}},
        {"short Coords", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100] /Function " + kLinearRedBlue + " >>",
         {}, {}, {}, {}},
        {"function-based shading", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function " + kLinearRedBlue + " >>", {}, {},
         {}, {}},
        {"mesh shading without data", "<< /ShadingType 4 /ColorSpace /DeviceRGB >>", {}, {}, {}, {}},
    };
    for (const FunctionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared, so lines from the previous case must not count for this one.
        qm::Logger::clear();
        ShadedPage shaded = shade(c.shading, c.functionDictionary, c.samples);
        ASSERT_TRUE(shaded.fill);
        // Broken data is a parse failure as well.
        bool broken = std::string(c.name) == "no samples" || std::string(c.name) == "short Coords";
        EXPECT_EQ(shaded.page.parseFailed(), broken);
        // The issue and the gradient exclude each other: it is raised exactly when a case expects
        // no stops.
        EXPECT_EQ(shaded.gradientTypesReported, c.locations.empty());
        if (c.locations.empty()) {
            EXPECT_FALSE(shaded.fill->isGradient());
            // The shading space's default colour stands in.
            EXPECT_EQ(shaded.fill->description(), QStringLiteral("black"));
        } else {
            ASSERT_TRUE(shaded.fill->isGradient());
            const std::vector<double> &locations = shaded.fill->gradient()->locations;
            // Has to stop on a mismatch, because the loop below indexes both lists by the same
            // position.
            ASSERT_EQ(locations.size(), c.locations.size());
            for (size_t i = 0; i < locations.size(); ++i)
                EXPECT_NEAR(locations[i], c.locations[i], 0.02) << i;
        }
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(pdftest::importErrors().contains(c.logged)) << pdftest::importErrors().join(u'\n').toStdString();
        }
    }
    // A name the resources lack: no colour space, no colour.
    ShadedPage missing = shade(axial + kLinearRedBlue + " >>", {}, {}, "0 0 100 50 re W n /Missing sh");
    // The path is painted even though its shading is unknown, so there is a fill to inspect.
    ASSERT_TRUE(missing.fill);
    EXPECT_TRUE(missing.gradientTypesReported);
    // This differs from the refused shadings above: those have a colour space whose default is
    // black, whereas here there is no space to take a default from.
    EXPECT_FALSE(missing.fill->colorSpace());
    EXPECT_EQ(missing.fill->description(), QStringLiteral("empty"));
}

namespace {

// The gradient's colour at t, as drawing interpolates between its stops.
qm::Color gradientColorAt(const qm::Gradient &g, double t)
{
    // Expects at least one stop and locations in rising order. Positions before the first stop
    // take its colour.
    if (t <= g.locations.front())
        return g.colors.front();
    for (size_t i = 1; i < g.colors.size(); ++i) {
        if (t <= g.locations[i]) {
            // With stops at 0, 0.5 and 1, a t of 0.75 falls in the second span and blends halfway.
            // Two stops at one location make the span 0, and the check keeps that from becoming a
            // division by zero.
            double span = g.locations[i] - g.locations[i - 1];
            return g.colors[i - 1].blendedColorWithFraction(span > 0 ? (t - g.locations[i - 1]) / span : 1, g.colors[i]);
        }
    }
    // Past the last stop its colour goes on.
    return g.colors.back();
}

} // namespace

// Exponents other than 1, reversed or partial Encode, Decode, 4-bit samples and Domains other
// than [0 1] are sampled into stops that follow the function within a few levels of 255, with
// nothing logged.
TEST(PDFShading, OtherFunctionsAreSampledIntoStops)
{
    // The expected function is the exact formula for the case, written independently of the
    // importer. The logged text is not compared; it is printed to explain a failure when the log
    // turns out not to be empty.
    struct SampledCase {
        const char *name;
        std::string shading;
        std::string functionDictionary;
        QByteArray samples;
        std::function<std::array<double, 3>(double)> expected; // RGB at t along the axis
        QString logged; // what the exact conversion refuses them for
    };
    const std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] ";
    const std::string sampled = "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1]";
    const std::string redBlueN = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N ";
    // A Decode of [0 2] doubles red and the Range cuts it at 1, so red is full from t 0.5 on. In
    // the 4-bit case a byte holds two samples, low then high, so the colour runs from (0, 1, 0) to
    // (1, 0, 1). Under the shading's Domain [0 2] the function gets 2 * t, which takes it past C1
    // after the middle, where the colour is held at blue.
    const std::vector<SampledCase> cases = {
        {"exponent 2", axial + "/Function " + redBlueN + "2 >> >>", {}, {},
         [](double t) { return std::array<double, 3>{1 - t * t, 0, t * t}; },
         QStringLiteral("Gradient function of Type 2 (Exponential) must be of order 1 (linear), this has order 2")},
        {"exponent 1.3", axial + "/Function " + redBlueN + "1.3 >> >>", {}, {},
         [](double t) { return std::array<double, 3>{1 - std::pow(t, 1.3), 0, std::pow(t, 1.3)}; },
         QStringLiteral("Gradient function of Type 2 (Exponential) must be of order 1 (linear), this has order 1.3")},
        {"stitching with a reversed half",
         axial + "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [1 0 0 1] /Functions [" +
             kLinearRedBlue + " " + kLinearRedBlue + "] >> >>",
         {}, {},
         [](double t) {
             // The reversed Encode runs the first half backwards: blue at 0, red at 0.5 and blue
             // again at 1.
             double u = t < 0.5 ? 1 - 2 * t : 2 * t - 1;
             return std::array<double, 3>{1 - u, 0, u};
         },
         QStringLiteral("Gradient function must NOT have a non-identity Encode attribute, this has [1 0 0 1]")},
        {"Decode [0 2], clipped by the Range", axial + "/Function %F >>",
         "<< " + sampled + " /BitsPerSample 8 /Size [2] /Decode [0 2 0 1 0 1] >>", sampledRamp(2, 1),
         [](double t) { return std::array<double, 3>{std::min(1.0, 2 * t), t, 0}; }, {}},
        {"4-bit samples", axial + "/Function %F >>", "<< " + sampled + " /BitsPerSample 4 /Size [2] >>",
         QByteArray(3, '\x0f'), [](double t) { return std::array<double, 3>{t, 1 - t, t}; }, {}},
        {"the shading's Domain [0 2]",
         axial + "/Domain [0 2] /Function << /FunctionType 2 /Domain [0 2] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>", {}, {},
         [](double t) { return std::array<double, 3>{std::max(0.0, 1 - 2 * t), 0, std::min(1.0, 2 * t)}; }, {}},
        {"a function Domain inside [0 1]",
         axial + "/Function << /FunctionType 2 /Domain [0.25 0.75] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>", {}, {},
         [](double t) {
             // Inputs outside the Domain are clamped to it, not stretched over it: at t 0 the
             // function still gets 0.25, which gives (0.75, 0, 0.25) and not pure red.
             double x = std::clamp(t, 0.25, 0.75);
             return std::array<double, 3>{1 - x, 0, x};
         },
         {}},
    };
    for (const SampledCase &c : cases) {
        SCOPED_TRACE(c.name);
        qm::Logger::clear();
        ShadedPage shaded = shade(c.shading, c.functionDictionary, c.samples);
        ASSERT_TRUE(shaded.fill && shaded.fill->isGradient());
        EXPECT_FALSE(shaded.gradientTypesReported);
        const qm::Gradient &g = *shaded.fill->gradient();
        // The stops are to be placed where the curve needs them; a fixed dense sampling would pass
        // the colour checks but fail here.
        EXPECT_LT(g.colors.size(), 64u);
        // Forty-one even positions, so the blend between stops is tested as well as the stops
        // themselves.
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            const qm::Color drawn = gradientColorAt(g, t);
            const std::array<double, 3> exact = c.expected(t);
            EXPECT_NEAR(drawn.red, exact[0], 3.0 / 255) << t;
            EXPECT_NEAR(drawn.green, exact[1], 3.0 / 255) << t;
            EXPECT_NEAR(drawn.blue, exact[2], 3.0 / 255) << t;
        }
        // Drawn right, they leave no line in the log (the exact conversion's refusal included).
        EXPECT_EQ(pdftest::importErrors(), QStringList()) << c.logged.toStdString();
    }
}

// A mesh paints its colours as a picture of its vertices' bounds, clipped to the triangle, and
// says the gradient was left out.
TEST(PDFShading, MeshesPaintTheirColoursClippedToTheirOutline)
{
    // Free-form triangle: flag, x, y, r, g, b per vertex, a byte each.
    const QByteArray triangle("\0\x0a\x0a\xff\0\0" "\0\x5a\x0a\0\xff\0" "\0\x32\x28\0\0\xff", 18);
    // A mesh is itself a stream, so the placeholder is the whole shading. Decode maps a coordinate
    // byte to the same number of points and a colour byte to 0 to 1. The vertices are therefore
    // red at (10, 10), green at (90, 10) and blue at (50, 40).
    ShadedPage mesh = shade("%F",
                            "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                            "/BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1] >>",
                            triangle, "/S sh");
    // The issue is raised although something is painted, because the result is a picture and no
    // longer an editable gradient.
    EXPECT_TRUE(mesh.gradientTypesReported);
    auto groups = layersOfKind<QMPDFGroupLayer>(mesh.page.root);
    auto pictures = layersOfKind<QMPDFImageLayer>(mesh.page.root);
    ASSERT_FALSE(groups.empty());
    ASSERT_EQ(pictures.size(), 1u);
    // The triangle hangs as a clip on the innermost group, the last one found. The picture is a
    // rectangle and would show its corners without it.
    auto clip = std::dynamic_pointer_cast<QMPDFBezierLayer>(groups.back()->clip());
    ASSERT_TRUE(clip);
    pdftest::expectRect(clip->path().bounds(), {10, 10, 80, 30});
    pdftest::expectRect(pictures[0]->frame(), {10, 10, 80, 30});
    // Two pixels a point, the top row first: the red corner bottom left, grey at the centroid.
    const qm::Image &image = *pictures[0]->image();
    ASSERT_EQ(image.pixelsWide(), 160);
    ASSERT_EQ(image.pixelsHigh(), 60);
    // Column 6 and row 58 lie about 3 points right of the lower left vertex and 1 above it. That
    // is just inside the triangle, where red still has about 95 percent of the weight.
    const QColor corner = QColor::fromRgba(qm::unpremultipliedPixel(image.pixelAt(6, 58)));
    EXPECT_GT(corner.red(), 220);
    EXPECT_LT(corner.blue(), 30);
    // The centroid is (50, 20), which is 40 points from the left edge and 20 from the top, hence
    // column 80 and row 40. The three colours weigh a third each, and 255 / 3 = 85.
    const QColor centroid = QColor::fromRgba(qm::unpremultipliedPixel(image.pixelAt(80, 40)));
    for (int channel : {centroid.red(), centroid.green(), centroid.blue()})
        EXPECT_NEAR(channel, 85, 4);
}

// Triangles that each cover the whole page, many of them, draw at a resolution that bounds the
// pixels visited, still over the page.
TEST(PDFShading, OverlappingMeshTrianglesDrawCoarser)
{
    QByteArray triangles;
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    for (int i = 0; i < 30'000; ++i)
        triangles += QByteArray("\0\0\0\xff\0\0" "\0\xff\0\0\xff\0" "\0\0\xff\0\0\xff", 18);
    ShadedPage mesh = shade("%F",
                            "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                            "/BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1] >>",
                            triangles, "/S sh");
    auto pictures = layersOfKind<QMPDFImageLayer>(mesh.page.root);
    ASSERT_EQ(pictures.size(), 1u);
    const qm::Image &image = *pictures[0]->image();
    // A triangle covers half of its bounding rectangle, so this is the number of pixels visited
    // for all of them. The limit leaves about 1,666 pixels for the picture, roughly 40 by 40.
    EXPECT_LT(30'000.0 * image.pixelsWide() * image.pixelsHigh() / 2, 25'000'000);
    // The resolution must not drop so far that the picture is useless.
    EXPECT_GT(image.pixelsWide(), 10);
}

TEST(PDFShading, SeparationSpacesTakeTheirTintTransformAsPalette)
{
    // The array holds the kind, the ink's name, the alternate space and the tint transform. The
    // transform runs from white at tint 0 to blue at tint 1.
    QMPDFColorSpace::Ptr exponential = QMPDFColorSpace::colorSpaceFromObject(QMPDFObject::array(
        {QMPDFObject::string(QStringLiteral("Separation")), QMPDFObject::string(QStringLiteral("Spot")),
         QMPDFObject::string(QStringLiteral("DeviceRGB")),
         QMPDFObject::dictionary({{QStringLiteral("FunctionType"), QMPDFObject::integer(2)},
                                  {QStringLiteral("Domain"), QMPDFObject::array({QMPDFObject::integer(0), QMPDFObject::integer(1)})},
                                  {QStringLiteral("C0"), QMPDFObject::array({QMPDFObject::real(1), QMPDFObject::real(1), QMPDFObject::real(1)})},
                                  {QStringLiteral("C1"), QMPDFObject::array({QMPDFObject::real(0), QMPDFObject::real(0), QMPDFObject::real(1)})},
                                  {QStringLiteral("N"), QMPDFObject::integer(1)}})}));
    ASSERT_TRUE(exponential && exponential->isSeparation());
    // The single component is the tint: 0.5 gives (0.5, 0.5, 1), so red is halved and blue stays
    // full.
    std::optional<qm::Color> half = exponential->colorWithComponents({0.5})->color();
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->red, 0.5, 1e-9);
    EXPECT_NEAR(half->blue, 1, 1e-9);
    // White is the transform's value at tint 0; the full tint would be blue.
    EXPECT_EQ(QMNaturalColorName(*exponential->defaultColor()->color()), QStringLiteral("white"));
}

TEST(PDFShading, CalculatorFunctions)
{
    // Inputs are put on the stack in order, and the outputs are the whole stack from the bottom
    // up. A case without outputs may fail either in parsing or in evaluation; the test does not
    // tell them apart.
    struct CalculatorCase {
        const char *program;
        std::vector<double> inputs;
        std::optional<std::vector<double>> outputs;
    };
    // In the roll case 1 2 3 becomes 3 1 2, then 2 index copies the 3 from below and 7 3 mod adds
    // 1. The sine takes degrees, so 90 gives 1. The cases without outputs are a pop from an empty
    // stack, a division by zero, an ifelse with one procedure, a missing brace and an unknown
    // operator.
    const std::vector<CalculatorCase> cases = {
        {"{dup 1 exch sub exch 0.5 mul 1 exch sub 1}", {0.4}, std::vector<double>{0.6, 0.8, 1}},
        {"{dup 0.5 gt {1} {0} ifelse}", {0.7}, std::vector<double>{0.7, 1}},
        {"{dup 0.5 gt {pop 9} if}", {0.2}, std::vector<double>{0.2}},
        {"{1 2 3 3 1 roll 2 index 7 3 mod}", {}, std::vector<double>{3, 1, 2, 3, 1}},
        {"{2 copy add 4 sqrt 90 sin}", {1, 2}, std::vector<double>{1, 2, 3, 2, 1}},
        {"{pop pop}", {1}, std::nullopt},
        {"{1 0 idiv}", {}, std::nullopt},
        {"{1 {2} ifelse}", {}, std::nullopt},
        {"{1 2 add", {}, std::nullopt},
        {"{0 frobnicate}", {}, std::nullopt},
    };
    for (const CalculatorCase &c : cases) {
        SCOPED_TRACE(c.program);
        std::optional<QMPDFCalculatorFunction> function = QMPDFCalculatorFunction::parse(c.program);
        std::optional<std::vector<double>> outputs = function ? function->evaluate(c.inputs) : std::nullopt;
        ASSERT_EQ(outputs.has_value(), c.outputs.has_value());
        if (!outputs)
            continue;
        // Compared before the loop, since leftovers on the stack are an error even when the first
        // values agree.
        ASSERT_EQ(outputs->size(), c.outputs->size());
        for (size_t i = 0; i < outputs->size(); ++i)
            EXPECT_NEAR((*outputs)[i], (*c.outputs)[i], 1e-9) << i;
    }
    // Programs past 10,000 items are refused.
    EXPECT_TRUE(QMPDFCalculatorFunction::parse("{0 " + QByteArray("1 add ").repeated(4'999) + "}"));
    // The leading 0 is one item and a repeat adds two: 4,999 repeats make 9,999 items and 5,000
    // make 10,001, one on either side of the limit.
    EXPECT_FALSE(QMPDFCalculatorFunction::parse("{0 " + QByteArray("1 add ").repeated(5'000) + "}"));
}
