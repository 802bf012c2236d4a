// Photoshop files through the importer: the layer walk's groups and clipping, the pixels of
// pixel layers, the bitmap fallback, refusals, and whole files drawn by the canvas renderer
// against psd-tools' composite.
#include <cstring>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "codegen/core/QMCodeWarning.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "codegen/web/WebFixtureTestSupport.h"
#include "common/ExternalTool.h"
#include "platform/DrawingContext.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "import/ImportTestSupport.h"
#include "import/QMUniformTypes.h"
#include "import/psd/PSDDescriptorBytes.h"
#include "import/psd/PSDGraphicTree.h"
#include "import/psd/PSDTestWriter.h"
#include "import/psd/QMPSDImporter.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "library/QMColor.h"
#include "library/QMImage.h"
#include "platform/qt/QtImage.h"

using namespace importtest;

namespace {

// A layer of raw channel data: the compression field 0, then the plane.
PSDLayer rawPixelLayer(const char *name, int top, int left, int bottom, int right, int clipping = 0)
{
    PSDLayer layer;
    layer.name = name;
    layer.top = top, layer.left = left, layer.bottom = bottom, layer.right = right;
    layer.clipping = clipping;
    // The plane size follows from the rectangle, so a rectangle of zero size yields planes that
    // hold nothing but their two-byte compression field. Tests that want a rectangle larger than
    // its data change the rectangle after this call, which leaves the planes as they are.
    const int pixels = (bottom - top) * (right - left);
    // The order of the channels is a rule that other tests lean on: index 0 is the transparency
    // (-1), then come red, green and blue at 1, 2 and 3. The samples are 255 for the transparency
    // and 60 * (id + 1) for the colours, so red is 60, green 120 and blue 180, and a pixel reads
    // back as 0xFF3C78B4.
    for (int id : {-1, 0, 1, 2}) {
        PSDBytes plane;
        plane.u16(0).raw(QByteArray(pixels, char(id == -1 ? 255 : 60 * (id + 1))));
        layer.channels.push_back({id, plane.b});
    }
    return layer;
}

// A section divider record: 3 opens a group (it comes first, bottom up), 1 and 2 close it;
// with a blend key, the divider names it as well.
PSDLayer sectionDivider(int type, const char *name = "</Layer group>", int flags = 0, const char *blend = nullptr)
{
    PSDLayer layer;
    layer.name = name;
    // PSDLayer starts out as a 2 × 2 rectangle; a divider has no pixels, so its rectangle is
    // emptied and it gets no channels.
    layer.right = layer.bottom = 0;
    // The flags go into the layer record unchanged. The value 2 hides the group, which is how the
    // folder "Closed" comes out as "Closed(h)" in the layer walk test.
    layer.flags = flags;
    PSDBytes divider;
    divider.u32(std::uint32_t(type));
    // Without a blend key the divider holds its type alone, four bytes, and the record keeps
    // "norm". With one, the key is written twice, in the layer record and after a signature inside
    // the divider. The key has to be four characters long, trailing spaces included, because
    // neither place stores a length.
    if (blend) {
        layer.blend = blend;
        divider.tag("8BIM").tag(blend);
    }
    layer.blocks = PSDBytes().block("lsct", divider.b).b;
    return layer;
}

// A layer of one colour over its rectangle, in raw planes of the depth (16 bits: each byte
// twice), opaque.
PSDLayer colourLayer(const char *name, int top, int left, int bottom, int right, QRgb colour, int depth = 8)
{
    // Starting from a raw layer gives the rectangle and the four channel ids; just the planes are
    // then replaced.
    PSDLayer layer = rawPixelLayer(name, top, left, bottom, right);
    const int pixels = (bottom - top) * (right - left);
    // These values are in the order in which rawPixelLayer pushes its channels: transparency, red,
    // green, blue. The loop below pairs them by index, so a change to one order needs the same
    // change to the other.
    const int values[] = {255, qRed(colour), qGreen(colour), qBlue(colour)};
    for (std::size_t i = 0; i < 4; ++i) {
        QByteArray plane;
        // The sample byte is repeated for the width of the sample. At 16 bits, 128 becomes 0x8080,
        // which is 128 * 257 and thus the same share of the full range as 128 of 255. At 32 bits
        // such bytes are no useful floats, and the callers of that depth write their planes anew.
        for (int p = 0; p < pixels * depth / 8; ++p)
            plane.append(char(values[i]));
        layer.channels[i].second = PSDBytes().u16(0).raw(plane).b;
    }
    return layer;
}

// Shared steps of the importer tests. Bytes go through import to a canvas, which is then checked
// either as text (structure) or as a picture (drawn). Pictures are compared with those that
// psdTools has made from the same file, by the share of differing pixels that offShare returns.
class QMPSDImporterTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QMPSDImporter::registerImporterClass();
        QMRenderers::install();
    }

    // The data imported into a new canvas; none when the import made none.
    std::shared_ptr<QMCanvas> import(const QByteArray &psd, std::shared_ptr<RecordingDelegate> recording = nullptr)
    {
        // Callers that want to look at issues or at a failure afterwards pass their own recording;
        // the others get a fresh one, so that the canvas returned below can't stem from an earlier
        // import.
        if (!recording)
            recording = recorder();
        recording->recordProgress = false;
        // A true result says just that the data was taken on. Files that are refused pass this
        // check too: their failure reaches the recording by the time finishImports returns, and
        // the test sees it as a null canvas together with recording->failure.
        EXPECT_TRUE(QMImporter::importData(psd, QMPSDImporter::mainUTI(), *document, nullptr, {}, recording));
        finishImports();
        // The canvases are read after finishImports, since before it the import may still be under
        // way. A recording used for several imports would give the canvas of the latest one that
        // finished.
        return recording->finishedCanvases.empty() ? nullptr : recording->finishedCanvases.back();
    }

    static QString structure(const QMCanvas &canvas)
    {
        // The root group itself isn't described: its direct members are joined with spaces, in
        // their stored order, which is bottom to top as in the file. An empty canvas gives an
        // empty string.
        QStringList top;
        for (const auto &graphic : canvas.rootGroup()->shapesAndGroups())
            top << describeTree(*graphic);
        return top.join(QLatin1Char(' '));
    }

    static QImage drawn(QMCanvas &canvas)
    {
        // The whole canvas is drawn at scale 1, so one pixel stands for one unit and the picture
        // has the size of the document. Rows of the resulting image count from the top, while
        // rectangles in canvas space have y going up; tests that mix the two have to convert.
        const auto renderer = QMCanvasRenderer::rendererWithCanvas(canvas);
        const auto bitmap = renderer->bitmapForRect(qm::Rect(0, 0, canvas.width(), canvas.height()), 1,
                                                    QMCanvasRenderer::kContent);
        return bitmap ? qm::toQImage(bitmap->makeImage()) : QImage();
    }

    static bool hasPsdTools()
    {
        // The import prints nothing when it succeeds, so an empty output is the good case. That is
        // why the test is for a null result and not for an empty one.
        return QFile::exists(QStringLiteral("/usr/bin/python3")) &&
               !qmtest::runTool("/usr/bin/python3", {"-c", "import psd_tools"}).isNull();
    }

    // psd-tools' picture: the composite of the whole file, or of one layer's pixels with its
    // mask applied (index in psd-tools' descendants order).
    QImage psdTools(const QString &file, int layer = -1)
    {
        // The number in the name is the layer index plus one: the composite goes to oracle-0.png
        // and layer 0 to oracle-1.png, so the two kinds of picture don't overwrite one another.
        const QString out = path(QStringLiteral("oracle-%1.png").arg(layer + 1));
        // The composite is forced, so that psd-tools works from the layers and doesn't hand back
        // the merged image, which is all zeros in the files the tests write. For one layer the
        // mask is pasted into a plane of 255 at its offset from the layer and multiplied into the
        // alpha. Pixels outside the mask's rectangle thus keep their alpha, whatever default
        // colour the mask has.
        const QString script = layer < 0
            ? QStringLiteral("import sys\nfrom psd_tools import PSDImage\n"
                             "PSDImage.open(sys.argv[1]).composite(force=True).convert('RGBA').save(sys.argv[2])\n")
            : QStringLiteral("import sys\nfrom psd_tools import PSDImage\n"
                             "l = list(PSDImage.open(sys.argv[1]).descendants())[%1]\n"
                             "i = l.topil().convert('RGBA')\n"
                             "if l.has_mask():\n"
                             "    from PIL import ImageChops\n"
                             "    m = l.mask; b = m.bbox; a = i.getchannel('A'); mk = m.topil()\n"
                             "    full = a.copy(); full.paste(255, (0, 0) + a.size)\n"
                             "    full.paste(mk, (b[0] - l.left, b[1] - l.top))\n"
                             "    i.putalpha(ImageChops.multiply(a, full))\n"
                             "i.save(sys.argv[2])\n").arg(layer);
        // A failed script gives a null image, which callers notice when they compare sizes.
        if (qmtest::runTool("/usr/bin/python3", {"-c", script, file, out}).isNull())
            return {};
        return QImage(out);
    }

    // The share of pixels whose premultiplied channels differ by more than the tolerance.
    static double offShare(const QImage &a0, const QImage &b0, int tolerance)
    {
        // Premultiplied channels make the colour of a fully transparent pixel count as 0, so two
        // pictures that differ just in such unseen colours are equal. Both are brought to one
        // format first, whatever the renderer and the PNG reader delivered.
        const QImage a = a0.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = b0.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        qint64 off = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                // One channel beyond the tolerance is enough to count the pixel, and it counts
                // once however many channels are off. The comparison is strict: with a tolerance
                // of 6 a difference of 6 passes and one of 7 doesn't. The loops run over the size
                // of the first image, so the sizes have to be compared before the call.
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                    std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                    ++off;
            }
        // The lower bound of 1 keeps an image without pixels from dividing by zero; its share is
        // 0.
        return double(off) / double(std::max(1, a.width() * a.height()));
    }
};

// The expected strings use describeTree's notation. In them ~1 is a multiplying group, ~2 a
// screening one, and ~20 the group that holds clipped layers next to their base. A plain layer has
// no blend mode of its own in this notation, so a multiplying layer M shows up inside a group, as
// in Group 3~1[M].
TEST_F(QMPSDImporterTest, LayerWalkBuildsGroupsAndClippingGroups)
{
    // The key is written to the record without a length, so it has to be padded to four
    // characters, as in "mul ".
    const auto blended = [](const char *name, const char *key) {
        PSDLayer layer = rawPixelLayer(name, 0, 0, 2, 2);
        layer.blend = key;
        return layer;
    };
    // Top divider of a pass-through group at an opacity of 128 out of 255. The translucency is
    // what matters: at full opacity such a group can be dissolved into the level outside it, at
    // half opacity it has to stay.
    const auto halfPass = [](const char *name) {
        PSDLayer top = sectionDivider(1, name, 0, "pass");
        top.opacity = 128;
        return top;
    };
    struct Case {
        const char *what;
        std::vector<PSDLayer> layers;
        const char *structure;
    };
    // Layers are listed bottom up, as the file stores them. A group therefore begins with its
    // unnamed divider of type 3, then come its members, and the divider that carries its name,
    // flags and blend key stands last.
    const Case cases[] = {
        {"open and closed folders, the closed one hidden",
         {sectionDivider(3), rawPixelLayer("A", 0, 0, 2, 2), sectionDivider(1, "Open"), sectionDivider(3), rawPixelLayer("B", 0, 0, 2, 2),
          sectionDivider(2, "Closed", 2)},
         "Open[A] Closed(h)[B]"},
        {"two clipped layers over one base stay below the next layer",
         {rawPixelLayer("Base", 0, 0, 2, 2), rawPixelLayer("C1", 0, 0, 2, 2, 1), rawPixelLayer("C2", 0, 0, 2, 2, 1),
          rawPixelLayer("Next", 0, 0, 2, 2)},
         "Group 2[Base Group~20[C1 C2]] Next"},
        {"a clipped layer after a divider stays unclipped",
         {sectionDivider(3), rawPixelLayer("X", 0, 0, 2, 2, 1), sectionDivider(1, "G")},
         "G[X]"},
        {"taken names get the next free one",
         {rawPixelLayer("Same", 0, 0, 2, 2), rawPixelLayer("Same", 0, 0, 2, 2), sectionDivider(3), sectionDivider(1, "Same")},
         "Same Same 2 Same 3[]"},
        {"nested groups go into the outer group",
         {sectionDivider(3), sectionDivider(3), rawPixelLayer("A", 0, 0, 2, 2), sectionDivider(1, "Inner"), sectionDivider(1, "Outer")},
         "Outer[Inner[A]]"},
        {"groups left open keep their layers",
         {rawPixelLayer("Below", 0, 0, 2, 2), sectionDivider(3), rawPixelLayer("A", 0, 0, 2, 2)},
         "Below Group 2[A]"},
        {"a layer clipped to a group has the group for its base",
         {sectionDivider(3), rawPixelLayer("A", 0, 0, 2, 2), sectionDivider(1, "G"), rawPixelLayer("C", 0, 0, 2, 2, 1)},
         "Group 3[G[A] Group 2~20[C]]"},
        {"a pass-through group gives its blending layers to the level outside it",
         {sectionDivider(3), blended("M", "mul "), rawPixelLayer("N", 0, 0, 2, 2), sectionDivider(1, "P", 0, "pass")},
         "Group 3~1[M] N"},
        {"a translucent pass-through group whose layers overlap stays",
         {sectionDivider(3), blended("M", "mul "), rawPixelLayer("N", 0, 0, 2, 2),
          [&] {
              // Same layers as in the case before, which gives them to the outer level; the
              // opacity alone makes the difference. Fading two overlapping layers one by one isn't
              // the same as fading their combined result, so the group is kept. Nothing lies below
              // it here, hence no backdrop is expected.
              PSDLayer top = sectionDivider(1, "P", 0, "pass");
              top.opacity = 128;
              return top;
          }()},
         "P[Group 3~1[M] N]"},
        {"a translucent pass-through group whose layers overlap holds a copy of what lies below them",
         {rawPixelLayer("Below", 0, 0, 2, 2), sectionDivider(3), blended("M", "mul "), rawPixelLayer("N", 0, 0, 2, 2),
          halfPass("P")},
         "Below P[Backdrop of P[Bounds of P Below 2] Group 3~1[M] N]"},
        {"inside a pass-through group, the copy holds what lies below both",
         {rawPixelLayer("Below", 0, 0, 2, 2), sectionDivider(3), rawPixelLayer("A", 0, 0, 2, 2), sectionDivider(3),
          blended("M", "mul "), rawPixelLayer("N", 0, 0, 2, 2), halfPass("P"), sectionDivider(1, "O", 0, "pass")},
         "Below O[A P[Backdrop of P[Bounds of P Below 2 A 2] Group 4~1[M] N]]"},
        {"inside a group of normal mode, what lies below the group is left out",
         {rawPixelLayer("Below", 0, 0, 2, 2), sectionDivider(3), rawPixelLayer("A", 0, 0, 2, 2), sectionDivider(3),
          blended("M", "mul "), rawPixelLayer("N", 0, 0, 2, 2), halfPass("P"), sectionDivider(1, "O", 0, "norm")},
         "Below O[A P[Backdrop of P[Bounds of P A 2] Group 4~1[M] N]]"},
        {"inside a pass-through group that a layer is clipped to, nothing is copied",
         {rawPixelLayer("Below", 0, 0, 2, 2), sectionDivider(3), sectionDivider(3), blended("M", "mul "),
          rawPixelLayer("N", 0, 0, 2, 2), halfPass("P"), sectionDivider(1, "O", 0, "pass"),
          rawPixelLayer("C", 0, 0, 2, 2, 1)},
         "Below Group 6[O[P[Group 4~1[M] N]] Group 5~20[C]]"},
        {"a pass-through group of normal layers stays",
         {sectionDivider(3), rawPixelLayer("N", 0, 0, 2, 2), sectionDivider(1, "P", 0, "pass")}, "P[N]"},
        {"a pass-through group that a layer is clipped to stays",
         {sectionDivider(3), blended("M", "mul "), sectionDivider(1, "P", 0, "pass"),
          rawPixelLayer("C", 0, 0, 2, 2, 1)},
         "Group 5[P[Group 3~1[M]] Group 4~20[C]]"},
        {"a group's own blend mode lands on it",
         {sectionDivider(3), rawPixelLayer("N", 0, 0, 2, 2), sectionDivider(1, "S", 0, "scrn")}, "S~2[N]"},
    };
    // The cases are imported one after another into the same document, each into a canvas of its
    // own, and the trace names the case that fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PSDDocument doc;
        doc.layers = c.layers;
        const auto canvas = import(psdDocument(doc));
        ASSERT_TRUE(canvas);
        EXPECT_EQ(structure(*canvas), QString::fromLatin1(c.structure));
    }
}

TEST_F(QMPSDImporterTest, PixelLayerImagesApplyTheirMaskAndToleratePlanesThatFallShort)
{
    // Two rows of four columns, so its planes have eight samples. The alpha of 200, in place of
    // 255, shows whether the mask is multiplied into the transparency or replaces it.
    PSDLayer masked = rawPixelLayer("Masked", 0, 0, 2, 4);
    masked.channels[0].second = PSDBytes().u16(0).raw(QByteArray(8, char(200))).b;
    // A 2 × 1 mask of value 128 over the layer's middle columns of the top row.
    masked.mask = PSDBytes().rect(0, 1, 1, 3).u8(255).u8(0).u16(0).b;
    // The plane of a mask covers the mask's own rectangle and not the layer's: one row of two
    // columns, thus two samples.
    masked.channels.push_back({-2, PSDBytes().u16(0).raw(QByteArray(2, char(128))).b});
    // The transparency channel is the first one rawPixelLayer pushes, so erasing the front leaves
    // red, green and blue. A layer without it has to come out opaque.
    PSDLayer opaque = rawPixelLayer("Opaque", 0, 0, 2, 2);
    opaque.channels.erase(opaque.channels.begin()); // no transparency channel
    PSDLayer shortPlane = rawPixelLayer("Short", 0, 0, 2, 2);
    // Index 1 is the red plane. It gets two of the four samples that a 2 × 2 layer needs: the
    // upper row is 90 and the lower row has no data.
    shortPlane.channels[1].second = PSDBytes().u16(0).raw(QByteArray(2, char(90))).b;
    // Planes that hold nothing of a layer of a hundred million pixels: nothing is allocated for it.
    PSDLayer hollow;
    // The rectangle claims 10000 × 10000 pixels, yet the four planes consist of their compression
    // field alone.
    hollow.name = "Hollow";
    hollow.bottom = hollow.right = 10000;
    for (int id : {-1, 0, 1, 2})
        hollow.channels.push_back({id, PSDBytes().u16(0).b});
    // The same large rectangle with no channels at all, which has to end in a null image as well.
    PSDLayer bare = hollow;
    bare.channels.clear();
    PSDDocument doc;
    doc.layers = {masked, opaque, shortPlane, rawPixelLayer("Empty", 1, 1, 1, 1), hollow, bare};
    // The reader is used directly, without the importer, because the images of single layers are
    // what is checked here.
    const QMPhotoshopDocument psd(psdDocument(doc));
    // Layers without a usable picture still count: the reader keeps six layers in file order, and
    // the indices below rely on that.
    ASSERT_EQ(psd.getLayers().size(), 6u);
    EXPECT_TRUE(psd.getLayers()[4]->image().isNull());
    EXPECT_TRUE(psd.getLayers()[5]->image().isNull());

    const qm::Image &m = psd.getLayers()[0]->image();
    ASSERT_EQ(m.pixelsWide(), 4);
    // The mask covers columns 1 and 2 of the top row. There the alpha is 200 * 128 / 255 = 100.4,
    // read back as 100. Columns 0 and 3 lie outside the mask, whose default colour is 255, and
    // keep 200.
    const int alphas[] = {200, 100, 100, 200};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(int(m.pixelAt(x, 0) >> 24), alphas[x]) << x;
    EXPECT_EQ(int(m.pixelAt(1, 1) >> 24), 200); // below the mask's rectangle

    const qm::Image &o = psd.getLayers()[1]->image();
    EXPECT_TRUE(o.isOpaque());
    // Alpha 255 and the samples 60, 120 and 180 that rawPixelLayer writes: 0x3C, 0x78 and 0xB4.
    EXPECT_EQ(o.pixelAt(1, 1), 0xFF3C78B4u);

    const qm::Image &s = psd.getLayers()[2]->image();
    // What the short red plane holds is used, and the samples it lacks read as 0; the layer isn't
    // refused for it.
    EXPECT_EQ((s.pixelAt(1, 0) >> 16) & 0xFF, 90u);
    EXPECT_EQ((s.pixelAt(0, 1) >> 16) & 0xFF, 0u);

    EXPECT_TRUE(psd.getLayers()[3]->image().isNull());
}

// Groups opened deeper than the bound add no level: their layers join the deepest group, and
// the walk stays linear however many dividers the file holds.
TEST_F(QMPSDImporterTest, GroupsNestNoDeeperThanTheBound)
{
    PSDDocument doc;
    // A hundred groups more than the bound are opened, so the walk has to remember the surplus
    // ones: their closing dividers still follow and mustn't close a real group too early.
    const std::size_t opened = QMPSDImporter::kMaxGroupDepth + 100;
    for (std::size_t i = 0; i < opened; ++i)
        doc.layers.push_back(sectionDivider(3));
    // This layer is read while the surplus groups are open, so it belongs in the deepest group
    // that really exists.
    doc.layers.push_back(rawPixelLayer("Deep", 0, 0, 2, 2));
    // Closing the groups opened past the bound, and ten more: the file leaves the rest open.
    for (std::size_t i = 0; i < 110; ++i)
        doc.layers.push_back(sectionDivider(1, "Closed"));
    // By now 110 groups have been closed: the first hundred closings use up the surplus, and the
    // last ten close real groups. This layer lands above them, on a level ten below the bound,
    // after the group that was closed there.
    doc.layers.push_back(rawPixelLayer("Shallow", 0, 0, 2, 2));
    const auto canvas = import(psdDocument(doc));
    ASSERT_TRUE(canvas);
    std::size_t depth = 0;
    const QMGraphic *graphic = canvas->rootGroup()->shapesAndGroups().front().get();
    // Following the first member leads down the chain of nested groups, because "Shallow" comes
    // after its neighbouring group and so is never the first. The loop ends at a graphic that
    // isn't a group. It needs each group on the way to have a member, as front() on an empty list
    // is undefined.
    while (const QMGroup *group = const_cast<QMGraphic *>(graphic)->asGroup()) {
        ++depth;
        graphic = group->shapesAndGroups().front().get();
    }
    // Exactly the bound: fewer levels would mean that real groups were lost, more that the surplus
    // ones were built.
    EXPECT_EQ(depth, QMPSDImporter::kMaxGroupDepth);
    EXPECT_EQ(graphic->name(), "Deep");
}

TEST_F(QMPSDImporterTest, PixelLayersBecomePicturesNamedAfterTheirLayer)
{
    PSDDocument doc;
    doc.width = 10, doc.height = 8;
    // "Sky" is five pixels wide and four high, away from the document's edges, so that a mix-up of
    // width and height or of the directions of y shows. "Gone" has a rectangle of zero size.
    doc.layers = {rawPixelLayer("Sky", 1, 3, 5, 8), rawPixelLayer("Gone", 1, 1, 1, 1)};
    doc.layers[0].opacity = 128;
    const auto canvas = import(psdDocument(doc));
    ASSERT_TRUE(canvas);
    const auto &members = canvas->rootGroup()->shapesAndGroups();
    ASSERT_EQ(members.size(), 2u);
    QMGroup *group = members[0]->asGroup();
    ASSERT_TRUE(group);
    // The layer's opacity of 128 out of 255 isn't put into the picture: it becomes the alpha of a
    // group around it, which is why the first member is a group here.
    EXPECT_NEAR(group->alpha(), 128.0 / 255, 1e-9);
    auto *picture = dynamic_cast<QMPathGraphic *>(group->shapesAndGroups().front().get());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->fill()->name(), QStringLiteral("Sky Image"));
    const qm::Rect rect = picture->rectInCanvasSpace();
    // The top is 1 and the bottom 5 in a document 8 high, so the lower edge is at 8 - 5 = 3 when y
    // goes up.
    EXPECT_EQ(rect, qm::Rect(3, 3, 5, 4)); // y up from the bottom
    // A layer of zero size is a shape without fill.
    auto *empty = dynamic_cast<QMPathGraphic *>(members[1].get());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->fill()->isNull());
}

// "SoCo" of a colour out of 255, as its block's content.
QByteArray solidColorBlock(int red, int green, int blue)
{
    // The descriptor is spelled out in bytes. The counts before the items have to match what
    // follows: one item, "Clr ", which is an object of class "RGBC" with three doubles. A
    // four-character key written by id has a zero length in front of it, while a type code written
    // by tag stands bare. The empty name is a length of 1 and a single zero character.
    PSDBytes d;
    d.u32(16).unicode(QString(QChar(0))).id("null").u32(1).id("Clr ").tag("Objc");
    d.unicode(QString(QChar(0))).id("RGBC").u32(3).id("Rd  ").tag("doub").dbl(red).id("Grn ").tag("doub").dbl(green);
    d.id("Bl  ").tag("doub").dbl(blue);
    return PSDBytes().block("SoCo", d.b).b;
}

// A colour fill layer whose record leaves its rectangle empty, as 32-bit files have them.
PSDLayer fillLayerWithoutPixels(const char *name, int red, int green, int blue)
{
    PSDLayer layer;
    layer.name = name;
    // The rectangle and the planes are both empty, so the colour in the block is the one source of
    // what the layer shows.
    layer.bottom = layer.right = 0;
    for (int id : {-1, 0, 1, 2})
        layer.channels.push_back({id, PSDBytes().u16(0).b});
    layer.blocks = solidColorBlock(red, green, blue);
    return layer;
}

TEST_F(QMPSDImporterTest, FillLayersBecomeShapesWithTheirFill)
{
    // A pattern fill that names its pattern by identifier. The document written here has no
    // patterns, so the lookup has to fail without failing the import.
    PSDBytes unknownPattern;
    unknownPattern.u32(16).unicode(QString(QChar(0))).id("null").u32(1).id("Ptrn").tag("Objc");
    unknownPattern.unicode(QString(QChar(0))).id("Ptrn").u32(1).id("Idnt").tag("TEXT").unicode("no-such-pattern");
    struct Case {
        const char *what;
        QByteArray blocks;
        int opacity;
        const char *structure;
        double alpha; // of the fill colour; -1: no colour
    } cases[] = {
        {"a plain colour fill layer is one shape", solidColorBlock(255, 0, 0), 255, "Fill", 1},
        {"fill opacity replaces the colour's alpha",
         solidColorBlock(255, 0, 0) + PSDBytes().block("iOpa", PSDBytes().u8(128).u32(0).b).b, 255, "Fill", 128.0 / 255},
        {"opacity 128 is a group's alpha", solidColorBlock(255, 0, 0), 128, "Group[Fill]", 1},
        {"a pattern the document lacks leaves no fill", PSDBytes().block("PtFl", unknownPattern.b).b, 255, "Fill", -1},
    };
    // Two kinds of opacity are told apart. Fill opacity ends up in the colour, as alpha 128 / 255,
    // and the shape stays alone. Layer opacity leaves the colour at alpha 1 and wraps the shape in
    // a group.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PSDLayer layer;
        layer.name = "Fill";
        layer.blocks = c.blocks;
        layer.opacity = c.opacity;
        PSDDocument doc;
        doc.layers = {layer};
        const auto canvas = import(psdDocument(doc));
        ASSERT_TRUE(canvas);
        // The cases share a document, whose names count on from case to case.
        const QRegularExpression counted(QStringLiteral(" \\d+"));
        EXPECT_EQ(structure(*canvas).remove(counted), QString::fromLatin1(c.structure));
        // The shape is either the top graphic or, when the layer's opacity made a group, the first
        // member of that group.
        QMGraphic *graphic = canvas->rootGroup()->shapesAndGroups().front().get();
        if (QMGroup *group = graphic->asGroup())
            graphic = group->shapesAndGroups().front().get();
        auto *shape = dynamic_cast<QMPathGraphic *>(graphic);
        ASSERT_TRUE(shape);
        // The cast gives null for a fill that isn't a colour. That is expected in the case marked
        // with -1, so the pointer is tested after that case has been dealt with.
        auto *color = dynamic_cast<QMColor *>(shape->fill().get());
        if (c.alpha < 0) {
            EXPECT_TRUE(shape->fill()->isNull());
            continue;
        }
        ASSERT_TRUE(color);
        EXPECT_EQ(QString(color->name()).remove(counted), QStringLiteral("Fill Color"));
        EXPECT_NEAR(color->nsColor().red, 1, 1e-9);
        EXPECT_NEAR(color->nsColor().alpha, c.alpha, 1e-6);
    }
}

TEST_F(QMPSDImporterTest, ShapeLayersLandWhereTheirVectorMaskIs)
{
    // A shape layer and a pixel layer over the same rectangle (top, left, bottom, right) of
    // square documents.
    struct Case {
        int size, top, left, bottom, right;
    } cases[] = {{32, 4, 8, 20, 24}, {200, 22, 40, 190, 160}, {256, 0, 0, 256, 128}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        // The division has to be done in doubles: with integers 4 / 32 would be 0, while the mask
        // needs 0.125.
        const double size = c.size;
        PSDLayer shape;
        shape.name = "Shape";
        // The record keeps its default rectangle of 2 × 2, so the shape can get its place from
        // nothing but the vector mask. The writer rounds fractions to steps of 1 / 2^24. For 22 /
        // 200 that isn't exact, but in a document 200 wide the error stays below 0.00001 and thus
        // far below the tolerance of 0.001.
        shape.blocks = solidColorBlock(255, 0, 0) + psdVectorMask(c.top / size, c.left / size, c.bottom / size,
                                                                   c.right / size);
        PSDDocument doc;
        doc.width = doc.height = c.size;
        doc.layers = {shape, rawPixelLayer("Pixels", c.top, c.left, c.bottom, c.right)};
        const auto canvas = import(psdDocument(doc));
        ASSERT_TRUE(canvas);
        const auto &members = canvas->rootGroup()->shapesAndGroups();
        ASSERT_EQ(members.size(), 2u);
        // y up from the bottom of the document
        const qm::Rect expected(c.left, c.size - c.bottom, c.right - c.left, c.bottom - c.top);
        // Both layers are held to the same rectangle, so the shape's position is checked against
        // that of a pixel layer as well as against the numbers. For the first case it is x 8, y 32
        // - 20 = 12, and 16 by 16.
        for (const auto &graphic : members) {
            SCOPED_TRACE(graphic->name().toStdString());
            const qm::Rect rect = graphic->rectInCanvasSpace();
            EXPECT_NEAR(rect.minX(), expected.minX(), 1e-3);
            EXPECT_NEAR(rect.minY(), expected.minY(), 1e-3);
            EXPECT_NEAR(rect.width(), expected.width(), 1e-3);
            EXPECT_NEAR(rect.height(), expected.height(), 1e-3);
        }
    }
}

// "lfx2" with a colour overlay of blue at the opacity (percent) and blend key.
QByteArray colorOverlayBlock(bool master, bool enabled, double opacity, const char *mode = "Nrml")
{
    PSDBytes d;
    // Two items follow, the master switch and the overlay "SoFi". The overlay announces four:
    // enabled, blend mode, colour and opacity. An item added below has to be counted in the
    // matching number, or the reader would take its bytes for something else.
    d.u32(0).u32(16).unicode(QString(QChar(0))).id("null").u32(2);
    // With 14 characters this identifier is written with its real length; the length 0 is kept for
    // those of four characters.
    d.id("masterFXSwitch").tag("bool").u8(master);
    d.id("SoFi").tag("Objc").unicode(QString(QChar(0))).id("SoFi").u32(4);
    d.id("enab").tag("bool").u8(enabled);
    d.id("Md  ").tag("enum").id("BlnM").id(mode);
    d.id("Clr ").tag("Objc").unicode(QString(QChar(0))).id("RGBC").u32(3);
    d.id("Rd  ").tag("doub").dbl(0).id("Grn ").tag("doub").dbl(0).id("Bl  ").tag("doub").dbl(255);
    d.id("Opct").tag("UntF").tag("#Prc").dbl(opacity);
    return PSDBytes().block("lfx2", d.b).b;
}

TEST_F(QMPSDImporterTest, ColourOverlaysStackAboveFillLayers)
{
    // A solid overlay hides the fill completely, so the fill is left out and no group is needed.
    // The cases at 99.95 and 99 percent lie on the two sides of the point from which an overlay
    // counts as solid. An overlay that is switched off is still imported, as a hidden graphic over
    // the fill.
    struct Case {
        const char *what;
        QByteArray effects;
        const char *structure;
    } cases[] = {
        {"a solid overlay stands alone", colorOverlayBlock(true, true, 100), "Fill ColorOverlay"},
        {"a nearly opaque overlay is solid", colorOverlayBlock(true, true, 99.95), "Fill ColorOverlay"},
        {"an overlay at 99 % lies over the fill", colorOverlayBlock(true, true, 99),
         "Group[Fill Fill ColorOverlay]"},
        {"a disabled overlay is a hidden graphic", colorOverlayBlock(true, false, 100),
         "Group[Fill Fill ColorOverlay(h)]"},
        {"the master switch off hides it too", colorOverlayBlock(false, true, 100),
         "Group[Fill Fill ColorOverlay(h)]"},
        {"a multiplying overlay is grouped for its blend mode", colorOverlayBlock(true, true, 100, "Mltp"),
         "Group[Fill Group~1[Fill ColorOverlay]]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PSDLayer layer;
        layer.name = "Fill";
        // A red fill under a blue overlay; the layer gets its effects as a further block after the
        // fill's.
        layer.blocks = solidColorBlock(255, 0, 0) + c.effects;
        PSDDocument doc;
        doc.layers = {layer};
        const auto canvas = import(psdDocument(doc));
        ASSERT_TRUE(canvas);
        // The numbers that names get when they are already taken in the shared document are cut
        // out, so the expected strings don't depend on the order of the cases.
        const QRegularExpression counted(QStringLiteral(" \\d+"));
        EXPECT_EQ(structure(*canvas).remove(counted), QString::fromLatin1(c.structure));
    }
}

// An opaque red pixel layer whose upper row is transparent, under a blue overlay at 50 %: the
// lower row turns purple, the upper one stays transparent.
TEST_F(QMPSDImporterTest, PixelLayersTakeTheirColourOverlayWhereTheyHavePixels)
{
    PSDLayer layer;
    layer.name = "Tinted";
    layer.bottom = 2, layer.right = 2;
    // The lengths are given because the data has zero bytes: without them the alpha plane would
    // end at its first byte. The samples run row by row, so the first two alphas belong to the
    // upper row.
    const QByteArray red("\xFF\xFF\xFF\xFF", 4), none(4, '\0'), alpha("\x00\x00\xFF\xFF", 4);
    layer.channels = {{-1, PSDBytes().u16(0).raw(alpha).b}, {0, PSDBytes().u16(0).raw(red).b},
                      {1, PSDBytes().u16(0).raw(none).b}, {2, PSDBytes().u16(0).raw(none).b}};
    layer.blocks = colorOverlayBlock(true, true, 50);
    PSDDocument doc;
    doc.width = 2, doc.height = 2;
    doc.layers = {layer};
    const auto canvas = import(psdDocument(doc));
    ASSERT_TRUE(canvas);
    // Format_ARGB32 isn't premultiplied, so the colours can be read without regard to the alpha.
    const QImage mine = drawn(*canvas).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(mine.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(mine.pixel(1, 0)), 0);
    const QRgb tinted = mine.pixel(0, 1);
    EXPECT_EQ(qAlpha(tinted), 255);
    // Half of red and half of blue: 255 * 0.5 = 127.5 in both channels. The tolerance leaves room
    // for either rounding.
    EXPECT_NEAR(qRed(tinted), 128, 2);
    EXPECT_NEAR(qBlue(tinted), 127, 2);
}

TEST_F(QMPSDImporterTest, LayerlessFilesImportTheirMergedImageAsABitmap)
{
    // 3 × 2 planes, raw and PackBits (each row one literal run).
    const QByteArray red("\x10\x20\x30\x40\x50\x60", 6), green("\x90\x80\x70\x60\x50\x40", 6),
        blue("\x00\xFF\x00\xFF\x00\xFF", 6);
    PSDDocument doc;
    doc.width = 3, doc.height = 2;
    // With no layers and no global blocks the layer section is written with the length 0, and the
    // document ends there. That is where the merged image begins, so it can simply be appended.
    const QByteArray header = psdDocument(doc);
    PSDBytes raw;
    raw.raw(header).u16(0).raw(red).raw(green).raw(blue);
    PSDBytes rle;
    // In the PackBits form a table of byte counts comes before the data, one entry for each row of
    // each plane: 3 planes of 2 rows make 6 entries. An entry is 4 here: one header byte and three
    // samples.
    rle.raw(header).u16(1);
    for (int row = 0; row < 6; ++row)
        rle.u16(4);
    // A header byte of n from 0 to 127 announces n + 1 literal bytes, so 2 stands for the three
    // samples of a row.
    for (const QByteArray *plane : {&red, &green, &blue})
        for (int row = 0; row < 2; ++row)
            rle.u8(2).raw(plane->mid(row * 3, 3));
    // Both files hold the same pixels and have to give the same canvas and the same single issue,
    // which tells the user that the layers are missing.
    for (const QByteArray &file : {raw.b, rle.b}) {
        auto recording = recorder();
        const auto canvas = import(file, recording);
        ASSERT_TRUE(canvas);
        ASSERT_EQ(recording->lastIssues.size(), 1u);
        EXPECT_EQ(recording->lastIssues[0].type(), QStringLiteral("Fallback"));
        EXPECT_EQ(recording->lastIssues[0].message(), QStringLiteral("Imported as bitmap image."));
        const QImage mine = drawn(*canvas).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(mine.size(), QSize(3, 2));
        // The samples are stored row by row from the top: index 4 is column 1 of row 1.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(mine.pixel(i % 3, i / 3), qRgb(std::uint8_t(red[i]), std::uint8_t(green[i]), std::uint8_t(blue[i])))
                << i;
        // ImageMagick is a second opinion where it is installed, and the test goes on without it.
        // The suffix [0] picks the first picture of the file, the merged one, and a tolerance of 0
        // demands equal pixels.
        if (qmtest::hasTool("convert")) {
            const QString file0 = write(QStringLiteral("flat.psd"), file);
            const QString out = path(QStringLiteral("flat.png"));
            ASSERT_FALSE(qmtest::runTool("convert", {file0 + QStringLiteral("[0]"), out}).isNull());
            EXPECT_EQ(offShare(mine, QImage(out), 0), 0.0);
        }
    }
    // Dropped on a canvas, the picture lands in it.
    const std::size_t canvases = desk->canvases().size();
    // The import is started directly, because the helper passes no canvas to import into. The
    // canvas meant here isn't that of the loop, which has gone out of scope, but the one that the
    // test support code provides.
    auto recording = recorder();
    ASSERT_TRUE(QMImporter::importData(raw.b, QMPSDImporter::mainUTI(), *document, canvas, {}, recording));
    finishImports();
    // The picture went into the given canvas, so the number of canvases stays as it was before the
    // import.
    EXPECT_EQ(desk->canvases().size(), canvases);
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().front()->rectInCanvasSpace().size, qm::Size(3, 2));
}

TEST_F(QMPSDImporterTest, TakesPhotoshopFilesAndPasteboardDataFirst)
{
    // The type can be reached from a file's extension or from a MIME type, and both ways have to
    // lead to the same importer.
    for (const QString &type : {QMUniformTypes::typeForExtension(QStringLiteral("psd")),
                                QMUniformTypes::typeForMimeType(QStringLiteral("image/vnd.adobe.photoshop"))}) {
        const QMImporter::Class *importer = QMImporter::importerSubclassForUTI(type);
        ASSERT_TRUE(importer) << qPrintable(type);
        EXPECT_EQ(importer->name, QMPSDImporter::className());
        EXPECT_EQ(importer->order, 1);
    }
}

TEST_F(QMPSDImporterTest, RefusesOtherColourModesAndUndoRemovesAnImport)
{
    PSDDocument cmyk;
    cmyk.mode = 4;
    auto recording = recorder();
    // No canvas comes back, although the helper also checks that the data was taken on: the colour
    // mode is refused during the import, and the cause is in the recording.
    EXPECT_FALSE(import(psdDocument(cmyk), recording));
    ASSERT_TRUE(recording->failure);
    EXPECT_EQ(recording->failure->message(), QStringLiteral("Color modes other than RGB are not supported"));

    // A layered file and one imported as a bitmap.
    PSDDocument layered;
    layered.layers = {rawPixelLayer("A", 0, 0, 2, 2)};
    PSDDocument flat;
    flat.width = 1, flat.height = 1;
    // The three bytes of the 1 × 1 picture are passed as a plain string, which works because none
    // of them is zero; a zero byte would end the string early.
    const QByteArray files[] = {psdDocument(layered), psdDocument(flat) + PSDBytes().u16(0).raw("\x10\x20\x30").b};
    for (const QByteArray &file : files) {
        // Counted anew for each file, so the second round doesn't depend on what the first one
        // left behind.
        const std::size_t before = desk->canvases().size();
        ASSERT_TRUE(import(file));
        EXPECT_EQ(desk->canvases().size(), before + 1);
        EXPECT_FALSE(document->library()->images().empty());
        // The event group is closed before the undo, so that a single undo takes back the whole
        // import. Both the canvas and the images that the import put in the library have to go
        // with it.
        closeEventGroup();
        document->undoManager()->undo();
        EXPECT_EQ(desk->canvases().size(), before);
        EXPECT_TRUE(document->library()->images().empty());
    }
}

// What lies below a translucent pass-through group is copied into it: the copies, remade
// shape layers among them, go with an undo of the import, and one import copies no more than
// its budget, saying how many groups it left without.
TEST_F(QMPSDImporterTest, CopiesBelowPassThroughGroupsAreBoundedAndUndoneWithTheImport)
{
    PSDLayer multiply = rawPixelLayer("M", 0, 0, 2, 2);
    multiply.blend = "mul ";
    PSDLayer pass = sectionDivider(1, "P", 0, "pass");
    pass.opacity = 128;
    // Bottom up: the divider that opens the group, two overlapping layers of which the first
    // multiplies, and the translucent top divider. Overlap, blending and translucency together
    // make the group keep its level and need a copy of what lies below it.
    const std::vector<PSDLayer> group = {sectionDivider(3), multiply, rawPixelLayer("N", 0, 0, 2, 2), pass};

    PSDLayer shape;
    shape.name = "Shape";
    shape.top = 0, shape.left = 0, shape.bottom = 2, shape.right = 2;
    // The block gives the layer a library colour and a path, so the copy in the backdrop is a
    // shape that has to be made anew, and not a second use of a picture. The vector mask spans the
    // whole document.
    shape.blocks = solidColorBlock(255, 0, 0) + psdVectorMask(0, 0, 1, 1);
    PSDDocument doc;
    doc.layers = {shape};
    doc.layers.insert(doc.layers.end(), group.begin(), group.end());
    const std::size_t before = desk->canvases().size();
    const auto canvas = import(psdDocument(doc));
    ASSERT_TRUE(canvas);
    // The backdrop is the first member of P, below the layers that blend with it, and it holds a
    // bounds graphic followed by the copy of the shape.
    EXPECT_EQ(structure(*canvas), QStringLiteral("Shape P[Backdrop of P[Bounds of P Shape 3] Group 3~1[M] N]"));
    closeEventGroup();
    document->undoManager()->undo();
    EXPECT_EQ(desk->canvases().size(), before);
    // Images and colours are both checked: the pixel layers leave images in the library, the shape
    // layer a colour.
    EXPECT_TRUE(document->library()->images().empty());
    EXPECT_TRUE(document->library()->colors().empty());

    // The first group copies half the budget; the next two would copy more than the rest.
    PSDDocument many;
    // One layer more than half the budget. Two copies of these layers can't fit: with a budget of
    // 100 there are 51 layers, the first copy leaves 49, and the next group would need at least
    // 51.
    for (std::size_t i = 0; i <= QMPSDImporter::kMaxBackdropGraphics / 2; ++i)
        many.layers.push_back(rawPixelLayer("L", 0, 0, 1, 1));
    for (int i = 0; i < 3; ++i)
        many.layers.insert(many.layers.end(), group.begin(), group.end());
    auto recording = recorder();
    const auto crowded = import(psdDocument(many), recording);
    ASSERT_TRUE(crowded);
    QStringList backdrops;
    // Just the first member of each group is looked at, since a backdrop lies below the group's
    // own layers. The plain layers aren't groups and are passed over, and a group that got no
    // backdrop shows its multiplying layer's group there, which the filter drops.
    for (const auto &graphic : crowded->rootGroup()->shapesAndGroups())
        if (const QMGroup *member = graphic->asGroup(); member && !member->shapesAndGroups().empty())
            backdrops << member->shapesAndGroups().front()->name();
    EXPECT_EQ(backdrops.filter(QStringLiteral("Backdrop of")).size(), 1) << backdrops.join(QLatin1Char(',')).toStdString();
    QStringList messages;
    for (const QMImportIssue &issue : recording->lastIssues)
        messages << issue.message();
    // The two groups that went without are reported in one message that counts them, not in a
    // message each.
    EXPECT_EQ(messages, QStringList{QStringLiteral("2 translucent pass-through groups blend only among their own "
                                                   "layers: what lies below them was too much to copy.")});
}

// A translucent pass-through group of shape layers that blend where they overlap, over a shape
// layer and a colour fill layer, in a document of the size of a cell of the Chromium sheet.
PSDDocument passThroughOverShapes()
{
    // The place is given in fractions of the document. The vector mask keeps them as they are,
    // while the record's rectangle is cut down to whole pixels, so the two can differ by a part of
    // a pixel at the edges.
    const auto shapeLayer = [](const char *name, double top, double left, double bottom, double right,
                               QRgb colour, const char *blend) {
        PSDLayer layer;
        layer.name = name;
        layer.blend = blend;
        layer.top = int(top * webfixtures::kHeight), layer.left = int(left * webfixtures::kWidth);
        layer.bottom = int(bottom * webfixtures::kHeight), layer.right = int(right * webfixtures::kWidth);
        layer.blocks = solidColorBlock(qRed(colour), qGreen(colour), qBlue(colour)) +
                       psdVectorMask(top, left, bottom, right);
        return layer;
    };
    PSDLayer pass = sectionDivider(1, "Group", 0, "pass");
    pass.blend = "pass";
    pass.opacity = 128;
    PSDDocument doc;
    doc.width = webfixtures::kWidth, doc.height = webfixtures::kHeight;
    // Bottom up: a grey fill over the whole document, a red square on it, and then the group. Its
    // two shapes overlap one another and the square, so both the blending inside the group and the
    // blending with the copied backdrop show in the picture.
    doc.layers = {fillLayerWithoutPixels("Background", 128, 128, 128),
                  shapeLayer("Square", 0.25, 0.2, 0.75, 0.5, qRgb(220, 40, 30), "norm"),
                  sectionDivider(3),
                  shapeLayer("Multiply", 0.1, 0.1, 0.7, 0.6, qRgb(200, 100, 50), "mul "),
                  shapeLayer("Screen", 0.3, 0.4, 0.9, 0.9, qRgb(40, 90, 220), "scrn"),
                  pass};
    return doc;
}

// The canvas script generated from an imported translucent pass-through group, drawn by
// Chromium, shows what the canvas shows, the copy of what lies below the group included. The
// script draws no multiply or screen (it warns that it cannot), so it is held to the canvas
// drawn without them.
TEST_F(QMPSDImporterTest, GeneratedScriptDrawsATranslucentPassThroughGroupAsTheCanvasDoes)
{
    if (!qmtest::hasTool("chromium"))
        GTEST_SKIP() << "chromium is missing";
    QMCodeCanvasJavaScript::install();
    const auto canvas = import(psdDocument(passThroughOverShapes()));
    ASSERT_TRUE(canvas);
    // Without a backdrop in the canvas the comparison below would prove nothing about it, so its
    // presence is checked first.
    EXPECT_TRUE(structure(*canvas).contains(QStringLiteral("Backdrop of Group"))) << structure(*canvas).toStdString();
    // Drawn with the blend modes still in place, as the reference for the check that removing them
    // makes a visible difference.
    const QImage mine = drawn(*canvas);
    QMCode::GraphicSet all;
    for (const auto &graphic : canvas->allGraphics())
        all.insert(graphic);
    auto code = QMCodeCanvasJavaScript::codeForCanvas(canvas, all, document->sharedLibrary(), 0, QStringLiteral("Stylebook"));
    ASSERT_TRUE(code);
    code->generate();
    QStringList warnings;
    for (const auto &warning : code->warnings())
        warnings << warning->message();
    // The group uses multiply and screen, yet a single warning is expected.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Unsupported blend mode.")});
    // Blend mode 0 is the one describeTree treats as normal. The code has been generated by now,
    // so this change affects what the canvas draws and not the script.
    for (const auto &graphic : canvas->allGraphics())
        if (QMGroup *group = graphic->asGroup())
            group->setBlendMode(0);
    const QImage promised = drawn(*canvas);
    // More than a tenth of the pixels have to change by more than 6 when the blend modes go.
    // Otherwise the scene would be too tame for the comparison with Chromium to say much about
    // blending.
    EXPECT_GT(offShare(mine, promised, 6), 0.1);
    const QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f0"));
    ASSERT_TRUE(writeResources(*code, folder));
    // The page is read, given a hook that reports script errors, and written back in place. It is
    // closed in between because the same QFile is opened again, this time for writing, and
    // truncated so that nothing of the old text remains.
    QFile page(folder + QStringLiteral("/index.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = pageReportingScriptErrors(QString::fromUtf8(page.readAll()), QStringLiteral("pass-through"));
    page.close();
    ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
    page.write(text.toUtf8());
    page.close();
    QString errors;
    QStringList scriptErrors;
    const std::vector<QImage> chromium =
        renderInChromium(dir.path(), 1, &errors, QStringLiteral("index.html"), &scriptErrors);
    ASSERT_EQ(chromium.size(), 1u) << errors.toStdString();
    // A script that stops halfway can still leave a picture, so errors are checked on their own
    // before the pixels.
    EXPECT_EQ(scriptErrors, QStringList());
    // With QM_ORACLE_DUMP set to a folder, both pictures and the script are kept there for a look
    // by eye; the result of the test doesn't depend on it.
    if (const QString dump = qEnvironmentVariable("QM_ORACLE_DUMP"); !dump.isEmpty()) {
        promised.save(dump + QStringLiteral("/generated-pass-through-ours.png"));
        chromium[0].save(dump + QStringLiteral("/generated-pass-through-chromium.png"));
        QFile::copy(folder + QStringLiteral("/scripts/canvas.js"), dump + QStringLiteral("/generated-pass-through.js"));
    }
    ASSERT_EQ(promised.size(), chromium[0].size());
    // A limit of 0.0 means that not one pixel may differ by more than 6 in a channel.
    EXPECT_LE(offShare(promised, chromium[0], 6), 0.0);
}

// The fixtures written by ImageMagick, GIMP and psd-tools (gradients and overlays) drawn by the
// canvas renderer against psd-tools' composite, and each pixel layer's picture against psd-tools'
// layer pixels.
TEST_F(QMPSDImporterTest, FixturesDrawAsPsdToolsCompositesThem)
{
    if (!hasPsdTools())
        GTEST_SKIP() << "python3-psd-tools is not installed";
    for (const char *name : {"imagemagick-layers-rle.psd", "imagemagick-layers-raw.psd", "gimp-groups-masks.psd",
                             "psd-tools-effects.psd"}) {
        SCOPED_TRACE(name);
        const QString file = QStringLiteral(QM_SOURCE_DIR "/tests/data/psd/") + QLatin1String(name);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The importer gets the bytes, while psd-tools opens the same file by its path further
        // down, so both start from identical data.
        const auto canvas = import(in.readAll());
        ASSERT_TRUE(canvas);
        const QImage mine = drawn(*canvas);
        const QImage theirs = psdTools(file);
        ASSERT_EQ(mine.size(), theirs.size());
        if (const QString dump = qEnvironmentVariable("QM_ORACLE_DUMP"); !dump.isEmpty()) {
            mine.save(dump + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("-ours.png"));
            theirs.save(dump + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("-oracle.png"));
        }
        // The tolerance of 6 levels absorbs differences in rounding; beyond it no pixel is let
        // off.
        EXPECT_LE(offShare(mine, theirs, 6), 0.0);
    }
}

// Small files of what real ones carry, drawn by the canvas renderer against psd-tools' composite.
TEST_F(QMPSDImporterTest, WrittenFilesDrawAsPsdToolsCompositesThem)
{
    if (!hasPsdTools())
        GTEST_SKIP() << "python3-psd-tools is not installed";
    // Puts layers into a 16 × 16 document. The version and the depth are set for the document
    // alone, so at 16 or 32 bits the layers have to bring planes of that depth themselves.
    const auto document16 = [](std::vector<PSDLayer> layers, int version = 1, int depth = 8) {
        PSDDocument doc;
        doc.width = doc.height = 16;
        doc.version = version, doc.depth = depth;
        doc.layers = std::move(layers);
        return doc;
    };
    // The grey background is opaque and covers the document, so blending and masks show in the
    // colours. The square leaves four pixels free on each side, and the blue layer covers
    // everything; most cases are built from these three.
    const PSDLayer grey = colourLayer("Background", 0, 0, 16, 16, qRgb(128, 128, 128));
    const PSDLayer square = colourLayer("Square", 4, 4, 12, 12, qRgb(220, 40, 30));
    const PSDLayer over = colourLayer("Over", 0, 0, 16, 16, qRgb(30, 60, 230));

    PSDLayer shape; // its record's rectangle is the mask's, as in the files of shape layers
    shape.name = "Shape";
    shape.top = 4, shape.left = 2, shape.bottom = 12, shape.right = 10;
    // The fractions are those of the record's rectangle in a document of 16: 4 / 16 = 0.25, 2 / 16
    // = 0.125, 12 / 16 = 0.75 and 10 / 16 = 0.625.
    shape.blocks = solidColorBlock(255, 0, 0) + psdVectorMask(0.25, 0.125, 0.75, 0.625);

    const PSDLayer wash = fillLayerWithoutPixels("Wash", 30, 160, 90);

    // Shape layers whose colour comes as fractions, and as a grey.
    const auto coloured = [&](const char *name, const char *klass, std::vector<std::pair<const char *, double>> items) {
        // Same layout as in solidColorBlock, but with the colour's class and its items left to the
        // caller; the count is taken from the list, so it can't get out of step.
        PSDBytes d;
        d.u32(16).unicode(QString(QChar(0))).id("null").u32(1).id("Clr ").tag("Objc");
        d.unicode(QString(QChar(0))).id(klass).u32(std::uint32_t(items.size()));
        for (const auto &[key, value] : items)
            d.id(key).tag("doub").dbl(value);
        // The layer is a copy of the shape above, and the new blocks replace the old ones as a
        // whole. That is why the vector mask is written again.
        PSDLayer layer = shape;
        layer.name = name;
        layer.blocks = PSDBytes().block("SoCo", d.b).b + psdVectorMask(0.25, 0.125, 0.75, 0.625);
        return layer;
    };
    const PSDLayer fractions =
        coloured("Fractions", "RGBC", {{"redFloat", 0.2}, {"greenFloat", 0.6}, {"blueFloat", 0.9}});
    const PSDLayer greyInk = coloured("Grey", "Grsc", {{"Gry ", 25}});

    // Shape layers whose subpaths combine: the rectangles of fractions of the document.
    // Large enough that psd-tools' fringe (below) is a small share of the pixels.
    const auto combined = [&](const char *name, std::vector<PSDSubpath> subpaths) {
        PSDLayer layer;
        layer.name = name;
        layer.right = layer.bottom = 128;
        layer.blocks = solidColorBlock(0, 160, 60) + psdVectorMask(subpaths);
        // The helper sets the size to 16, so it is raised to 128 afterwards. The background has to
        // be 128 wide from the start, as its planes are made when it is built.
        PSDDocument doc = document16({colourLayer("Background", 0, 0, 128, 128, qRgb(128, 128, 128)), layer});
        doc.width = doc.height = 128;
        return doc;
    };
    // In a document of 128 the outer rectangle runs from 16 to 112 and the inner one from 32 to
    // 96. Adding the first and subtracting the second leaves a frame 16 pixels wide.
    const PSDSubpath outer{0.125, 0.125, 0.875, 0.875, 1}, inner{0.25, 0.25, 0.75, 0.75, 2};
    const PSDDocument subtracted = combined("Subtracted", {outer, inner});
    // The two rectangles overlap from 0.375 to 0.625, that is from pixel 48 to 80: the one part
    // that intersecting keeps. The next document uses the same rectangles with the excluding
    // operation, which leaves that part out.
    const PSDDocument intersected =
        combined("Intersected", {{0.125, 0.125, 0.625, 0.625, 1}, {0.375, 0.375, 0.875, 0.875, 3}});
    const PSDDocument excluded =
        combined("Excluded", {{0.125, 0.125, 0.625, 0.625, 1}, {0.375, 0.375, 0.875, 0.875, 0}});
    const PSDDocument firstSubtracts = combined("Around", {inner});
    PSDDocument filledFirst = combined("Filled", {inner});
    // The same single subtracting subpath as in the document before, with the initial fill record
    // set to 1. The two cases differ in that record alone.
    filledFirst.layers.back().blocks = solidColorBlock(0, 160, 60) + psdVectorMask({inner}, true);

    // 16 bits: raw planes, and a green plane ZIP-compressed with prediction (each row one
    // sample, then no differences).
    PSDLayer deep = colourLayer("Deep", 2, 3, 10, 13, qRgb(20, 200, 90), 16);
    QByteArray rows;
    // Eight rows of ten samples. The first sample is 200 * 257 = 51400, which is 200 at 16 bits,
    // and 18 zero bytes are nine differences of 0, so the whole row decodes to the same green.
    for (int y = 0; y < 8; ++y)
        rows += PSDBytes().u16(200 * 257).raw(QByteArray(18, '\0')).b;
    // Index 2 is the green plane. qCompress puts four bytes with the unpacked size in front of its
    // zlib stream; these aren't part of the file format and are cut off.
    deep.channels[2].second = PSDBytes().u16(3).raw(qCompress(rows).mid(4)).b;

    // A user mask of 255 over its rectangle, the default colour 0 outside it, with density 128
    // and a feather among its parameters.
    PSDLayer masked = over;
    // The rectangle has eight rows of eight columns, hence the 64 samples of the plane added
    // below. The byte 1 | 2 announces two parameters, which follow in that order: the density as
    // one byte and the feather as a double.
    masked.mask = PSDBytes().rect(4, 2, 12, 10).u8(0).u8(0x10).u8(1 | 2).u8(128).dbl(2).u16(0).b;
    masked.channels.push_back({-2, PSDBytes().u16(0).raw(QByteArray(64, char(255))).b});
    // Copied from the masked layer, so the mask's plane is already its last channel; the lines
    // below replace the mask data and that plane. Samples of 60 inside and a default colour of 255
    // outside turn the effect round: the layer is faint in the rectangle and full around it.
    PSDLayer outsideShown = masked;
    outsideShown.mask = PSDBytes().rect(4, 2, 12, 10).u8(255).u8(0).u16(0).b;
    outsideShown.channels.back().second = PSDBytes().u16(0).raw(QByteArray(64, char(60))).b;

    // 32 bits: float planes (of 0 and 1, which read alike in linear and in gamma-coded
    // light), after the toning block that writers put in the colour mode data.
    const auto floatLayer = [](const char *name, int top, int left, int bottom, int right, QRgb colour) {
        // Made at 32 bits to get the record and the channels; its planes are then thrown away,
        // since repeated bytes don't form the floats that are wanted.
        PSDLayer layer = colourLayer(name, top, left, bottom, right, colour, 32);
        const int values[] = {255, qRed(colour), qGreen(colour), qBlue(colour)};
        for (std::size_t i = 0; i < 4; ++i) {
            PSDBytes plane;
            plane.u16(0);
            // 0x3f800000 is the float 1.0. A value other than 0 becomes 1.0, so the helper suits
            // colours whose channels are 0 or 255 and would turn a middle tone into full
            // brightness.
            for (int p = 0; p < (bottom - top) * (right - left); ++p)
                plane.u32(values[i] ? 0x3f800000u : 0u);
            layer.channels[i].second = plane.b;
        }
        return layer;
    };
    PSDDocument toned = document16(
        {floatLayer("Background", 0, 0, 16, 16, qRgb(0, 0, 255)), floatLayer("Floats", 2, 3, 10, 13, qRgb(255, 255, 0))},
        1, 32);
    toned.colorModeData = PSDBytes().tag("hdrt").u32(3).dbl(0.5).raw(QByteArray(56, '\1')).b;

    // A real user mask (-3) of its own rectangle beside the user mask, its rows PackBits-coded.
    PSDLayer realMask = masked;
    // Its one row holds fewer bytes than a table of the layer's rows would.
    realMask.mask = PSDBytes().rect(4, 2, 12, 10).u8(0).u8(0).u8(0).u8(0).rect(1, 3, 2, 15).b;
    PSDBytes realRows;
    // Compression 1, then the table with its one entry. The row takes 13 bytes: the header 11,
    // which announces 12 literal samples, and the samples themselves. Twelve is the width of the
    // real mask's rectangle, from column 3 to 15.
    realRows.u16(1).u16(13).u8(11).raw(QByteArray(12, char(40)));
    // The real mask's plane stands after the user mask's, which came along with the copied layer,
    // so the reader has to size each by its own rectangle.
    realMask.channels.push_back({-3, realRows.b});

    // Shape and fill layers carry their own pixels; a user mask of varying samples cuts them.
    const auto maskSamples = [](int rows, int columns, auto value) {
        // The samples are written row by row, with value called for each column and row. The
        // result is cut to a byte, so a formula has to stay within 0 to 255.
        QByteArray samples;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                samples.append(char(value(x, y)));
        return PSDBytes().u16(0).raw(samples).b;
    };
    PSDLayer shaded = colourLayer("Shaded", 4, 2, 12, 10, qRgb(255, 0, 0));
    shaded.blocks = shape.blocks;
    shaded.mask = PSDBytes().rect(4, 2, 12, 10).u8(0).u8(0).u16(0).b;
    // The mask rises from 0 in the first column to 7 * 32 = 224 in the last, so it can't be
    // replaced by cutting the shape at a rectangle.
    shaded.channels.push_back({-2, maskSamples(8, 8, [](int x, int) { return x * 32; })});
    // Same layer and samples; the mask's flag 2 is the difference, and it makes the gradient have
    // no effect.
    PSDLayer disabled = shaded;
    disabled.mask = PSDBytes().rect(4, 2, 12, 10).u8(0).u8(2).u16(0).b;
    // Twenty bytes of mask data that end in the parameters, here a vector mask's density.
    PSDLayer dense = shaded;
    dense.mask = PSDBytes().rect(4, 2, 12, 10).u8(0).u8(0x10).u8(4).u8(204).b;
    PSDLayer faded = colourLayer("Faded", 0, 0, 16, 16, qRgb(30, 160, 90));
    faded.blocks = solidColorBlock(30, 160, 90);
    faded.mask = PSDBytes().rect(2, 2, 14, 14).u8(0).u8(0).u16(0).b;
    // The mask falls from 255 in its first row to 255 - 11 * 20 = 35 in its last. With a default
    // colour of 0, the two pixels around its 12 × 12 rectangle are hidden.
    faded.channels.push_back({-2, maskSamples(12, 12, [](int, int y) { return 255 - y * 20; })});
    PSDLayer holed = faded;
    // The reverse of the mask above: 0 inside a rectangle of 4 rows and 6 columns and 255 around
    // it, which cuts a hole in the fill.
    holed.mask = PSDBytes().rect(5, 5, 9, 11).u8(255).u8(0).u16(0).b;
    holed.channels.back().second = maskSamples(4, 6, [](int, int) { return 0; });
    // Fill layers without pixels of their own under such masks.
    PSDLayer bare = wash;
    bare.mask = faded.mask;
    // The last channel of the copied layer is its mask plane, so that is what is handed on. The
    // colour planes of the fill stay empty.
    bare.channels.push_back(faded.channels.back());
    PSDLayer bareHoled = wash;
    bareHoled.mask = holed.mask;
    bareHoled.channels.push_back(holed.channels.back());

    PSDLayer clipped = over;
    clipped.clipping = 1;
    PSDLayer multiply = colourLayer("Multiply", 0, 0, 16, 8, qRgb(200, 100, 50));
    multiply.blend = "mul ";
    // Clipping: the clipped layers cover the document and show only where their base is.
    const auto with = [](PSDLayer layer, const char *blend, int clipping, int opacity = 255) {
        // Works on a copy and sets all three properties, so an opacity that the layer had before
        // is lost unless it is given again. For a section divider this changes the record's blend
        // key but not the one inside its block; callers therefore name the same key in both
        // places.
        layer.blend = blend, layer.clipping = clipping, layer.opacity = opacity;
        return layer;
    };
    const PSDLayer shade = with(colourLayer("Shade", 0, 0, 16, 16, qRgb(200, 100, 50)), "mul ", 1);

    // Two layers that blend where they overlap, and a pass-through group at half opacity.
    const PSDLayer mixed[] = {with(colourLayer("Multiply", 1, 1, 11, 11, qRgb(200, 100, 50)), "mul ", 0),
                              with(colourLayer("Screen", 5, 5, 15, 15, qRgb(40, 90, 220)), "scrn", 0)};
    // The overlap of the two layers above runs from 5 to 11 in both directions. It is there that a
    // group faded as a whole differs from layers faded one by one.
    const auto halfPass = [&](const char *name) { return with(sectionDivider(1, name, 0, "pass"), "pass", 0, 128); };

    struct Case {
        const char *what;
        PSDDocument doc;
        // psd-tools blurs each subpath it draws by about a pixel all round: along the edges
        // that fringe differs.
        double offShare = 0;
    };
    // Six percent of a 128 × 128 document are 983 pixels. The limit is for cases whose vector
    // shapes psd-tools softens at the edge; those that keep the default of 0 tolerate no differing
    // pixel.
    constexpr double kSubpathFringe = 0.06;
    // Layers are again listed bottom up. Many cases come in pairs that differ in one property,
    // such as pass-through against normal mode or version 1 against version 2, so that a failure
    // of one alone points to that property.
    const Case cases[] = {
        {"a shape layer at its vector mask", document16({grey, shape})},
        {"a large document", document16({grey, square}, 2)},
        {"a colour fill layer whose record gives no rectangle", document16({square, wash})},
        {"a colour fill layer and a shape layer under user masks", [&] {
             // This local layer hides the masked one declared further up. Its mask has 4 rows of
             // 14 columns, thus 56 samples, and the one on the shape below has 6 rows of 10, thus
             // 60.
             PSDLayer masked = wash;
             masked.mask = PSDBytes().rect(2, 1, 6, 15).u8(0).u8(0).u16(0).b;
             masked.channels.push_back({-2, PSDBytes().u16(0).raw(QByteArray(56, char(255))).b});
             PSDLayer cut = shape;
             cut.mask = PSDBytes().rect(8, 6, 14, 16).u8(0).u8(0).u16(0).b;
             // The channels are replaced as a whole: this shape has a mask plane but no colour
             // planes, so its colour has to come from its fill block.
             cut.channels = {{-2, PSDBytes().u16(0).raw(QByteArray(60, char(255))).b}};
             return document16({grey, masked, cut});
         }()},
        {"a shape layer whose colour is given as fractions", document16({grey, fractions})},
        {"a shape layer whose colour is a grey", document16({grey, greyInk})},
        {"a shape layer subtracting a subpath", subtracted, kSubpathFringe},
        {"a shape layer intersecting its subpaths", intersected, kSubpathFringe},
        {"a shape layer excluding where its subpaths meet", excluded, kSubpathFringe},
        {"a shape layer whose only subpath subtracts", firstSubtracts, kSubpathFringe},
        {"a shape layer filled at first whose subpath subtracts", filledFirst, kSubpathFringe},
        {"16 bits per sample", document16({colourLayer("Background", 0, 0, 16, 16, qRgb(128, 128, 128), 16), deep}, 1,
                                          16)},
        {"a mask with parameters hides what lies outside it", document16({grey, masked})},
        {"a mask of default colour 255 shows what lies outside it", document16({grey, outsideShown})},
        {"32 bits per sample after a toning block", toned},
        {"a real user mask of its own rectangle", document16({grey, realMask})},
        {"a shape layer under a mask of a gradient", document16({grey, shaded})},
        {"a shape layer under a mask of a gradient in a large document", document16({grey, shaded}, 2)},
        {"a shape layer under a disabled mask", document16({grey, disabled})},
        {"a shape layer under a mask whose density is its vector mask's", document16({grey, dense})},
        {"a colour fill layer under a mask of a gradient", document16({grey, faded})},
        {"a colour fill layer under a mask of default colour 255 with a hole", document16({grey, holed})},
        {"a colour fill layer without pixels under a mask of a gradient", document16({grey, bare})},
        {"a colour fill layer without pixels under a mask with a hole", document16({grey, bareHoled})},
        {"a layer clipped to a group",
         document16({grey, sectionDivider(3), square, sectionDivider(1, "Group", 0, "norm"), clipped})},
        {"a pass-through group lets its layers blend with what lies below",
         document16({grey, sectionDivider(3), multiply, sectionDivider(1, "Group", 0, "pass")})},
        {"a group of normal mode composites its layers first",
         document16({grey, sectionDivider(3), multiply, sectionDivider(1, "Group", 0, "norm")})},
        {"a layer clipped to a layer multiplies with that layer alone", document16({grey, square, shade})},
        {"a base at half opacity under a multiplying clipped layer",
         document16({grey, with(square, "norm", 0, 128), shade})},
        {"a base's blend mode blends its clipping group as a whole", document16({grey, with(square, "mul ", 0), clipped})},
        {"a pass-through group holding a multiplying base and its clipped layer",
         document16({grey, sectionDivider(3), with(square, "mul ", 0), clipped, sectionDivider(1, "Group", 0, "pass")})},
        {"a group clipped to the layer below it",
         document16({grey, square, sectionDivider(3), over, with(sectionDivider(1, "Group", 0, "norm"), "norm", 1)})},
        {"a pass-through group clipped to the layer below it",
         document16({grey, square, sectionDivider(3), with(shade, "mul ", 0),
                     with(sectionDivider(1, "Group", 0, "pass"), "pass", 1)})},
        {"a group as the base of a multiplying clipped layer",
         document16({grey, sectionDivider(3), square, sectionDivider(1, "Group", 0, "norm"), shade})},
        {"a group of a shape layer as the base of a multiplying clipped layer",
         document16({grey, sectionDivider(3), shape, sectionDivider(1, "Group", 0, "norm"), shade})},
        {"a group of a shape layer and a pixel layer under a clipped layer that screens",
         document16({grey, sectionDivider(3), shape, square, sectionDivider(1, "Group", 0, "norm"),
                     with(over, "scrn", 1)})},
        {"a pass-through group at half opacity lets its layer blend with what lies below",
         document16({grey, sectionDivider(3), multiply, with(sectionDivider(1, "Group", 0, "pass"), "pass", 0, 128)})},
        {"a pass-through group at half opacity whose multiplying and screening layers overlap",
         document16({grey, square, sectionDivider(3), mixed[0], mixed[1], halfPass("Group")})},
        {"such a group inside a pass-through group",
         document16({grey, sectionDivider(3), square, sectionDivider(3), mixed[0], mixed[1], halfPass("Inner"),
                     sectionDivider(1, "Outer", 0, "pass")})},
        {"such a group inside another at half opacity",
         document16({grey, sectionDivider(3), square, sectionDivider(3), mixed[0], mixed[1], halfPass("Inner"),
                     mixed[1], halfPass("Outer")})},
        {"such a group inside a group of normal mode",
         document16({grey, sectionDivider(3), square, sectionDivider(3), mixed[0], mixed[1], halfPass("Inner"),
                     sectionDivider(1, "Outer", 0, "norm")})},
        {"such a group over a half transparent layer, its layers covering a rectangle",
         document16({with(grey, "norm", 0, 128), sectionDivider(3),
                     with(colourLayer("Multiply", 2, 2, 10, 14, qRgb(200, 100, 50)), "mul ", 0),
                     with(colourLayer("Screen", 6, 2, 14, 14, qRgb(40, 90, 220)), "scrn", 0), halfPass("Group")})},
        {"such a group partly over a transparent area",
         document16({square, sectionDivider(3), mixed[0], mixed[1], halfPass("Group")})},
        {"such a group of shape layers over a shape layer", passThroughOverShapes(), kSubpathFringe},
        {"a pixel layer at half fill opacity", [&] {
             PSDLayer faded = square;
             // The length 4 is needed because the content has zero bytes after the first. The
             // value 0x80 is 128, about half.
             faded.blocks = PSDBytes().block("iOpa", QByteArray("\x80\0\0\0", 4)).b;
             return document16({grey, faded});
         }()},
        {"a group at half opacity", [&] {
             PSDLayer top = sectionDivider(1, "Group", 0, "norm");
             top.opacity = 128;
             return document16({grey, sectionDivider(3), square, top});
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // psd-tools reads a merged image after the layers; it does not draw it.
        const QByteArray bytes = psdDocument(c.doc) +
                                 PSDBytes().u16(0).raw(QByteArray(c.doc.width * c.doc.height * 3 * c.doc.depth / 8, '\0')).b;
        // The same name is used for each case, so the file on disk is that of the current one;
        // psd-tools reads it before the next case overwrites it.
        const QString file = write(QStringLiteral("written.psd"), bytes);
        const auto canvas = import(bytes);
        ASSERT_TRUE(canvas);
        const QImage mine = drawn(*canvas);
        const QImage theirs = psdTools(file);
        // With QM_ORACLE_DUMP set, the file and both pictures are kept under the name of the case,
        // its spaces turned into hyphens.
        if (const QString dump = qEnvironmentVariable("QM_ORACLE_DUMP"); !dump.isEmpty()) {
            const QString stem =
                dump + QLatin1Char('/') + QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-'));
            QFile(file).copy(stem + QStringLiteral(".psd"));
            mine.save(stem + QStringLiteral("-ours.png"));
            theirs.save(stem + QStringLiteral("-oracle.png"));
        }
        ASSERT_EQ(mine.size(), theirs.size());
        // The limit comes from the case: 0 unless it says otherwise.
        EXPECT_LE(offShare(mine, theirs, 6), c.offShare);
    }
}

// A layer mask that does more than cut at its rectangle makes a shape or fill layer a picture
// of its own pixels, and the import says once how many came in so.
TEST_F(QMPSDImporterTest, ShapeAndFillLayersUnderMasksOfVaryingSamplesComeInAsPictures)
{
    // The layer brings real pixels of the same colour as its fill, so it can come in either as a
    // shape or as a picture. The mask covers the upper two of its four rows with 8 samples of one
    // value, and its default colour of 0 hides the lower two.
    const auto masked = [](const char *name, QByteArray blocks, int sample) {
        PSDLayer layer = colourLayer(name, 0, 0, 4, 4, qRgb(200, 30, 30));
        layer.blocks = blocks;
        layer.mask = PSDBytes().rect(0, 0, 2, 4).u8(0).u8(0).u16(0).b;
        layer.channels.push_back({-2, PSDBytes().u16(0).raw(QByteArray(8, char(sample))).b});
        return layer;
    };
    const QByteArray fill = solidColorBlock(200, 30, 30);
    const QByteArray shape = fill + psdVectorMask(0, 0, 1, 1);
    struct Case {
        const char *what;
        std::vector<PSDLayer> layers;
        int pictures;
        const char *warning;
    };
    // A sample of 255 in the whole rectangle makes the mask a plain cut, which a shape can follow
    // without pixels. At 128 it also fades, so the layer has to become a picture. The cases also
    // cover the singular and the plural wording of the warning.
    const Case cases[] = {
        {"a shape layer and a fill layer under half masks", {masked("S", shape, 128), masked("F", fill, 128)}, 2,
         "2 shape or fill layers came in as pixels because of their layer masks."},
        {"one of them under a half mask", {masked("S", shape, 128), masked("F", fill, 255)}, 1,
         "1 shape or fill layer came in as pixels because of its layer mask."},
        {"masks of full samples only cut at their rectangle", {masked("S", shape, 255), masked("F", fill, 255)}, 0,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PSDDocument doc;
        doc.layers = c.layers;
        auto recording = recorder();
        const auto canvas = import(psdDocument(doc), recording);
        ASSERT_TRUE(canvas);
        // Counted among the top graphics: a picture is a path whose fill is an image, a shape one
        // whose fill is something else.
        int pictures = 0;
        for (const auto &graphic : canvas->rootGroup()->shapesAndGroups())
            if (const auto *path = dynamic_cast<QMPathGraphic *>(graphic.get()))
                pictures += dynamic_cast<QMImage *>(path->fill().get()) ? 1 : 0;
        EXPECT_EQ(pictures, c.pictures);
        QStringList messages;
        for (const QMImportIssue &issue : recording->lastIssues)
            messages << issue.message();
        EXPECT_EQ(messages, c.warning ? QStringList{QString::fromLatin1(c.warning)} : QStringList());
        // The upper half shows the layer at half strength, the lower half not at all.
        const QImage drawn0 = drawn(*canvas).convertToFormat(QImage::Format_ARGB32);
        // Row 3 counts from the top, so this pixel lies below the mask's rectangle. It has to be
        // empty in all three cases, whichever way the layer came in.
        EXPECT_EQ(qAlpha(drawn0.pixel(1, 3)), 0);
    }
}

// 32-bit documents hold linear light in their pixels, their fill colours and their gradients'
// blends; all of them come in sRGB-encoded, as the document is shown.
TEST_F(QMPSDImporterTest, ThirtyTwoBitFillsAndGradientsComeInFromLinearLight)
{
    // The four values are in channel order: transparency, red, green, blue. The layer has to have
    // its four channels already, since they are filled by index.
    const auto floats = [](PSDLayer layer, std::vector<float> values) {
        for (std::size_t i = 0; i < 4; ++i) {
            PSDBytes plane;
            plane.u16(0);
            const int pixels = (layer.bottom - layer.top) * (layer.right - layer.left);
            for (int p = 0; p < pixels; ++p) {
                // The bits of the float are copied as they are and then written with the high byte
                // first; a conversion by cast would turn 0.2 into 0.
                std::uint32_t bits;
                std::memcpy(&bits, &values[i], 4);
                plane.u32(bits);
            }
            layer.channels[i].second = plane.b;
        }
        return layer;
    };
    const auto document = [](std::vector<PSDLayer> layers) {
        PSDDocument doc;
        doc.width = doc.height = 16;
        doc.depth = 32;
        doc.colorModeData = PSDBytes().tag("hdrt").u32(3).dbl(0.5).raw(QByteArray(56, '\1')).b;
        doc.layers = std::move(layers);
        return doc;
    };
    // Linear 0.2, 0.5 and 1 are sRGB 124, 188 and 255: as pixels above, as a fill colour below.
    PSDLayer pixels = floats(rawPixelLayer("Pixels", 0, 0, 8, 16), {1, 0.2f, 0.5f, 1});
    PSDLayer fill = rawPixelLayer("Fill", 8, 0, 16, 16);
    // Without channels the lower half can get its colour from the fill block alone, so the two
    // halves test two separate ways through the importer.
    fill.channels.clear();
    // The block's colours are out of 255 but still linear: 0.2 is written as 51 and 0.5 as 127.5.
    fill.blocks = psdd::descriptorBlock("SoCo", {{"Clr ", psdd::rgb(0.2 * 255, 0.5 * 255, 255)}});
    auto canvas = import(psdDocument(document({pixels, fill})));
    ASSERT_TRUE(canvas);
    QImage image = drawn(*canvas).convertToFormat(QImage::Format_ARGB32);
    // The first point lies in the pixel layer, which covers rows 0 to 7, and the second in the
    // fill layer below it. Both have to show the same colour: 0.2 encodes to 1.055 * 0.2^(1 / 2.4)
    // - 0.055 = 0.485, and times 255 that is 124.
    for (const QPoint at : {QPoint(4, 4), QPoint(4, 12)}) {
        const QRgb p = image.pixel(at);
        EXPECT_NEAR(qRed(p), 124, 1) << at.y();
        EXPECT_NEAR(qGreen(p), 188, 1) << at.y();
        EXPECT_NEAR(qBlue(p), 255, 1) << at.y();
    }
    // Red to blue blended in linear light: the middle keeps both bright (about 188 each), where
    // a blend of the encoded values would darken it to about 128.
    PSDLayer ramp = rawPixelLayer("Ramp", 0, 0, 16, 16);
    ramp.channels.clear();
    // Red sits at location 0 and blue at 4096, the end of the range. One opacity stop of 100
    // percent keeps the ramp opaque throughout.
    ramp.blocks = psdd::descriptorBlock(
        "GdFl", psdd::gradientItems("Lnr ", 0, {{255, 0, 0, 0}, {0, 0, 255, 4096}}, {{100, 0}}));
    canvas = import(psdDocument(document({ramp})));
    ASSERT_TRUE(canvas);
    image = drawn(*canvas).convertToFormat(QImage::Format_ARGB32);
    // Columns 7 and 8 lie on the two sides of the middle of 16. The limit of 170 stands between
    // the 188 of a linear blend and the 128 of an encoded one, so it tells the two apart without
    // demanding exact values.
    for (int x : {7, 8}) {
        EXPECT_GT(qRed(image.pixel(x, 8)), 170) << x;
        EXPECT_GT(qBlue(image.pixel(x, 8)), 170) << x;
    }
    // The ends stay almost pure. The centre of the first pixel lies 1 / 32 into the ramp, where
    // red is 0.969 in linear light and about 251 when encoded.
    EXPECT_GT(qRed(image.pixel(0, 8)), 250);
    EXPECT_GT(qBlue(image.pixel(15, 8)), 250);
}

TEST_F(QMPSDImporterTest, RefusalsNameTheirCause)
{
    PSDDocument cmyk;
    cmyk.mode = 4;
    PSDDocument unknownVersion;
    unknownVersion.version = 3;
    PSDDocument oddDepth;
    oddDepth.depth = 7;
    // Cut inside the red plane: the green and blue planes and the global mask length are gone,
    // and one byte of the red one.
    PSDDocument layered;
    layered.layers = {rawPixelLayer("Sky", 0, 0, 2, 2)};
    // The file ends with three parts: the red, green and blue planes of 6 bytes each (two of
    // compression, four samples) and the global mask length of 4 bytes. Cutting 4 + 6 + 6 + 1
    // bytes therefore takes the last sample of red, and red is the first channel that can't be
    // read.
    const QByteArray whole = psdDocument(layered);
    PSDDocument huge;
    huge.layers = {rawPixelLayer("Wide", 0, 0, 2, 2)};
    // The right edge is moved after the planes have been made. Passing it to rawPixelLayer would
    // ask for planes of billions of samples, and the record alone is enough to be refused.
    huge.layers[0].right = 2000000000;
    PSDDocument unsignedBlend;
    unsignedBlend.layers = {rawPixelLayer("Sky", 0, 0, 2, 2)};
    QByteArray unsignedBytes = psdDocument(unsignedBlend);
    // The search includes the blend key, so it finds the signature in the layer record and not
    // that of some block. The new signature has the same length, which leaves the lengths and
    // offsets in the file correct.
    unsignedBytes.replace(unsignedBytes.indexOf("8BIMnorm"), 4, "8BIX");
    PSDDocument unopened;
    // The divider closes a group although none of type 3 came before it.
    unopened.layers = {rawPixelLayer("A", 0, 0, 2, 2), sectionDivider(1, "Closed")};
    const struct {
        const char *what;
        QByteArray file;
        const char *message;
    } cases[] = {
        {"CMYK", psdDocument(cmyk), "Color modes other than RGB are not supported"},
        {"version 3", psdDocument(unknownVersion), "Document appears to be damaged: the header's version 3 is unknown."},
        {"a layer wider than any", psdDocument(huge),
         "Document appears to be damaged: layer rectangle is too large in the record of layer 1."},
        {"a blend mode without its signature", unsignedBytes,
         "Document appears to be damaged: the blend mode of the record of layer 1 has no signature (at byte *)."},
        {"a group closed that was never opened", psdDocument(unopened),
         "Unexpected error happened: a group closes that was never opened."},
        {"7 bits per sample", psdDocument(oddDepth),
         "Bit depths other than 8, 16 and 32 bits per channel are not supported"},
        {"cut short", whole.left(whole.size() - 4 - 6 - 6 - 1),
         "Document appears to be damaged: the red channel of layer \"Sky\" could not be read."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto recording = recorder();
        EXPECT_FALSE(import(c.file, recording));
        ASSERT_TRUE(recording->failure);
        // A '*' stands for a byte offset.
        const QString expected = QRegularExpression::escape(QString::fromLatin1(c.message)).replace(QLatin1String("\\*"), QLatin1String("[0-9]+"));
        // The pattern is anchored at both ends, so the whole message has to match and not just a
        // part of it. The other characters of the expected text are escaped and stand for
        // themselves.
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(recording->failure->message()).hasMatch())
            << recording->failure->message().toStdString();
    }
}

TEST_F(QMPSDImporterTest, DeepAndLargeLayerlessFilesImportTheirMergedImage)
{
    // 2 × 1 pixels: (0, 128, 255) and (255, 64, 0) in the samples of each case.
    const auto floatBits = [](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    };
    PSDBytes deep; // raw, 16 bits
    deep.u16(0);
    // Plane after plane, two samples each: red 0 and 255, green 128 and 64, blue 255 and 0. The
    // factor 257 stretches a byte to 16 bits without loss: 128 becomes 0x8080, and 255 becomes
    // 0xFFFF.
    for (int v : {0, 255, 128, 64, 255, 0})
        deep.u16(v * 257);
    PSDBytes linear; // raw, 32 bits of linear light: 0.2158605 encodes to 128 and 0.0512695 to 64
    linear.u16(0);
    // The same planes in the same order, with 1.0 for 255. The two middle values are given in
    // linear light, so they test that the merged image is encoded to sRGB on its way in.
    for (float v : {0.0f, 1.0f, 0.2158605f, 0.0512695f, 1.0f, 0.0f})
        linear.u32(floatBits(v));
    PSDBytes large; // PackBits with row counts of 4 bytes
    // One row in each of three planes gives three counts. A row takes 3 bytes: the header 1, for
    // two literal samples, and the samples.
    large.u16(1).u32(3).u32(3).u32(3);
    // The loop variable is the first pixel's sample in the plane, and the nested choice gives the
    // second pixel's: 255 beside 0, 64 beside 128 and 0 beside 255.
    for (int a : {0, 128, 255})
        large.u8(1).u8(a).u8(a == 0 ? 255 : a == 128 ? 64 : 0);
    struct Case {
        const char *what;
        int version, depth;
        QByteArray merged;
    } cases[] = {{"16 bits", 1, 16, deep.b}, {"32 bits", 1, 32, linear.b}, {"large document", 2, 8, large.b}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PSDDocument doc;
        doc.width = 2, doc.height = 1;
        doc.version = c.version, doc.depth = c.depth;
        const auto canvas = import(psdDocument(doc) + c.merged);
        ASSERT_TRUE(canvas);
        const QImage mine = drawn(*canvas).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(mine.size(), QSize(2, 1));
        // The three files write one picture in different ways, so the expected colours are the
        // same for all of them and have to be met exactly.
        EXPECT_EQ(mine.pixel(0, 0), qRgb(0, 128, 255));
        EXPECT_EQ(mine.pixel(1, 0), qRgb(255, 64, 0));
    }
}

TEST_F(QMPSDImporterTest, PixelLayerPicturesEqualPsdToolsLayerPixels)
{
    if (!hasPsdTools())
        GTEST_SKIP() << "python3-psd-tools is not installed";
    const QString file = QStringLiteral(QM_SOURCE_DIR "/tests/data/psd/gimp-groups-masks.psd");
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Read without the importer, since the test is about the images of the layers and not about
    // the graphics made from them.
    const QMPhotoshopDocument psd(in.readAll());
    // psd-tools' order of descendants: Background, Group, Inner mul, Écran ☆, Hidden, Masked.
    const struct {
        // The indices count groups as well, because psd-tools lists them among the descendants;
        // index 1 is the group itself and is left out.
        const char *layer;
        int index;
    } cases[] = {{"Background", 0}, {"Inner mul", 2}, {"Hidden", 4}, {"Masked", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layer);
        QMPhotoshopLayer::Ptr layer;
        // The layer is found by its name and not by its index, so the reader's own order of layers
        // and dividers doesn't matter here.
        for (const auto &candidate : psd.getLayers())
            if (candidate->name() == QString::fromUtf8(c.layer))
                layer = candidate;
        ASSERT_TRUE(layer);
        const QImage theirs = psdTools(file, c.index);
        const QImage mine = qm::toQImage(layer->image());
        ASSERT_EQ(mine.size(), theirs.size());
        // One level of tolerance allows for rounding where a mask is multiplied into the alpha;
        // beyond that the pictures have to be the same.
        EXPECT_EQ(offShare(mine, theirs, 1), 0.0);
    }
}

} // namespace
