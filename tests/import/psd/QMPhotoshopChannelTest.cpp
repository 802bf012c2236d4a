/*
 * Checks that channel and pattern data decode into the expected bytes, first by calling the
 * PackBits decoder directly and then through whole documents built in memory. The helpers build
 * payloads, the writer types wrap them into a document, and the tests read the planes or images
 * back after parsing. Expected planes hold one byte per pixel whatever the depth of the source.
 * Damage to a single channel costs only that channel's data, whereas a pattern with an inverted
 * rectangle makes the whole document invalid.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopChannel.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "platform/Logger.h"
#include "import/psd/PSDTestWriter.h"

namespace {

// Takes ints so that values above 127, such as 0xFE, can be listed without a narrowing error; the
// cast to char keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

TEST(QMPhotoshopChannelTest, PackBitsRows)
{
    struct Case {
        const char *what;
        int height, width;
        QByteArray packets; // row counts first
        QByteArray expected;
    };
    // A header byte of 0 to 127 copies that many bytes plus one, a negative one repeats the next
    // byte 1 − n times, and 0x80 does nothing. So 0xFE (−2) gives three copies, and 0x81 (−127)
    // gives 128, of which only the two that fit are kept. Rows share one continuous output: in the
    // long row case the third A lands in row two, and B follows it.
    const Case cases[] = {
        {"run", 1, 3, bytes({0, 2, 0xFE, 0x41}), "AAA"},
        {"literal", 1, 3, bytes({0, 4, 0x02, 0x41, 0x42, 0x43}), "ABC"},
        {"no-op then literal", 1, 1, bytes({0, 3, 0x80, 0x00, 0x5A}), "Z"},
        {"long row shifts the next", 2, 2, bytes({0, 2, 0, 2, 0xFE, 0x41, 0x00, 0x42}), "AAAB"},
        {"overflowing run stays inside", 1, 2, bytes({0, 2, 0x81, 0x43}), "CC"},
        {"short data leaves zeros", 2, 2, bytes({0, 2, 0, 0, 0xFF, 0x44}), QByteArray("DD\0\0", 4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QMData data(c.packets);
        auto channel = QMPhotoshopChannel::channelWithID(0, 0);
        channel->loadFromRLEData(data, std::uint64_t(c.height), std::uint64_t(c.width));
        EXPECT_EQ(channel->rawData(), c.expected);
        // The reader must end just past the packets, even when output was cut off or left as
        // zeros, or whatever follows would be read from the wrong place.
        EXPECT_EQ(data.position(), std::uint64_t(c.packets.size()));
    }
    // The row count promises three bytes but two follow, so reading throws instead of filling with
    // zeros.
    QMData truncated(bytes({0, 3, 0x02, 0x41}));
    EXPECT_THROW(QMPhotoshopChannel::channelWithID(0, 0)->loadFromRLEData(truncated, 1, 3), QMDataRangeError);
}

TEST(QMPhotoshopChannelTest, LayerChannels)
{
    PSDDocument doc;
    PSDLayer layer;
    layer.bottom = 1, layer.right = 3;
    PSDBytes mask;
    // The mask is 2 × 2 while the layer is 3 × 1, so decoding channel −2 with the layer's size
    // would give a different result.
    mask.rect(0, 0, 2, 2).u8(0).u8(0).u16(0);
    layer.mask = mask.b;
    // The first two bytes of each channel are its compression: 0 is raw, 1 is PackBits with row
    // counts next, and 4 is one the reader does not support. An unsupported channel is logged and
    // left empty while the document stays valid.
    layer.channels = {{0, bytes({0, 0, 1, 2, 3})},
                      {1, bytes({0, 0})},
                      {2, bytes({0, 1, 0, 2, 0xFE, 0x41})},
                      {-2, bytes({0, 1, 0, 2, 0, 2, 0xFF, 0x42, 0xFF, 0x43})},
                      {-1, bytes({0, 4, 0, 0})}};
    doc.layers = {layer};
    qm::Logger::clear();
    const QMPhotoshopDocument document(psdDocument(doc));
    ASSERT_TRUE(document.isValid());
    const auto &channels = document.getLayers()[0]->channels();
    EXPECT_EQ(channels[0]->rawData(), bytes({1, 2, 3}));
    EXPECT_FALSE(channels[1]->hasData()) << "a channel of length 2 has no data";
    EXPECT_EQ(channels[2]->rawData(), "AAA");
    EXPECT_EQ(channels[3]->rawData(), "BBCC") << "the mask's own rectangle: two rows of two";
    EXPECT_FALSE(channels[4]->hasData());
    EXPECT_TRUE(qm::Logger::messages().contains("unimplemented compression"));
    EXPECT_EQ(channels[3]->channelIDName(), "user supplied layer mask");
}

// A zlib stream, as ZIP channels hold it (Qt puts the expected size before it).
QByteArray zipped(const QByteArray &data)
{
    return qCompress(data).mid(4);
}

QByteArray floats(std::initializer_list<float> values)
{
    PSDBytes b;
    for (float v : values) {
        std::uint32_t bits;
        // Copying the bits lets u32 write a float in the file's byte order: 0.5 goes out as
        // 3F000000.
        std::memcpy(&bits, &v, 4);
        b.u32(bits);
    }
    return b.b;
}

// Channels of 16 and 32 bits, ZIP with and without prediction, and PackBits rows of large
// documents decode into one byte per pixel.
TEST(QMPhotoshopChannelTest, DeepZippedAndLargeChannelsGiveBytes)
{
    struct Case {
        const char *what;
        int version, depth, id, compression;
        QByteArray data; // after the compression field, for a layer of 2 × 1 pixels
        QByteArray expected;
    };
    // Prediction stores differences, so 0x1000, 0x1000 becomes 0x1000, 0x2000 and then 16, 32.
    // Linear colour is gamma encoded, turning 0.5 into 188, but transparency is only scaled,
    // giving 128, and 2.0 is clamped to 255. In the 32-bit predicted row the running sum, modulo
    // 256, carries on across the byte planes: 3F, 3F, 00, 80, 00, 00, 00, 00, which regroups into
    // 3F000000 and 3F800000.
    const Case cases[] = {
        {"16 bits raw", 1, 16, 0, 0, bytes({0x00, 0x00, 0x80, 0x80}), bytes({0, 128})},
        {"16 bits PackBits", 1, 16, 0, 1, bytes({0, 5, 3, 0xFF, 0xFF, 0x10, 0x00}), bytes({255, 16})},
        {"16 bits ZIP with prediction", 1, 16, 0, 3, zipped(bytes({0x10, 0x00, 0x10, 0x00})), bytes({16, 32})},
        {"8 bits ZIP", 1, 8, 0, 2, zipped(bytes({7, 9})), bytes({7, 9})},
        {"8 bits ZIP with prediction", 1, 8, 0, 3, zipped(bytes({7, 2})), bytes({7, 9})},
        {"32 bits of linear light", 1, 32, 0, 0, floats({0.5f, 1.0f}), bytes({188, 255})},
        {"32 bits of transparency stay linear", 1, 32, -1, 0, floats({0.5f, 2.0f}), bytes({128, 255})},
        // Byte planes of 0.5 and 1.0 (3F000000, 3F800000) and their differences along the row.
        {"32 bits ZIP with prediction", 1, 32, 0, 3, zipped(bytes({0x3F, 0x00, 0xC1, 0x80, 0x80, 0, 0, 0})),
         bytes({188, 255})},
        {"large document PackBits with 4-byte row counts", 2, 8, 0, 1, bytes({0, 0, 0, 3, 1, 5, 6}), bytes({5, 6})},
        {"damaged ZIP leaves no data", 1, 8, 0, 2, bytes({1, 2, 3}), QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PSDDocument doc;
        doc.version = c.version, doc.depth = c.depth;
        PSDLayer layer;
        layer.bottom = 1, layer.right = 2;
        layer.channels = {{c.id, PSDBytes().u16(c.compression).raw(c.data).b}};
        doc.layers = {layer};
        const QMPhotoshopDocument document(psdDocument(doc));
        ASSERT_TRUE(document.isValid());
        ASSERT_EQ(document.getLayers().size(), 1u);
        EXPECT_EQ(document.getLayers()[0]->channels()[0]->rawData(), c.expected);
    }

    // A flat plane of 2000 × 2000 samples of 16 bits deflates to far less than a 64th of itself.
    PSDDocument flat;
    flat.width = flat.height = 2000;
    flat.depth = 16;
    PSDLayer layer;
    layer.bottom = layer.right = 2000;
    // 8,000,000 bytes go in, so a cap of 64 times the compressed size would cut this plane short.
    layer.channels = {{0, PSDBytes().u16(2).raw(zipped(QByteArray(2000 * 2000 * 2, char(0x80)))).b}};
    flat.layers = {layer};
    const QMPhotoshopDocument document(psdDocument(flat));
    ASSERT_TRUE(document.isValid());
    const QByteArray &plane = document.getLayers()[0]->channels()[0]->rawData();
    ASSERT_EQ(plane.size(), 2000 * 2000);
    EXPECT_EQ(plane.count(char(128)), plane.size());
}

// Builds one pattern record from the inside out, because each length is written ahead of the data
// it measures. Plane i is filled with 50 × (i + 1), so the planes hold 50, 100, 150 and 200 and a
// swapped channel shows up in the pixel. Passing top greater than bottom gives an inverted
// rectangle.
QByteArray pattern(const char *identifier, int depth, int planes, int compression, int top = 0, int bottom = 2)
{
    PSDBytes array;
    PSDBytes p;
    p.u32(1).u32(3).u16(0).u16(0).unicode("P").pascal(identifier, 1);
    PSDBytes list;
    list.rect(top, 0, bottom, 2).u32(std::uint32_t(planes));
    for (int i = 0; i < planes; ++i) {
        QByteArray data = compression == 0 ? QByteArray(4, char(50 * (i + 1)))
                                           : bytes({0, 2, 0, 2, 0xFF, 50 * (i + 1), 0xFF, 50 * (i + 1)});
        // The 23 bytes counted besides the data are the depth (4), the rectangle (16), the depth
        // again (2) and the compression (1).
        list.u16(1).u32(std::uint32_t(23 + data.size())).u32(std::uint32_t(depth)).rect(top, 0, bottom, 2).u16(depth)
            .u8(compression).raw(data);
    }
    p.u32(3).u32(std::uint32_t(list.size())).raw(list.b);
    PSDBytes whole;
    whole.u32(std::uint32_t(p.size() + 4)).raw(p.b);
    return whole.b;
}

TEST(QMPhotoshopChannelTest, Patterns)
{
    PSDDocument doc;
    PSDBytes blocks;
    // The two zero bytes put the second record off the end of the first, so the reader has to skip
    // them to find it.
    blocks.raw(pattern("rgb", 8, 3, 0)).u16(0).raw(pattern("rgba", 8, 4, 1)).raw(pattern("deep", 16, 3, 0));
    doc.globalBlocks = PSDBytes().block("Patt", blocks.b).b;
    const QMPhotoshopDocument document(psdDocument(doc));
    ASSERT_TRUE(document.isValid());
    const auto &patterns = document.patterns();
    ASSERT_EQ(patterns.size(), 2u) << "the 16-bit pattern has no image";
    const qm::Image rgb = patterns.value("rgb");
    ASSERT_EQ(rgb.pixelsWide(), 2);
    // 50, 100 and 150 are 0x32, 0x64 and 0x96; with no fourth plane the alpha is 0xFF.
    EXPECT_EQ(rgb.pixelAt(1, 1), 0xFF326496u);
    const qm::Image rgba = patterns.value("rgba", qm::Image()); // found after two bytes of padding
    ASSERT_FALSE(rgba.isNull());
    EXPECT_EQ(rgba.pixelAt(0, 0) >> 24, 200u);

    PSDDocument inverted;
    inverted.globalBlocks = PSDBytes().block("Patt", pattern("bad", 8, 3, 0, 2, 0)).b;
    EXPECT_FALSE(QMPhotoshopDocument(psdDocument(inverted)).isValid());
}

} // namespace
