// Gradients, overlays, strokes and shadows of Photoshop layers in the model's terms, and the
// overlays baked into pixel layers' pictures.
#include <cmath>
#include <optional>

#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "import/ImportTestSupport.h"
#include "import/QMData.h"
#include "import/psd/PSDDescriptorBytes.h"
#include "import/psd/PSDGraphicTree.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"

using namespace psdd;

namespace {

// Serialises the items and parses them back, so that parseGradient receives a descriptor built by
// the importer's own reader and not one put together by hand.
QMPhotoshopDescriptor::Ptr gradientDescriptor(const std::vector<Item> &items)
{
    QMData data(body("null", items));
    return QMPhotoshopDescriptor::descriptorFromData(data);
}

// Rounds to three decimals for use in expected strings. A small negative such as -0.0001 rounds to
// -0, which would print as "-0"; the comparison with 0 holds for it too and turns it into plain 0.
QString rounded(double v)
{
    const double r = std::round(v * 1000) / 1000;
    return QString::number(r == 0 ? 0.0 : r);
}

// "location:red,green,blue,alpha", with "/linearity" when it is not 0.5.
QString describePoints(const QMPhotoshopGradientDescription::Points &points)
{
    QStringList parts;
    for (const QMPhotoshopColorPoint &p : points) {
        QString text = QStringLiteral("%1:%2,%3,%4,%5")
                           .arg(rounded(p.location), rounded(p.color.red), rounded(p.color.green),
                                rounded(p.color.blue), rounded(p.color.alpha));
        // The default is left out to keep the expected strings short; a first point with a 25 %
        // midpoint reads "0:0,0,0,1/0.25". The tolerance keeps computed values that are 0.5 but
        // for rounding from being printed.
        if (std::abs(p.linearity - 0.5) > 1e-9)
            text += QLatin1Char('/') + rounded(p.linearity);
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// A layer of rectangle (top 100, left 200, bottom 150, right 300): 100 × 50 in an 800 × 600 document.
QMPhotoshopLayer::Ptr layerInDocument()
{
    auto layer = QMPhotoshopLayer::layerWithDocumentSize(qm::Size(800, 600));
    // The order is top, left, bottom, right. The centre is at (250, 125) counted from the top, or
    // (250, 475) with y pointing up in a document 600 high; the cases without alignment are worked
    // out from that.
    layer->setDimensions({100, 200, 150, 300});
    return layer;
}

// Checks where a gradient starts and ends, measured from the centre of the shape with y pointing
// up. At 0° the line spans the width of 100, from -50 to 50; at 90° it spans the height of 50. At
// 45° the ray leaves through the top edge at half the height, hence (25, 25). A radial gradient
// starts and ends at one centre and takes the length of that ray as its end radius.
TEST(QMPhotoshopGradientTest, GeometryFollowsStyleAngleScaleAlignmentAndOffset)
{
    // Stops are given as red, green, blue and location, and opacities as percent and location,
    // with locations running from 0 to 4096.
    const std::vector<ColorStop> bw = {{0, 0, 0, 0}, {255, 255, 255, 4096}};
    const std::vector<OpacityStop> opaque = {{100, 0}};
    // Percentages of the box: 10 % of the width 100 moves the centre 10 to the right, and 20 % of
    // the height 50 moves it 10 down. The line from (-50, 0) to (50, 0) thus becomes (-40, -10) to
    // (60, -10).
    const QByteArray offset = object("Ofst", {{"Hrzn", percent(10)}, {"Vrtc", percent(20)}});
    struct Case {
        const char *what;
        const char *style;
        double angle;
        std::vector<Item> extra;
        // Type 2 is linear and 1 is radial; an unknown style gives 0 with all points at the
        // origin. The reflected style is linear too and differs in its stops, not in its geometry.
        int type;
        qm::Point start, end;
        // Without alignment the document is the box: half its width of 800 gives the radius 400.
        // The linear case runs from 150 - 400 = -250 to 150 + 400 = 550.
        double endRadius;
    } cases[] = {
        {"linear at 0", "Lnr ", 0, {}, 2, {-50, 0}, {50, 0}, 0},
        {"linear at 90", "Lnr ", 90, {}, 2, {0, -25}, {0, 25}, 0},
        {"linear at 45 meets the top edge", "Lnr ", 45, {}, 2, {-25, -25}, {25, 25}, 0},
        {"linear at -90 runs downwards", "Lnr ", -90, {}, 2, {0, 25}, {0, -25}, 0},
        {"scale 150", "Lnr ", 0, {{"Scl ", percent(150)}}, 2, {-75, 0}, {75, 0}, 0},
        {"reflected shares the linear geometry", "Rflc", 0, {}, 2, {-50, 0}, {50, 0}, 0},
        {"radial at 0", "Rdl ", 0, {}, 1, {0, 0}, {0, 0}, 50},
        {"radial at 90", "Rdl ", 90, {}, 1, {0, 0}, {0, 0}, 25},
        // The document's centre (400, 300) seen from the shape's centre (250, 475, y up).
        {"radial not aligned centres on the document", "Rdl ", 0, {{"Algn", flag(false)}}, 1, {150, -175},
         {150, -175}, 400},
        {"linear not aligned spans the document", "Lnr ", 0, {{"Algn", flag(false)}}, 2, {-250, -175},
         {550, -175}, 0},
        {"offset moves both centres", "Lnr ", 0, {{"Ofst", offset}}, 2, {-40, -10}, {60, -10}, 0},
        {"an unknown style", "Shp ", 30, {}, 0, {0, 0}, {0, 0}, 0},
    };
    const auto layer = layerInDocument();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = layer->parseGradient(*gradientDescriptor(gradientItems(c.style, c.angle, bw, opaque, c.extra)),
                                            qm::Rect(0, 0, 100, 50), layer->documentSize());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->type, c.type);
        // The angle is kept for linear gradients alone; a radial one has already used it for its
        // radius and reports 0, as does the unknown style even though its descriptor says 30.
        EXPECT_DOUBLE_EQ(d->angle, c.type == 2 ? c.angle : 0);
        EXPECT_NEAR(d->startCenter.x, c.start.x, 1e-9);
        EXPECT_NEAR(d->startCenter.y, c.start.y, 1e-9);
        EXPECT_NEAR(d->endCenter.x, c.end.x, 1e-9);
        EXPECT_NEAR(d->endCenter.y, c.end.y, 1e-9);
        EXPECT_NEAR(d->endRadius, c.endRadius, 1e-9);
        EXPECT_EQ(d->startRadius, 0);
        EXPECT_EQ(d->gradientName, QStringLiteral("Ramp"));
    }
}

// Checks how colour stops and transparency stops become one list of points sorted by location.
// Where just one of the two lists has a stop, the other is interpolated: black to white with an
// opacity stop in the middle gets a grey of 0.5 there. Both lists may be given in any order.
TEST(QMPhotoshopGradientTest, StopsMergeSimplifyReverseAndReflect)
{
    // Two full opacity stops at the ends, so these cases depend on the colours alone.
    const std::vector<OpacityStop> opaque = {{100, 0}, {100, 4096}};
    struct Case {
        const char *what;
        const char *style;
        // A fifth number in a colour stop is its midpoint in percent. It is written on the later
        // stop but describes the stretch before it, so it comes out as the linearity of the
        // earlier point.
        std::vector<ColorStop> colors;
        std::vector<OpacityStop> opacities;
        std::vector<Item> extra;
        // Reversing swaps the ends. Reflecting puts the first colour in the middle and the last at
        // both ends, so black to white turns into white, black, white at 0, 0.5 and 1.
        const char *points;
    } cases[] = {
        {"two stops at 50 % midpoints stay two", "Lnr ", {{0, 0, 0, 0}, {255, 255, 255, 4096}}, opaque, {},
         "0:0,0,0,1 1:1,1,1,1"},
        {"a 25 % midpoint is the first point's linearity", "Lnr ", {{0, 0, 0, 0}, {255, 255, 255, 4096, 25}}, opaque,
         {}, "0:0,0,0,1/0.25 1:1,1,1,1"},
        {"stops in any order", "Lnr ", {{255, 255, 255, 4096}, {0, 0, 0, 0}}, opaque, {}, "0:0,0,0,1 1:1,1,1,1"},
        {"reverse", "Lnr ", {{255, 0, 0, 0}, {0, 0, 255, 4096}}, opaque, {{"Rvrs", flag(true)}},
         "0:0,0,1,1 1:1,0,0,1"},
        {"reflected black and white", "Rflc", {{0, 0, 0, 0}, {255, 255, 255, 4096}}, opaque, {},
         "0:1,1,1,1 0.5:0,0,0,1 1:1,1,1,1"},
        {"transparency stops give the alpha", "Lnr ", {{255, 0, 0, 0}}, {{100, 0}, {0, 4096}}, {},
         "0:1,0,0,1 1:1,0,0,0"},
        {"colour and transparency stops merge by location", "Lnr ", {{0, 0, 0, 0}, {255, 255, 255, 4096}},
         {{100, 0}, {100, 2048}, {0, 4096}}, {}, "0:0,0,0,1 0.5:0.5,0.5,0.5,1 1:1,1,1,0"},
        {"without transparency stops the colours are opaque", "Lnr ", {{0, 0, 0, 0}, {255, 0, 0, 4096}}, {}, {},
         "0:0,0,0,1 1:1,0,0,1"},
    };
    const auto layer = layerInDocument();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto d =
            layer->parseGradient(*gradientDescriptor(gradientItems(c.style, 0, c.colors, c.opacities, c.extra)),
                                 qm::Rect(0, 0, 100, 50), layer->documentSize());
        ASSERT_TRUE(d);
        // Comparing the whole list as text checks number, order, colours and linearity of the
        // points at once, so a superfluous point in the middle fails the case too.
        EXPECT_EQ(describePoints(d->points), QString::fromLatin1(c.points));
    }
    // No colour stop: no colour to take.
    EXPECT_FALSE(layer->parseGradient(*gradientDescriptor(gradientItems("Lnr ", 0, {}, opaque)),
                                      qm::Rect(0, 0, 100, 50), layer->documentSize()));
}

// Checks the point where a ray from the centre at a given angle leaves the box, on which the
// gradient geometry rests. Angles outside 0 to 360 must wrap: -90 equals 270, and 405 equals 45.
TEST(QMPhotoshopGradientTest, RayMeetsTheBoxEdge)
{
    // The box is centred on the origin, so its edges lie at ±50 and ±25. Up to about 26.6°, whose
    // tangent is 25 / 50, the ray meets the right edge; at 10° it does so at a height of 50 × tan
    // 10°, about 8.8. At 45° it has already reached the top.
    const qm::Rect box(-50, -25, 100, 50);
    const struct {
        double angle;
        qm::Point edge;
    } cases[] = {{0, {50, 0}}, {90, {0, 25}}, {180, {-50, 0}}, {270, {0, -25}}, {-90, {0, -25}},
                 {45, {25, 25}}, {360 + 45, {25, 25}}, {10, {50, 50 * std::tan(10 * M_PI / 180)}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        const qm::Point e = QMPhotoshopGradientDescription::edgePoint(box, c.angle);
        EXPECT_NEAR(e.x, c.edge.x, 1e-9);
        EXPECT_NEAR(e.y, c.edge.y, 1e-9);
    }
}

// Effects of "lfx2" by name.
Item colorOverlay(bool enabled, double opacity, const char *mode = "Nrml")
{
    // A blue overlay, a colour that neither the red fills nor the grey pixels contain, so it can
    // be told from what lies below.
    return {"SoFi", object("SoFi", {{"enab", flag(enabled)}, {"Md  ", enumerated("BlnM", mode)},
                                    {"Clr ", rgb(0, 0, 255)}, {"Opct", percent(opacity)}})};
}

// A ramp from white to black at 0°. Transparency stops and blend mode can be changed, because both
// decide whether the overlay counts as solid.
Item gradientOverlay(bool enabled, double opacity, const std::vector<OpacityStop> &opacities = {{100, 0}},
                     const char *mode = "Nrml")
{
    std::vector<Item> items = {{"enab", flag(enabled)}, {"Md  ", enumerated("BlnM", mode)},
                               {"Opct", percent(opacity)}};
    // The gradient's items sit directly beside the effect's own settings, not in an object of
    // their own, so they are appended one by one.
    for (const Item &item : gradientItems("Lnr ", 0, {{255, 255, 255, 0}, {0, 0, 0, 4096}}, opacities))
        items.push_back(item);
    return {"GrFl", object("GrFl", items)};
}

// Refers to a pattern by identifier only. The picture has to be supplied under the same identifier
// in the patterns handed to convert.
Item patternOverlay(bool enabled, double opacity, const char *identifier)
{
    return {"patternFill",
            object("patternFill", {{"enab", flag(enabled)}, {"Md  ", enumerated("BlnM", "Nrml")},
                                   {"Opct", percent(opacity)},
                                   {"Ptrn", object("Ptrn", {{"Idnt", text(QString::fromLatin1(identifier))}})},
                                   {"phase", object("Pnt ", {{"Hrzn", real(0)}, {"Vrtc", real(0)}})}})};
}

// Builds a drop or inner shadow, depending on the key: black, 75 % opaque and with a blur of 4.
// Angle, distance and the use of the global light are left to the caller.
Item shadow(const char *key, bool enabled, std::vector<Item> items)
{
    items.insert(items.begin(), {{"enab", flag(enabled)}, {"Clr ", rgb(0, 0, 0)}, {"Opct", percent(75)},
                                 {"blur", unit("#Pxl", 4)}});
    return {key, object(key, items)};
}

Item frameStroke(double size)
{
    return {"FrFX", object("FrFX", {{"enab", flag(true)}, {"Sz  ", unit("#Pxl", size)}, {"Clr ", rgb(255, 0, 0)}})};
}

// A vector stroke of a solid colour (or of another content class) with more items.
QByteArray vectorStroke(std::vector<Item> items, const char *content = "solidColorLayer")
{
    // These defaults go in front of the caller's items. A caller may pass a "strokeStyleContent"
    // of its own, and the key then occurs twice; the later one is expected to count, which the
    // test with a 40 % stroke relies on. Appending the defaults would undo that.
    items.insert(items.begin(), {{"strokeEnabled", flag(true)}, {"fillEnabled", flag(true)},
                                 {"strokeStyleContent", object(content, {{"Clr ", rgb(0, 255, 0)}})}});
    return descriptorBlock("vstk", items, "strokeStyle");
}

// A ramp from red to blue with one full opacity stop, so it has no transparent part and a plain
// layer of it is a single shape.
QByteArray gradientFill(std::vector<Item> extra = {})
{
    return descriptorBlock("GdFl", gradientItems("Lnr ", 0, {{255, 0, 0, 0}, {0, 0, 255, 4096}}, {{100, 0}}, extra));
}

QByteArray colorFill()
{
    return descriptorBlock("SoCo", {{"Clr ", rgb(255, 0, 0)}});
}

// Takes a layer from bytes to finished graphics. A test calls layer to build and parse a one-layer
// document, then convert to place the result on the canvas, and inspects it with find, picture or
// describeTree. Canvas and library come from the base class and are shared by all conversions
// within a test, so names gain counters and equal gradients can be found again.
class QMPhotoshopLayerEffectsTest : public importtest::ImportTest {
protected:
    // The one layer of a document of the size, named "Fill", with the blocks and pixels.
    QMPhotoshopLayer::Ptr layer(const QByteArray &blocks, PSDLayer record = {}, int width = 4, int height = 4,
                                const QByteArray &resources = {})
    {
        record.name = "Fill";
        record.blocks = blocks;
        PSDDocument doc;
        doc.width = width, doc.height = height;
        doc.resources = resources;
        doc.layers = {record};
        // Each call replaces the document of the call before. The tests convert a layer, or take
        // its shadow, before they build the next one, and new tests should keep to that order.
        m_psd = std::make_unique<QMPhotoshopDocument>(psdDocument(doc));
        EXPECT_EQ(m_psd->getLayers().size(), 1u);
        return m_psd->getLayers().empty() ? nullptr : m_psd->getLayers().front();
    }

    QMGraphic::Ptr convert(const QMPhotoshopLayer &layer, const QMPhotoshopLayer::Patterns &patterns = {})
    {
        // The document size is passed along because vector masks and gradients without alignment
        // are measured against the document, not the layer.
        return layer.graphicWithCanvas(canvas.get(), document->library(), patterns, layer.documentSize());
    }

    // Graphics of a tree, depth first, by name without the counter that makes names unique.
    static QMPathGraphic *find(QMGraphic &graphic, const QString &name)
    {
        // A graphic with the wanted name that is not a path graphic yields null for its branch,
        // since the cast fails and its members are not looked at. The search then goes on with its
        // siblings.
        if (QString(graphic.name()).remove(QRegularExpression(QStringLiteral(" \\d+$"))) == name)
            return dynamic_cast<QMPathGraphic *>(&graphic);
        if (QMGroup *group = graphic.asGroup())
            for (const auto &member : group->shapesAndGroups())
                if (QMPathGraphic *found = find(*member, name))
                    return found;
        return nullptr;
    }

    // Opaque (or transparent) pixels of 2 × 2 in raw planes.
    static PSDLayer pixels(const std::vector<QRgb> &argb)
    {
        // Writes the record of a 2 × 2 pixel layer at the upper left corner. The colours are given
        // row by row and split into one plane per channel.
        PSDLayer record;
        record.bottom = 2, record.right = 2;
        // Channel -1 is the alpha, 0 to 2 are red, green and blue. The u16 of 0 in front of each
        // plane marks it as uncompressed.
        for (int id : {-1, 0, 1, 2}) {
            QByteArray plane;
            for (QRgb p : argb)
                plane.append(char(id == -1 ? qAlpha(p) : id == 0 ? qRed(p) : id == 1 ? qGreen(p) : qBlue(p)));
            record.channels.push_back({id, PSDBytes().u16(0).raw(plane).b});
        }
        return record;
    }

    // The picture baked into a pixel layer's shape.
    static qm::Image picture(QMGraphic &graphic)
    {
        // A pixel layer may come back as a shape or as a group whose first member carries the
        // picture. Anything else ends in an empty image, which then fails the caller's size or
        // pixel check.
        auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
        if (QMGroup *group = graphic.asGroup())
            shape = dynamic_cast<QMPathGraphic *>(group->shapesAndGroups().front().get());
        auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
        if (!image || image->imageResources().empty())
            return {};
        return image->imageResources().front()->bitmapImageWithoutScaling();
    }

    // The document of the latest layer, kept so that it outlives the conversion.
    std::unique_ptr<QMPhotoshopDocument> m_psd;
};

TEST_F(QMPhotoshopLayerEffectsTest, GradientFillsTakeTheFillOpacityAndOverlaysDoNot)
{
    // "iOpa" 128: fill opacity 128/255.
    const QByteArray fillOpacity = PSDBytes().block("iOpa", PSDBytes().u8(128).u32(0).b).b;
    // Opacity falls from 100 % to 50 %, so the two ends have different alphas and a factor applied
    // to one end only would be noticed.
    const QByteArray halfStops = descriptorBlock(
        "GdFl", gradientItems("Lnr ", 0, {{255, 0, 0, 0}, {0, 0, 255, 4096}}, {{100, 0}, {50, 4096}}));
    const auto fill = layer(halfStops + fillOpacity);
    const auto graphic = convert(*fill);
    auto *shape = dynamic_cast<QMPathGraphic *>(graphic.get());
    ASSERT_TRUE(shape) << "a plain gradient fill layer is one shape";
    auto *gradient = dynamic_cast<QMGradient *>(shape->fill().get());
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->name(), QStringLiteral("Ramp"));
    EXPECT_EQ(shape->fillGradientType(), 2);
    EXPECT_EQ(shape->fillGradientStartCenter(), qm::Point(-1, 0)); // across the 2 × 2 layer
    EXPECT_EQ(shape->fillGradientEndCenter(), qm::Point(1, 0));
    ASSERT_EQ(gradient->colors().size(), 2u);
    // The layer's fill opacity multiplies the alpha of each stop: 1 × 128 / 255 is about 0.502,
    // and 0.5 × 128 / 255 about 0.251.
    EXPECT_NEAR(QMGradient::colorOfItem(gradient->colors()[0]).alpha, 128.0 / 255, 1e-6);
    EXPECT_NEAR(QMGradient::colorOfItem(gradient->colors()[1]).alpha, 0.5 * 128 / 255, 1e-6);
    // Two colours have one stretch between them and so one linearity step, here at the default
    // midpoint.
    ASSERT_EQ(gradient->linearitySteps().size(), 1u);
    EXPECT_NEAR(gradient->linearitySteps()[0]->location(), 0.5, 1e-9);

    // The same stops as an overlay (over a colour fill) keep the file's alpha.
    const auto overlaid = layer(colorFill() + fillOpacity +
                                effectsBlock(true, {{"GrFl", object("GrFl", [] {
                                                         // The overlay's settings and the gradient's items
                                                         // have to form one flat list, which the lambda puts
                                                         // together in place.
                                                         std::vector<Item> items = {{"enab", flag(true)}};
                                                         for (const Item &i : gradientItems(
                                                                  "Lnr ", 0, {{255, 0, 0, 0}, {0, 0, 255, 4096}},
                                                                  {{100, 0}, {50, 4096}}))
                                                             items.push_back(i);
                                                         return items;
                                                     }())}}));
    const auto stack = convert(*overlaid);
    ASSERT_TRUE(stack);
    QMPathGraphic *overlay = find(*stack, QStringLiteral("Fill GradientOverlay"));
    ASSERT_TRUE(overlay);
    auto *overlayGradient = dynamic_cast<QMGradient *>(overlay->fill().get());
    ASSERT_TRUE(overlayGradient);
    // The document has the same fill opacity as before, but the overlay shows the plain 1 and 0.5:
    // the factor belongs to the fill and not to the effects above it.
    EXPECT_NEAR(QMGradient::colorOfItem(overlayGradient->colors()[0]).alpha, 1, 1e-9);
    EXPECT_NEAR(QMGradient::colorOfItem(overlayGradient->colors()[1]).alpha, 0.5, 1e-9);

    // Equal colours with another midpoint make a gradient of their own; the first keeps its own.
    const auto fillGradient = [&](int midpoint) {
        // Converts a fill that differs only in the midpoint of its second stop and returns the
        // library gradient it was given. The result is null if the layer did not become a single
        // shape with a gradient.
        const auto l = layer(descriptorBlock(
            "GdFl", gradientItems("Lnr ", 0, {{255, 0, 0, 0}, {0, 0, 255, 4096, midpoint}}, {{100, 0}})));
        const auto g = std::dynamic_pointer_cast<QMPathGraphic>(convert(*l));
        return g ? std::dynamic_pointer_cast<QMGradient>(g->fill()) : nullptr;
    };
    // The order matters: the 25 % gradient is made between two equal ones, so the third call must
    // find the first gradient again rather than the most recent one.
    const auto even = fillGradient(50), early = fillGradient(25), again = fillGradient(50);
    ASSERT_TRUE(even && early && again);
    EXPECT_NE(even.get(), early.get());
    EXPECT_EQ(even.get(), again.get());
    // Looked at after the other gradient was made, to show that the new midpoint was not written
    // into the existing one.
    EXPECT_NEAR(even->linearitySteps()[0]->location(), 0.5, 1e-9);
    EXPECT_NEAR(early->linearitySteps()[0]->location(), 0.25, 1e-9);

    // One colour stop without transparency stops: a ramp of that colour.
    const auto single = layer(descriptorBlock("GdFl", gradientItems("Lnr ", 0, {{0, 255, 0, 2048}}, {})));
    const auto one = std::dynamic_pointer_cast<QMPathGraphic>(convert(*single));
    ASSERT_TRUE(one);
    auto *green = dynamic_cast<QMGradient *>(one->fill().get());
    ASSERT_TRUE(green);
    ASSERT_EQ(green->colors().size(), 2u);
    EXPECT_EQ(QMGradient::colorOfItem(green->colors()[1]).green, 1);

    // A gradient without colour stops has no colour: the shape keeps no fill.
    const auto empty = layer(descriptorBlock("GdFl", gradientItems("Lnr ", 0, {}, {{100, 0}})));
    const auto bare = convert(*empty);
    auto *bareShape = dynamic_cast<QMPathGraphic *>(bare.get());
    ASSERT_TRUE(bareShape);
    // The fill is dereferenced without a check: an absent fill is an object that answers isNull,
    // not a null pointer.
    EXPECT_TRUE(bareShape->fill()->isNull());
}

// Checks which graphics a layer with overlays turns into. An overlay that is enabled, fully
// opaque, in normal mode and without transparent stops or pixels hides what lies below, so the
// fill and the lower overlays are not created. Otherwise the overlays stay above the fill in the
// order pattern, gradient, colour, whatever their order in the file.
TEST_F(QMPhotoshopLayerEffectsTest, OverlaysStackAboveTheFillUnlessOneCoversIt)
{
    QMPhotoshopLayer::Patterns patterns;
    // Two pictures that differ in one pixel: a single transparent one at (1, 1) is enough for a
    // pattern not to count as covering.
    qm::Image opaque = qm::Image::blank(2, 2), holed = qm::Image::blank(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            opaque.row(y)[x] = 0xFF204060u;
            holed.row(y)[x] = x == 1 && y == 1 ? 0u : 0xFF204060u;
        }
    patterns.insertOrAssign(QStringLiteral("opaque"), opaque);
    patterns.insertOrAssign(QStringLiteral("holed"), holed);
    struct Case {
        const char *what;
        QByteArray blocks;
        // The tree as text, members listed from bottom to top. A group shows its members in
        // brackets, "~1" is the group's blend mode and "(h)" marks a hidden graphic. Pattern and
        // gradient overlays are wrapped in a group when they need an opacity or blend mode of
        // their own; the colour overlay at 50 % does without one.
        const char *structure;
    } cases[] = {
        {"a plain fill is one shape", gradientFill(), "Fill"},
        {"a solid gradient overlay stands alone", gradientFill() + effectsBlock(true, {gradientOverlay(true, 100)}),
         "Fill GradientOverlay"},
        {"a gradient overlay at 50 % lies over the fill in a group of its alpha",
         colorFill() + effectsBlock(true, {gradientOverlay(true, 50)}), "Group[Fill Group[Fill GradientOverlay]]"},
        {"a gradient overlay with transparent stops is not solid",
         colorFill() + effectsBlock(true, {gradientOverlay(true, 100, {{100, 0}, {40, 4096}})}),
         "Group[Fill Fill GradientOverlay]"},
        {"a multiplying gradient overlay is grouped for its blend mode",
         colorFill() + effectsBlock(true, {gradientOverlay(true, 100, {{100, 0}}, "Mltp")}),
         "Group[Fill Group~1[Fill GradientOverlay]]"},
        {"a disabled overlay is a hidden graphic", colorFill() + effectsBlock(true, {gradientOverlay(false, 100)}),
         "Group[Fill Fill GradientOverlay(h)]"},
        {"an opaque pattern covers the fill", colorFill() + effectsBlock(true, {patternOverlay(true, 100, "opaque")}),
         "Fill PatternOverlay"},
        {"a pattern with a transparent pixel does not",
         colorFill() + effectsBlock(true, {patternOverlay(true, 100, "holed")}), "Group[Fill Fill PatternOverlay]"},
        {"overlays stack pattern, gradient, colour",
         colorFill() + effectsBlock(true, {colorOverlay(true, 50), gradientOverlay(true, 50),
                                           patternOverlay(true, 50, "opaque")}),
         "Group[Fill Group[Fill PatternOverlay] Group[Fill GradientOverlay] Fill ColorOverlay]"},
        {"a solid colour overlay drops the pattern and gradient overlays",
         colorFill() + effectsBlock(true, {colorOverlay(true, 100), gradientOverlay(true, 50),
                                           patternOverlay(true, 100, "opaque")}),
         "Fill ColorOverlay"},
        {"a solid gradient overlay drops the pattern overlay below it",
         colorFill() + effectsBlock(true, {gradientOverlay(true, 100), patternOverlay(true, 100, "opaque")}),
         "Fill GradientOverlay"},
        {"the master switch off hides every overlay",
         colorFill() + effectsBlock(false, {gradientOverlay(true, 100), patternOverlay(true, 100, "opaque")}),
         "Group[Fill Fill PatternOverlay(h) Fill GradientOverlay(h)]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto fill = layer(c.blocks);
        const auto graphic = convert(*fill, patterns);
        ASSERT_TRUE(graphic);
        // Groups and graphics share the canvas's names, which count on from case to case.
        EXPECT_EQ(describeTree(*graphic).remove(QRegularExpression(QStringLiteral(" \\d+"))),
                  QString::fromLatin1(c.structure));
    }
    // A pattern the document lacks leaves the overlay without fill.
    const auto missing = layer(colorFill() + effectsBlock(true, {patternOverlay(true, 100, "none")}));
    const auto graphic = convert(*missing, patterns);
    ASSERT_TRUE(graphic);
    QMPathGraphic *overlay = find(*graphic, QStringLiteral("Fill PatternOverlay"));
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->fill()->isNull());
}

TEST_F(QMPhotoshopLayerEffectsTest, ShadowsAndStrokesLandOnTheGraphicsTheyBelongTo)
{
    // A local light straight above at a distance of 10, so these cases do not depend on the
    // document's global angle.
    const std::vector<Item> light = {{"uglg", flag(false)}, {"lagl", unit("#Ang", 90)}, {"Dstn", unit("#Pxl", 10)}};
    // A solid colour overlay over a gradient fill is all that is drawn: it takes both shadows
    // and the stroke.
    const auto covered = layer(gradientFill() + effectsBlock(true, {colorOverlay(true, 100),
                                                                    shadow("DrSh", true, light),
                                                                    shadow("IrSh", true, light), frameStroke(3)}));
    const auto graphic = convert(*covered);
    ASSERT_TRUE(graphic);
    // This is the first conversion on a fresh canvas, so the name carries no counter and can be
    // compared exactly. Later graphics in this test are looked up with find, which ignores the
    // counter.
    EXPECT_EQ(describeTree(*graphic), QStringLiteral("Fill ColorOverlay"));
    auto *overlay = dynamic_cast<QMPathGraphic *>(graphic.get());
    ASSERT_TRUE(overlay);
    auto *drop = dynamic_cast<QMShadow *>(overlay->fillOuterShadow().get());
    auto *inner = dynamic_cast<QMShadow *>(overlay->fillInnerShadow().get());
    ASSERT_TRUE(drop);
    ASSERT_TRUE(inner);
    // Shadows and colours enter the library under the layer's name plus their role, not under the
    // name of the overlay that wears them.
    EXPECT_EQ(drop->name(), QStringLiteral("Fill DropShadow"));
    EXPECT_EQ(drop->color()->name(), QStringLiteral("Fill DropShadowColor"));
    EXPECT_EQ(inner->name(), QStringLiteral("Fill InnerShadow"));
    EXPECT_DOUBLE_EQ(drop->opacity(), 0.75);
    EXPECT_DOUBLE_EQ(drop->blurRadius(), 4);
    EXPECT_EQ(overlay->strokeWidth(), 3);
    EXPECT_EQ(overlay->strokeColor()->name(), QStringLiteral("Fill StrokeColor"));

    // A disabled overlay on top takes neither shadow nor stroke; the fill below does.
    const auto hidden = layer(colorFill() + effectsBlock(true, {colorOverlay(false, 100), shadow("DrSh", true, light),
                                                                shadow("IrSh", true, light), frameStroke(2)}));
    const auto stack = convert(*hidden);
    ASSERT_TRUE(stack);
    QMPathGraphic *fill = find(*stack, QStringLiteral("Fill"));
    QMPathGraphic *off = find(*stack, QStringLiteral("Fill ColorOverlay"));
    // Both graphics exist because the disabled overlay stays as a hidden graphic. That makes it
    // possible to check that the effects went to the visible one.
    ASSERT_TRUE(fill && off);
    EXPECT_FALSE(fill->fillOuterShadow()->isNull());
    EXPECT_FALSE(fill->fillInnerShadow()->isNull());
    EXPECT_EQ(fill->strokeWidth(), 2);
    EXPECT_TRUE(off->fillOuterShadow()->isNull());
    EXPECT_TRUE(off->fillInnerShadow()->isNull());
    // Like fills and shadows, the colour of an absent stroke is an object that answers isNull.
    EXPECT_TRUE(off->strokeColor()->isNull());

    // With the master switch off: no drop shadow, but the inner shadow and the effect stroke.
    const auto switchedOff = layer(colorFill() + effectsBlock(false, {shadow("DrSh", true, light),
                                                                      shadow("IrSh", true, light), frameStroke(2)}));
    const auto plain = convert(*switchedOff);
    auto *shape = dynamic_cast<QMPathGraphic *>(plain.get());
    ASSERT_TRUE(shape);
    EXPECT_TRUE(shape->fillOuterShadow()->isNull());
    EXPECT_FALSE(shape->fillInnerShadow()->isNull());
    EXPECT_EQ(shape->strokeWidth(), 2);
}

// A shadow lies opposite its light: with y pointing up the offset is minus the distance times
// cosine and sine of the angle. Light at 180° and a distance of 10 gives (10, 0), and light at 90°
// gives (0, -10).
TEST_F(QMPhotoshopLayerEffectsTest, ShadowsFallAwayFromTheLight)
{
    const std::vector<Item> global = {{"uglg", flag(true)}, {"lagl", unit("#Ang", 90)}, {"Dstn", unit("#Pxl", 10)}};
    struct Case {
        const char *what;
        std::vector<Item> items;
        // Without a value no resource is written, and the importer falls back to 30°. A case with
        // a local light also sets a global 180°, which must then be ignored.
        std::optional<int> globalAngle; // the document's image resource
        // At 30° the exact offset is (-8.66, -5); stored in half points the first number becomes
        // -8.5.
        qm::Size offset;                // the library keeps half points
    } cases[] = {
        {"the document's global light at 180°", global, 180, {10, 0}},
        {"the document's global light at -90°", global, -90, {0, 10}},
        {"a document without a global light has it at 30°", global, std::nullopt, {-8.5, -5}},
        {"local light at 90°", {{"uglg", flag(false)}, {"lagl", unit("#Ang", 90)}, {"Dstn", unit("#Pxl", 10)}}, 180,
         {0, -10}},
        {"local light at 0°", {{"lagl", unit("#Ang", 0)}, {"Dstn", unit("#Pxl", 10)}}, std::nullopt, {-10, 0}},
        {"no distance", {{"lagl", unit("#Ang", 30)}}, std::nullopt, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PSDBytes resources;
        if (c.globalAngle)
            resources.tag("8BIM").u16(1037).pascal("", 2).u32(4).i32(*c.globalAngle);
        const auto fill = layer(colorFill() + effectsBlock(true, {shadow("DrSh", true, c.items)}), {}, 4, 4,
                                resources.b);
        // Asks the layer for its shadow directly, without converting it, since only the offset
        // matters here.
        auto *shadowItem = dynamic_cast<QMShadow *>(fill->getDropShadowForLibrary(document->library()).get());
        ASSERT_TRUE(shadowItem);
        EXPECT_EQ(shadowItem->offset(), c.offset);
    }
    const auto disabled = layer(colorFill() + effectsBlock(true, {shadow("DrSh", false, {})}));
    // A disabled shadow still gives an object to call, one that answers isNull.
    EXPECT_TRUE(disabled->getDropShadowForLibrary(document->library())->isNull());
}

TEST_F(QMPhotoshopLayerEffectsTest, VectorStrokesTakeColourWidthDashesAndLineStyle)
{
    // Makes a dash list of any length. The number of entries decides the outcome: one entry has no
    // gap and is drawn solid, and of three the first is the dash, the second the gap and the third
    // is not used.
    const auto dashes = [](std::vector<double> lengths) {
        std::vector<QByteArray> entries;
        for (double l : lengths)
            entries.push_back(unit("#Pnt", l));
        return Item{"strokeStyleLineDashSet", list(entries)};
    };
    // The width of 5 differs from the dash lengths, which shows that dash 4 and gap 2 are kept as
    // given and not multiplied by the width.
    const Item width{"strokeStyleLineWidth", unit("#Pnt", 5)};
    struct Case {
        const char *what;
        QByteArray blocks;
        double width;
        bool dashed;
        // Read only for dashed cases; the zeros in the other rows are placeholders.
        double dash, gap;
        // Tells the two sources apart: the vector stroke is green and the effect stroke red. A
        // vector stroke with gradient content is not used, so the red one of width 3 takes its
        // place.
        double red, green, alpha;
    } cases[] = {
        {"one dash entry strokes solid", vectorStroke({width, dashes({4})}), 5, false, 0, 0, 0, 1, 1},
        {"the first two of three entries dash", vectorStroke({width, dashes({4, 2, 1})}), 5, true, 4, 2, 0, 1, 1},
        {"a gradient stroke gives way to the effect stroke",
         vectorStroke({width}, "gradientLayer") + effectsBlock(true, {frameStroke(3)}), 3, false, 0, 0, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto fill = layer(colorFill() + c.blocks);
        const auto graphic = convert(*fill);
        auto *shape = dynamic_cast<QMPathGraphic *>(graphic.get());
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->strokeWidth(), c.width);
        EXPECT_EQ(shape->hasStrokePattern(), c.dashed);
        if (c.dashed) {
            EXPECT_EQ(shape->strokePatternDash(), c.dash);
            EXPECT_EQ(shape->strokePatternGap(), c.gap);
        }
        auto *color = dynamic_cast<QMColor *>(shape->strokeColor().get());
        ASSERT_TRUE(color);
        // Several cases share one library, so a later colour may carry a counter after its name.
        EXPECT_TRUE(color->name().startsWith(QStringLiteral("Fill StrokeColor")));
        EXPECT_NEAR(color->nsColor().red, c.red, 1e-9);
        EXPECT_NEAR(color->nsColor().green, c.green, 1e-9);
        EXPECT_NEAR(color->nsColor().alpha, c.alpha, 1e-9);
    }

    // Opacity, miter, cap and join: a bezier of the vector mask carries them.
    const auto styled = layer(colorFill() + psdVectorMask(0.25, 0.25, 0.75, 0.75) +
                              vectorStroke({{"strokeStyleMiterLimit", real(4)},
                                            {"strokeStyleLineCapType",
                                             enumerated("strokeStyleLineCapType", "strokeStyleRoundCap")},
                                            {"strokeStyleLineJoinType",
                                             enumerated("strokeStyleLineJoinType", "strokeStyleBevelJoin")},
                                            {"strokeStyleContent",
                                             object("solidColorLayer", {{"Clr ", rgb(0, 255, 0)},
                                                                        {"strokeStyleOpacity", percent(40)}})}}));
    const auto graphic = convert(*styled);
    // A layer without a vector mask becomes a plain shape; the mask makes it a bezier, on which
    // miter limit, cap and join are read.
    auto *bezier = dynamic_cast<QMBezier *>(graphic.get());
    ASSERT_TRUE(bezier);
    EXPECT_EQ(bezier->miterLimit(), 4);
    // Cap style 1 is round and join style 2 is bevel, matching the names in the descriptor.
    EXPECT_EQ(bezier->lineCapStyle(), 1);
    EXPECT_EQ(bezier->lineJoinStyle(), 2);
    auto *color = dynamic_cast<QMColor *>(bezier->strokeColor().get());
    ASSERT_TRUE(color);
    // The stroke's own opacity of 40 % ends up in the colour's alpha. It comes from the content
    // passed by this test, which follows the opaque default in the descriptor.
    EXPECT_NEAR(color->nsColor().alpha, 0.4, 1e-9);
}

// For pixel layers the overlays are painted into the picture instead of being added as graphics.
// They colour only where the layer has pixels, so the transparent one has to stay 0 in each case.
TEST_F(QMPhotoshopLayerEffectsTest, PixelLayersBakeTheirOverlaysWhereTheyHavePixels)
{
    QMPhotoshopLayer::Patterns patterns;
    // One pixel wide and two high, so tiling shows in both directions: each row is of one colour,
    // red in the upper row and green in the lower.
    qm::Image stripes = qm::Image::blank(1, 2);
    stripes.row(0)[0] = 0xFFFF0000u; // red above green
    stripes.row(1)[0] = 0xFF00FF00u;
    patterns.insertOrAssign(QStringLiteral("opaque"), stripes);
    // Premultiplied ARGB at (0, 0), (1, 0), (0, 1), (1, 1); the upper right pixel is transparent.
    const std::vector<QRgb> layerPixels = {0xFF808080u, 0x00000000u, 0xFF808080u, 0xFF808080u};
    struct Case {
        const char *what;
        std::vector<Item> effects;
        // Colours are sampled at pixel centres. Across two pixels these lie at 0.25 and 0.75, so
        // white to black gives 0.75 × 255 = 191, or BF, on the left and 64, or 40, on the right.
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"no overlay keeps the pixels", {}, {0xFF808080u, 0, 0xFF808080u, 0xFF808080u}},
        {"a colour overlay at 100 % over a gradient overlay at 40 % shows alone",
         {gradientOverlay(true, 40), colorOverlay(true, 100)}, {0xFF0000FFu, 0, 0xFF0000FFu, 0xFF0000FFu}},
        {"a gradient overlay runs white to black across the picture",
         {gradientOverlay(true, 100)}, {0xFFBFBFBFu, 0, 0xFFBFBFBFu, 0xFF404040u}},
        {"a pattern overlay tiles from the phase", {patternOverlay(true, 100, "opaque")},
         {0xFFFF0000u, 0, 0xFF00FF00u, 0xFF00FF00u}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The document is 2 × 2 like the layer, so layer and document coordinates agree. An empty
        // list leaves out the effects block altogether, rather than writing one without effects.
        const auto pixel = layer(c.effects.empty() ? QByteArray() : effectsBlock(true, c.effects),
                                 pixels(layerPixels), 2, 2);
        const auto graphic = convert(*pixel, patterns);
        ASSERT_TRUE(graphic);
        const qm::Image baked = picture(*graphic);
        ASSERT_EQ(baked.pixelsWide(), 2);
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t p = baked.pixelAt(i % 2, i / 2), e = c.expected[std::size_t(i)];
            // Compares alpha, red, green and blue one by one with a tolerance of 2, which allows
            // for rounding while painting. Comparing the whole numbers would let a step of one in
            // a high channel look like a large error.
            for (int shift : {24, 16, 8, 0})
                EXPECT_NEAR(int((p >> shift) & 0xFF), int((e >> shift) & 0xFF), 2) << i << " " << shift;
        }
    }
    // The master switch off bakes nothing in.
    const auto off = layer(effectsBlock(false, {colorOverlay(true, 100)}), pixels(layerPixels), 2, 2);
    const auto graphic = convert(*off);
    // Compared exactly, without tolerance: with nothing painted over them the pixels must come
    // through unchanged.
    EXPECT_EQ(picture(*graphic).pixelAt(0, 0), 0xFF808080u);

    // With a vector mask the picture fills a bezier of the mask's shape.
    const auto masked = layer(psdVectorMask(0.25, 0.25, 0.75, 0.75), pixels(layerPixels), 4, 4);
    const auto bezier = std::dynamic_pointer_cast<QMBezier>(convert(*masked));
    ASSERT_TRUE(bezier);
    // Its height depends on the canvas the importer places it on; size and left edge do not.
    EXPECT_EQ(bezier->rectInCanvasSpace().size, qm::Size(2, 2));
    // The mask runs from 0.25 to 0.75 of a 4 × 4 document, that is from 1 to 3. This gives the
    // left edge 1 and the size of 2 × 2, although the pixels themselves start at 0.
    EXPECT_EQ(bezier->rectInCanvasSpace().origin.x, 1);
    EXPECT_EQ(picture(*bezier).pixelAt(0, 0), 0xFF808080u);
}

} // namespace
