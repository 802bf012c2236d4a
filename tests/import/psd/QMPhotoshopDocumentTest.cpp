/*
 * Builds small PSD files in memory and checks what QMPhotoshopDocument makes of them. Each test
 * fills a PSDDocument with PSDLayer records, raw blocks or resources written by PSDBytes, has
 * psdDocument turn it into bytes, and parses those bytes in the constructor. Results are then read
 * from the document's validity flags, its layers and the values stored under each block's key. The
 * logger is shared by the whole process, so tests that look for a message clear it first. Damage
 * is expected to show as an invalid document or a range error, while a bad or unknown block inside
 * a layer costs that block alone.
 */
#include <gtest/gtest.h>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "import/psd/QMPhotoshopItem.h"
#include "platform/Logger.h"
#include "import/psd/PSDTestWriter.h"

namespace {

// A minimal "RGBC" descriptor with one red item.
QByteArray colorDescriptor()
{
    // The name is a single NUL character, which the dump later shows as an empty name. The
    // descriptor's version number is not part of these bytes; callers write the u32 of 16 in
    // front.
    PSDBytes d;
    d.unicode(QString(QChar(0))).id("RGBC").u32(1).id("Rd  ").tag("doub").dbl(255);
    return d.b;
}

// Parses a document holding one layer with the given blocks and returns that layer. The document
// is local and gone when the caller reads the layer, so the returned pointer has to keep the layer
// alive by itself. The layer count is checked with EXPECT, because ASSERT cannot be used in a
// function that returns a value; callers get null when there is no layer.
QMPhotoshopLayer::Ptr onlyLayer(const QByteArray &blocks, bool *valid = nullptr)
{
    PSDDocument doc;
    PSDLayer layer;
    // The record's own name is emptied so that a name seen by a test comes from a block or from
    // the fallback.
    layer.name = "";
    layer.blocks = blocks;
    doc.layers = {layer};
    const QMPhotoshopDocument document(psdDocument(doc));
    if (valid)
        *valid = document.isValid();
    EXPECT_EQ(document.getLayers().size(), 1u);
    return document.getLayers().empty() ? nullptr : document.getLayers().front();
}

// Validity and colour mode are separate answers: a wrong mode or version clears both, while a bad
// depth or size leaves isRGB true and makes just the document invalid.
TEST(QMPhotoshopDocumentTest, HeaderOutcomes)
{
    struct Case {
        const char *what;
        PSDDocument doc;
        bool valid, rgb;
        // The log message the case must leave, or null where the message is not checked.
        const char *line;
    };
    PSDDocument gray;
    gray.mode = 1;
    PSDDocument cmyk;
    cmyk.mode = 4;
    PSDDocument large;
    large.version = 2;
    // One more than the 30000 pixels that version 1 allows; the same width is used below with the
    // default version, where it must fail.
    large.width = 30001;
    PSDDocument unknownVersion;
    unknownVersion.version = 3;
    PSDDocument oddDepth;
    oddDepth.depth = 7;
    PSDDocument wide;
    wide.width = 30001;
    PSDDocument empty;
    empty.height = 0;
    const Case cases[] = {
        {"no layer section", PSDDocument(), true, true, nullptr},
        {"grayscale", gray, false, false, "image is not in RGB mode, but in mode: 1"},
        {"CMYK", cmyk, false, false, "image is not in RGB mode, but in mode: 4"},
        {"version 2 is large and wider than version 1 allows", large, true, true, nullptr},
        {"version 3", unknownVersion, false, false, "the header's version 3 is unknown"},
        {"7 bits per sample", oddDepth, false, true, "unsupported depth: 7"},
        {"wider than version 1 allows", wide, false, true, nullptr},
        {"no rows", empty, false, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up across cases, so without this a line from an earlier case could satisfy
        // a later one.
        qm::Logger::clear();
        const QMPhotoshopDocument document(psdDocument(c.doc));
        EXPECT_EQ(document.isValid(), c.valid);
        EXPECT_EQ(document.isRGB(), c.rgb);
        EXPECT_TRUE(document.getLayers().empty());
        if (c.line) {
            EXPECT_TRUE(qm::Logger::messages().contains(QString::fromLatin1(c.line)));
        }
    }
}

// A layer count stored as -3 stands for three layers: the absolute value is used both for reading
// the records and for the "layer count" property.
TEST(QMPhotoshopDocumentTest, NegativeCountResourcesAndDocumentBlocks)
{
    PSDDocument doc;
    doc.layers.resize(3);
    doc.count = -3;
    PSDBytes resources;
    // The data is 3 bytes long and a pad byte follows it. A reader that advanced by 3 instead of 4
    // would miss the signature of the next resource.
    resources.tag("8BIM").u16(2999).pascal("", 2).u32(3).tag("abc").u8(0);
    resources.tag("8BIM").u16(2000).pascal("Path 1", 2).u32(2).u16(0);
    doc.resources = resources.b;
    PSDBytes global;
    // An unneeded block comes first, then "Patt" under the other signature, "8B64", with 4 bytes
    // of zero. Both have to be passed without error and without producing a pattern.
    global.block("Anno", "xxxx").tag("8B64").tag("Patt").u32(4).u32(0);
    doc.globalBlocks = global.b;
    const QMPhotoshopDocument document(psdDocument(doc));
    ASSERT_TRUE(document.isValid());
    EXPECT_EQ(document.getLayers().size(), 3u);
    EXPECT_EQ(document.properties().value("layer count"), 3u);
    EXPECT_EQ(document.size(), qm::Size(4, 4));
    EXPECT_TRUE(document.patterns().isEmpty());
}

TEST(QMPhotoshopDocumentTest, RecordFieldsAndName)
{
    PSDDocument doc;
    PSDLayer layer;
    // Top, left, bottom and right all differ, so swapped edges would show: the width is 5 - 2 = 3
    // and the height 3 - 1 = 2.
    layer.top = 1, layer.left = 2, layer.bottom = 3, layer.right = 5;
    layer.blend = "mul ";
    // Flags 10 is 8 + 2; the bit of value 2 hides the layer, which is why isVisible must be false.
    layer.opacity = 128, layer.clipping = 1, layer.flags = 10;
    PSDBytes mask;
    // Twenty bytes: 16 for the rectangle, one for the default colour 255, one for the flags and
    // two of padding.
    mask.rect(0, 0, 4, 4).u8(255).u8(1).u16(0);
    layer.mask = mask.b;
    doc.layers = {layer, PSDLayer()};
    doc.layers[1].name = "";
    const QMPhotoshopDocument document(psdDocument(doc));
    ASSERT_TRUE(document.isValid());
    const auto &first = *document.getLayers()[0];
    EXPECT_EQ(first.dimensions(), (QMPhotoshopRect{1, 2, 3, 5}));
    EXPECT_EQ(first.width(), 3u);
    EXPECT_EQ(first.height(), 2u);
    EXPECT_EQ(first.blendModeKey(), "mul ");
    EXPECT_EQ(first.opacity(), 128u);
    EXPECT_EQ(first.clipping(), 1u);
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(first.maskDimensions(), (QMPhotoshopRect{0, 0, 4, 4}));
    EXPECT_EQ(first.maskDefaultColor(), 255u);
    EXPECT_EQ(first.name(), "Layer");
    EXPECT_EQ(document.getLayers()[1]->name(), "Unnamed layer");
}

// Sizes a record claims but its data cannot back must make the document invalid rather than lead
// to a huge allocation or a partly filled layer.
TEST(QMPhotoshopDocumentTest, DamagedRecords)
{
    struct Case {
        const char *what;
        PSDLayer layer;
    };
    PSDLayer huge;
    huge.bottom = 1 << 16, huge.right = 1 << 15; // 2^31 pixels
    // The first two bytes select PackBits, whose table needs two bytes per row; here two bytes
    // stand in for 65536 rows. The explicit length 4 is needed because the literal contains NUL
    // bytes.
    huge.channels = {{0, QByteArray("\0\1\0\0", 4)}};
    PSDLayer unfilled; // 10^8 pixels: within the limit, but far more than this file can fill
    unfilled.bottom = 10000, unfilled.right = 10000;
    unfilled.channels = {{0, QByteArray("\0\1\0\0", 4)}};
    const Case cases[] = {{"2^31 pixels with a short channel", huge},
                          {"PackBits planes the file cannot fill", unfilled}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PSDDocument doc;
        doc.layers = {c.layer};
        EXPECT_FALSE(QMPhotoshopDocument(psdDocument(doc)).isValid());
    }
    PSDDocument missingSignature;
    missingSignature.layers = {PSDLayer()};
    QByteArray bytes = psdDocument(missingSignature);
    // Searching for the signature together with "norm" finds the one before the blend mode and not
    // that of another structure. The replacement has the same length, so no offset in the file
    // moves.
    bytes.replace(bytes.indexOf("8BIMnorm"), 4, "8BIX");
    qm::Logger::clear();
    const QMPhotoshopDocument unsignedBlend(bytes);
    EXPECT_FALSE(unsignedBlend.isValid());
    // Byte 66 is the position just after the signature: 26 for the header, 4 × 4 for section
    // lengths, 2 for the layer count, 16 for the rectangle and 2 for the channel count make 62,
    // plus the 4 signature bytes.
    EXPECT_EQ(unsignedBlend.failureReason(), "the blend mode of the record of layer 1 has no signature (at byte 66)");
    EXPECT_EQ(qm::Logger::messages().filter("has no signature").size(), 1);
}

// Mask data of every length the format allows, and rectangles that are inverted but empty.
TEST(QMPhotoshopDocumentTest, MaskDataOfAnyLengthAndInvertedEmptyRectangles)
{
    struct Case {
        const char *what;
        PSDLayer layer;
        QMPhotoshopRect dimensions, mask;
        int density;
    };
    PSDLayer inverted;
    // The bottom lies above the top at 0, so it is raised to the top: the rectangle becomes {0, 0,
    // 0, 2} with no rows.
    inverted.bottom = -5;
    PSDLayer shortMask; // too short to hold a rectangle: passed over
    shortMask.mask = QByteArray(12, '\0');
    PSDLayer invertedMask;
    invertedMask.mask = PSDBytes().rect(0, 4, 4, 0).u32(0).b;
    // Flags with parameters: the real mask's fields, then density 128 and a feather of 2.5.
    PSDLayer parameters;
    // The first 18 bytes are rectangle, colour and flags, where 0x10 announces parameters. The
    // next 18 belong to the real mask and the last 12 hold the parameters and padding. The
    // reported rectangle stays the first one, {1, 1, 3, 3}, not the real mask's.
    parameters.mask = PSDBytes().rect(1, 1, 3, 3).u8(0).u8(0x10).u8(0).u8(255).rect(0, 0, 4, 4).u8(1 | 2).u8(128)
                          .dbl(2.5).u16(0).b;
    // Parameters, and no room left for the real mask: the vector mask's density stands in for
    // the user mask's.
    PSDLayer parametersOnly;
    // After the first 18 bytes 12 are left, fewer than the 18 a real mask takes, so they have to
    // be read as parameters at once.
    parametersOnly.mask = PSDBytes().rect(1, 1, 3, 3).u8(255).u8(0x10).u8(4 | 8).u8(50).dbl(1).u16(0).b;
    // A density of 255 is what a layer reports when its mask data holds no density or is passed
    // over.
    const Case cases[] = {
        {"inverted empty layer rectangle", inverted, {0, 0, 0, 2}, {}, 255},
        {"mask data of 12 bytes", shortMask, {0, 0, 2, 2}, {}, 255},
        {"inverted empty mask", invertedMask, {0, 0, 2, 2}, {0, 4, 4, 4}, 255},
        {"density and feather", parameters, {0, 0, 2, 2}, {1, 1, 3, 3}, 128},
        {"vector mask density and feather", parametersOnly, {0, 0, 2, 2}, {1, 1, 3, 3}, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PSDDocument doc;
        PSDLayer named = c.layer;
        named.blocks = PSDBytes().block("luni", PSDBytes().unicode("After").b).b;
        doc.layers = {named};
        const QMPhotoshopDocument document(psdDocument(doc));
        ASSERT_TRUE(document.isValid());
        const auto &layer = *document.getLayers()[0];
        EXPECT_EQ(layer.dimensions(), c.dimensions);
        EXPECT_EQ(layer.maskDimensions(), c.mask);
        EXPECT_EQ(layer.maskDensity(), std::uint64_t(c.density));
        EXPECT_EQ(layer.name(), "After") << "the record reads on after its mask data";
    }
}

// Cuts the file at every third byte, from the empty file on. A cut may raise a range error or give
// a document, but never one that is valid and has a filled last channel. Another kind of exception
// would escape the handler and fail the test.
TEST(QMPhotoshopDocumentTest, TruncatedDocumentsRaise)
{
    PSDDocument doc;
    PSDLayer layer;
    // Two zero bytes select raw data, followed by the four samples of a 2 × 2 plane. The alpha
    // channel is stored second, so it is the last to be filled.
    layer.channels = {{0, QByteArray("\0\0ABCD", 6)}, {-1, QByteArray("\0\0\xFF\xFF\xFF\xFF", 6)}};
    layer.blocks = PSDBytes().block("luni", PSDBytes().unicode("Ünï").b).b;
    doc.layers = {layer};
    const QByteArray whole = psdDocument(doc);
    ASSERT_TRUE(QMPhotoshopDocument(whole).isValid());
    for (qsizetype cut = 0; cut < whole.size(); cut += 3) {
        try {
            const QMPhotoshopDocument document(whole.left(cut));
            EXPECT_FALSE(document.isValid() && document.getLayers().size() == 1 &&
                         document.getLayers()[0]->channels()[1]->hasData())
                << cut;
        } catch (const QMDataRangeError &) {
        }
    }
}

TEST(QMPhotoshopDocumentTest, AdditionalInformationBlocks)
{
    const QByteArray descriptor = colorDescriptor();
    struct Case {
        const char *what;
        QByteArray blocks;
        const char *key;
        QString expected; // the stored value's dump
    };
    // Opacity 128 is stored as 128 / 255 = 0.501961. A divider of 12 bytes keeps its blend key,
    // but the one of 16 bytes keeps just its type. In the wrong signature case "lyid" stands where
    // a signature belongs and is taken as the key itself, so the length follows directly.
    const Case cases[] = {
        {"unicode name", PSDBytes().block("luni", PSDBytes().unicode("Ünï").b).b, "luni", "'Ünï'\n"},
        {"fill opacity", PSDBytes().block("iOpa", PSDBytes().u8(128).u32(0).b).b, "iOpa", "0.501961\n"},
        {"layer id", PSDBytes().block("lyid", PSDBytes().i32(-7).b).b, "lyid", "-7\n"},
        {"knockout", PSDBytes().block("knko", PSDBytes().u8(3).u8(0).u16(0).b).b, "knko", "true\n"},
        {"metadata", PSDBytes().block("shmd", PSDBytes().u32(0).b).b, "shmd", "''\n"},
        {"divider of length 16", PSDBytes().block("lsct", PSDBytes().u32(1).tag("8BIMnorm").u32(0).b).b, "lsct",
         "dictionary\n  'type': 1\n"},
        {"divider of length 12", PSDBytes().block("lsdk", PSDBytes().u32(3).tag("8BIMpass").b).b, "lsdk",
         "dictionary\n  'type': 3\n  'blendModeKey': 'pass'\n"},
        {"oversized block", PSDBytes().block("lnsr", PSDBytes().tag("cont").u32(0).u32(0).b).b, "lnsr", "'cont'\n"},
        {"reference point", PSDBytes().block("fxrp", PSDBytes().dbl(1.5).dbl(-2).b).b, "fxrp", "list 2\n  1.5\n  -2\n"},
        {"wrong signature read as key", PSDBytes().tag("lyid").u32(4).i32(9).b, "lyid", "9\n"},
        {"8B64 signature", PSDBytes().block("lspf", PSDBytes().i32(70).b, "8B64").b, "lspf", "70\n"},
        {"solid colour", PSDBytes().block("SoCo", PSDBytes().u32(16).raw(descriptor).b).b, "SoCo",
         "Descriptor 'RGBC' ''\n  'Rd  ': doub 255\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto layer = onlyLayer(PSDBytes().raw(c.blocks).block("lyvr", PSDBytes().u32(1).b).b);
        ASSERT_TRUE(layer);
        const QMPhotoshopValue value = layer->information(c.key);
        EXPECT_EQ(value.dump(0), c.expected);
        EXPECT_EQ(layer->information("lyvr").toInteger(), 1)
            << "the block after it is read from its start";
    }
}

TEST(QMPhotoshopDocumentTest, NamesMasksAndStrokeBlocks)
{
    // A Unicode name replaces the empty Pascal name; an empty one leaves "Unnamed layer".
    EXPECT_EQ(onlyLayer(PSDBytes().block("luni", PSDBytes().unicode("Ünï").b).b)->name(), "Ünï");
    EXPECT_EQ(onlyLayer(PSDBytes().block("luni", PSDBytes().u32(0).b).b)->name(), "Unnamed layer");

    // "vsms" is kept as "vmsk".
    PSDBytes path;
    // Version 3 and zero flags, then three records of 26 bytes: a fill rule, the start of an open
    // subpath of one knot, and that knot. One knot has no segment after it, so the path ends up
    // with a single element.
    path.u32(3).u32(0).u16(6).raw(QByteArray(24, '\0')).u16(3).u16(1).raw(QByteArray(22, '\0'));
    path.u16(4).raw(QByteArray(24, '\0'));
    const auto masked = onlyLayer(PSDBytes().block("vsms", path.b).b);
    EXPECT_TRUE(masked->containsVectorMask());
    const auto mask = masked->information("vmsk").dictionary();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->value("version").toInteger(), 3);
    ASSERT_TRUE(mask->value("path").get<qm::BezierPath>());
    EXPECT_EQ(mask->value("path").get<qm::BezierPath>()->elementCount(), 1);

    // "vscg" with a "SoCo" fill key stores the descriptor under both keys.
    const auto stroked = onlyLayer(PSDBytes().block("vscg", PSDBytes().tag("SoCo").u32(16).raw(colorDescriptor()).b).b);
    EXPECT_TRUE(stroked->information("vscg").descriptor());
    EXPECT_EQ(stroked->information("SoCo").descriptor(), stroked->information("vscg").descriptor());
    EXPECT_TRUE(stroked->isFilledByColor());

    // "vstk" turns the fill off through "fillEnabled".
    PSDBytes stroke;
    stroke.u32(16).unicode("").id("strokeStyle").u32(1).id("fillEnabled").tag("bool").u8(0);
    const auto unfilled = onlyLayer(PSDBytes().block("vstk", stroke.b).b);
    EXPECT_FALSE(unfilled->isFillEnabled());
    // Switching the fill off also rules out a raster fill, so the layer is not mistaken for a
    // pixel layer.
    EXPECT_FALSE(unfilled->isFilledByRaster());
}

TEST(QMPhotoshopDocumentTest, PlacedLayerWithWrongSignature)
{
    qm::Logger::clear();
    // The block's content starts with "plLD" where "soLD" is required. The failure is logged and
    // stays inside the block: an empty value is stored under "SoLd", and the "lyid" block after it
    // is still read.
    const auto layer = onlyLayer(PSDBytes()
                                     .block("SoLd", PSDBytes().tag("plLD").u32(4).u32(16).u32(0).b)
                                     .block("lyid", PSDBytes().i32(5).b)
                                     .b);
    EXPECT_EQ(layer->information("SoLd").dump(0), "''\n");
    EXPECT_EQ(layer->information("lyid").toInteger(), 5);
    EXPECT_TRUE(qm::Logger::messages().contains("Parse exception Unsupported data"));
    EXPECT_TRUE(qm::Logger::messages().contains("Wrong signature != soLD"));
}

TEST(QMPhotoshopDocumentTest, UnknownKeysAreSkipped)
{
    qm::Logger::clear();
    // The unknown block holds 5 bytes, an odd length, and the reader still has to land on the
    // start of "lyid". The unknown key is logged but not stored.
    const auto layer = onlyLayer(PSDBytes().block("Anno", "12345").block("lyid", PSDBytes().i32(5).b).b);
    EXPECT_FALSE(layer->additionalInformation().contains("Anno"));
    EXPECT_EQ(layer->information("lyid").toInteger(), 5);
    EXPECT_TRUE(qm::Logger::messages().contains("Anno"));
}

} // namespace
