/*
 * Tests Image, which holds premultiplied ARGB pixels, along the path from QImage through encode()
 * and decode() and back to QImage. Expected values come from Qt's own writer and conversions, from
 * headers built by hand, or from known fixture pixels. A failed decode() gives a null image and a
 * failed encode() no bytes, with the reason in an ImageError. Further tests cover the sharing of
 * pixels between copies and the behaviour when the module with the codecs cannot be loaded.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/BitmapTestSupport.h"
#include "platform/GuiModule.h"
#include "platform/Image.h"
#include "platform/qt/QtImage.h"

using qm::Image;
using qm::ImageError;
using qm::ImageFileType;

namespace {

// A small picture with a gradient, a few fully transparent pixels and some partial alpha.
QImage fixture(bool withAlpha)
{
    QImage img(9, 7, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Column 0 is transparent, the rest of row 0 has alpha 128 and the other pixels are
            // opaque. The corner (0, 0) belongs to column 0, so its alpha is 0.
            int a = 255;
            if (withAlpha)
                a = (x == 0) ? 0 : (y == 0 ? 128 : 255);
            // The channels stay within a byte: red reaches 8 * 28 = 224, green 6 * 36 = 216, and
            // blue falls from 200 to 120.
            img.setPixel(x, y, qRgba(x * 28, y * 36, 200 - x * 10, a));
        }
    return img;
}

// Returns the largest difference in a single channel, alpha included. The size is taken from a, so
// b must be at least as large; the caller compares the dimensions first.
int maxDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// The checksum PNG puts behind each chunk, worked out bit by bit from the low end. It starts from
// all ones and is inverted at the end, as that format requires.
uint32_t crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // Without the cast a byte such as 0x89 could be sign-extended and disturb the upper 24
        // bits.
        crc ^= uint8_t(ch);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied just when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its integers with the high byte first.
QByteArray be32(uint32_t v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

// BMP and GIF store theirs with the low byte first.
QByteArray le32(uint32_t v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(uint16_t v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray pngChunk(const char *type, const QByteArray &payload)
{
    // The checksum covers type and payload, but the length counts the payload alone. An IHDR of 13
    // bytes announces 13, is summed over 17 and takes up 25 bytes.
    const QByteArray body = QByteArray(type) + payload;
    return be32(uint32_t(payload.size())) + body + be32(crc32(body));
}

} // namespace

TEST(Image, KeepsPixelSizeAndScale)
{
    const Image image = qm::imageFromQImage(fixture(false), 2);
    EXPECT_EQ(image.pixelsWide(), 9);
    EXPECT_EQ(image.pixelsHigh(), 7);
    // The size is in points, pixels divided by scale: 9 / 2 = 4.5.
    EXPECT_DOUBLE_EQ(image.size().width, 4.5);
    EXPECT_DOUBLE_EQ(image.size().height, 3.5);
    EXPECT_EQ(qm::toQImage(image).format(), QImage::Format_ARGB32_Premultiplied);
    // Opacity depends on the pixels and not on the format, which has an alpha channel here as
    // well.
    EXPECT_TRUE(image.isOpaque());
    EXPECT_FALSE(qm::imageFromQImage(fixture(true)).isOpaque());
    // An empty image has no pixel that could be translucent, so it counts as opaque.
    EXPECT_TRUE(Image().isOpaque());
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    EXPECT_TRUE(qm::imageFromQImage(rgb).isOpaque());
    EXPECT_EQ(Image().size(), qm::Size());
}

TEST(Image, CodecsRoundTrip)
{
    struct Case {
        ImageFileType type;
        bool alpha;
        // Largest channel difference allowed. GIF can demand 0 because the fixture's 63 pixels fit
        // into one palette of 256 colours; JPEG loses detail by design.
        int tolerance;
    } cases[] = {
        {ImageFileType::PNG, true, 0},  {ImageFileType::PNG, false, 0}, {ImageFileType::TIFF, true, 0},
        {ImageFileType::TIFF, false, 0}, {ImageFileType::GIF, true, 0},  {ImageFileType::GIF, false, 0},
        {ImageFileType::BMP, false, 0},  {ImageFileType::JPEG, false, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        SCOPED_TRACE(c.alpha);
        const Image source = qm::imageFromQImage(fixture(c.alpha), 2);
        ImageError error;
        const QByteArray bytes = source.encode(c.type, {c.alpha, 95}, &error);
        ASSERT_FALSE(error) << error.message.toStdString();
        ImageFileType detected;
        ASSERT_TRUE(Image::detectType(bytes, &detected));
        EXPECT_EQ(detected, c.type);

        const Image back = Image::decode(bytes, 2, &error);
        ASSERT_FALSE(error) << error.message.toStdString();
        ASSERT_EQ(back.pixelsWide(), 9);
        ASSERT_EQ(back.pixelsHigh(), 7);
        EXPECT_DOUBLE_EQ(back.scale(), 2);
        EXPECT_EQ(qm::toQImage(back).format(), QImage::Format_ARGB32_Premultiplied);
        // Starts from the stored pixels and not from the fixture, so that rounding during
        // premultiplication is not blamed on the codec.
        QImage expected = qm::toQImage(source);
        if (c.type == ImageFileType::GIF && c.alpha) {
            // GIF has one transparent index: alpha below half vanishes, the rest is opaque.
            expected = qm::toQImage(source).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    // Alpha 128 is the lowest value kept. Column 0 therefore becomes 0, while the
                    // rest of row 0 keeps its straight colour and gets alpha 255.
                    const QRgb p = expected.pixel(x, y);
                    expected.setPixel(x, y, qAlpha(p) < 128 ? 0 : (p | 0xFF000000));
                }
        }
        EXPECT_LE(maxDifference(qm::toQImage(back).convertToFormat(QImage::Format_ARGB32),
                                expected.convertToFormat(QImage::Format_ARGB32)),
                  c.tolerance);
    }
}

// Without alpha a translucent picture is written opaque, over black: what the premultiplied
// bytes hold, with alpha 255. GIF too, though it has a transparent index it could keep.
TEST(Image, WithoutAlphaTranslucentPixelsAreWrittenOverBlack)
{
    const Image source = qm::imageFromQImage(fixture(true));
    ASSERT_FALSE(source.isOpaque());
    for (ImageFileType type : {ImageFileType::GIF, ImageFileType::PNG, ImageFileType::TIFF, ImageFileType::BMP}) {
        SCOPED_TRACE(int(type));
        ImageError error;
        // A failed encode() returns no bytes, and decode() reports an error for empty data, so the
        // check below covers both steps.
        const Image back = Image::decode(source.encode(type, {.alpha = false}, &error), 1, &error);
        ASSERT_FALSE(error) << error.message.toStdString();
        ASSERT_EQ(back.pixelsWide(), source.pixelsWide());
        ASSERT_EQ(back.pixelsHigh(), source.pixelsHigh());
        EXPECT_TRUE(back.isOpaque());
        // Traced for pixel (1, 0): the fixture's 28, 0, 190 at alpha 128 is stored as 14, 0, 95,
        // and the file must give back 0xff0e005f.
        for (int y = 0; y < source.pixelsHigh(); ++y)
            for (int x = 0; x < source.pixelsWide(); ++x)
                ASSERT_EQ(back.pixelAt(x, y), source.pixelAt(x, y) | 0xff000000u) << x << ", " << y;
    }
}

// PNG is written through libpng; Qt's own writer is the oracle for what a reader gets back.
TEST(Image, PngReadsBackAsQtsWriterWritesIt)
{
    const QString longLatin1 = QStringLiteral("a value of more than forty Latin-1 characters, \u00e9t\u00e9");
    // An empty key means no text entry. The entries differ in what PNG can do with them: its plain
    // text chunk holds Latin-1, so the last value, with characters beyond that, needs the
    // international one.
    const struct {
        bool alpha;
        QString key;
        QString value;
    } cases[] = {
        {true, QString(), QString()},
        {false, QString(), QString()},
        {true, QStringLiteral("QMPointSize"), QStringLiteral("4.5 3.5")},
        {true, QStringLiteral("Comment"), longLatin1},
        {false, QStringLiteral("Title"), QStringLiteral("Gr\u00fc\u00dfe \u2713 \u6f22\u5b57")},
    };
    // Unfiltered rows must decode to the same pixels.
    for (const bool quick : {false, true})
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        SCOPED_TRACE(c.alpha);
        SCOPED_TRACE(quick);
        QImage source = fixture(true);
        // The two resolutions differ so that swapped axes would be noticed.
        source.setDotsPerMeterX(2835);
        source.setDotsPerMeterY(5670);
        if (!c.key.isEmpty())
            source.setText(c.key, c.value);
        const Image image = qm::imageFromQImage(source);
        ImageError error;
        const QByteArray ours = image.encode(ImageFileType::PNG, {.alpha = c.alpha, .quick = quick}, &error);
        ASSERT_FALSE(error) << error.message.toStdString();

        // toQImage() shares the image's pixels, so the oracle gets a copy of its own before its
        // format is changed in place.
        QImage oracleInput = qm::toQImage(image).copy();
        // With alpha Qt turns the pixels into straight colours. Without it the premultiplied bytes
        // are merely relabelled as RGB, with no arithmetic, which is the picture over black.
        if (c.alpha)
            oracleInput = oracleInput.convertToFormat(QImage::Format_ARGB32);
        else
            oracleInput.reinterpretAsFormat(QImage::Format_RGB32);
        QByteArray qts;
        QBuffer buffer(&qts);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, "png").write(oracleInput));

        const QImage read = QImage::fromData(ours, "PNG");
        const QImage expected = QImage::fromData(qts, "PNG");
        ASSERT_FALSE(read.isNull());
        // The formats must agree too, or a file written without alpha could come back with an
        // alpha channel and go unnoticed.
        EXPECT_EQ(read.format(), expected.format());
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.textKeys(), expected.textKeys());
        // Compared with the case itself, since the two files would also agree if both had lost the
        // text.
        if (!c.key.isEmpty()) {
            EXPECT_EQ(read.text(c.key), c.value);
        }
        EXPECT_EQ(read.dotsPerMeterX(), expected.dotsPerMeterX());
        EXPECT_EQ(read.dotsPerMeterY(), expected.dotsPerMeterY());
    }
}

TEST(Image, WithoutAlphaShowsPixelsOverBlack)
{
    QImage half(1, 1, QImage::Format_ARGB32);
    half.setPixel(0, 0, qRgba(200, 100, 50, 128));
    const QByteArray bytes = qm::imageFromQImage(half).encode(ImageFileType::PNG, {false});
    const Image back = Image::decode(bytes);
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(back.isOpaque());
    const QRgb p = qm::toQImage(back).pixel(0, 0);
    // Premultiplying by 128 / 255 halves the colour: 200, 100, 50 become about 100, 50, 25. One
    // step of rounding is allowed.
    EXPECT_NEAR(qRed(p), 100, 1);
    EXPECT_NEAR(qGreen(p), 50, 1);
    EXPECT_NEAR(qBlue(p), 25, 1);
}

TEST(Image, CutOffFilesAreTruncated)
{
    QImage big(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            big.setPixel(x, y, qRgba(x * 4, y * 4, (x * y) & 255, 255));
    for (ImageFileType type : {ImageFileType::PNG, ImageFileType::JPEG, ImageFileType::GIF}) {
        SCOPED_TRACE(int(type));
        const QByteArray bytes = qm::imageFromQImage(big).encode(type);
        ASSERT_FALSE(bytes.isEmpty());
        // One cut falls in the middle, the other near the end. A PNG closes with a 12-byte IEND
        // chunk, so losing 20 bytes also damages the chunk before it.
        for (qsizetype keep : {bytes.size() / 2, bytes.size() - 20}) {
            ImageError error;
            const Image cut = Image::decode(bytes.left(keep), 1, &error);
            // What could be decoded up to the cut is not handed out as a partial picture.
            EXPECT_TRUE(cut.isNull());
            EXPECT_EQ(error.code, ImageError::Truncated) << keep;
        }
    }
}

TEST(Image, HeadersAnnouncingTooManyPixelsAreRefused)
{
    // Valid headers of 20000 × 20000 pixels with hardly any data behind them.
    QByteArray ihdr = be32(20000) + be32(20000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // Lengths are passed explicitly because some of these strings contain zero bytes, at which a
    // QByteArray made from a plain C string would end.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr)
                           + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8))
                           + pngChunk("IEND", {});
    const QByteArray gif = QByteArray("GIF89a") + le16(20000) + le16(20000) + QByteArray("\x00\x00\x00;", 4);
    // The file header of 14 bytes and the info header of 40 make 54, the offset where pixels
    // should begin and where this data already ends.
    const QByteArray bmp = QByteArray("BM") + le32(54) + le32(0) + le32(54) + le32(40) + le32(20000) + le32(20000)
                           + le16(1) + le16(32) + le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    for (const QByteArray &data : {png, gif, bmp}) {
        SCOPED_TRACE(data.left(3).toStdString());
        ImageError error;
        EXPECT_TRUE(Image::decode(data, 1, &error).isNull());
        // The data is also too short, so this code shows that the size is judged from the header
        // before missing bytes are noticed.
        EXPECT_EQ(error.code, ImageError::TooLarge);
    }
}

TEST(Image, BitmapHeadersAreCheckedBeforeDecoding)
{
    // Each in 76 bytes: 84 megapixels in rows longer than a PNG holds; 9200 × 9200 pixels,
    // bottom-up and top-down; and a small bitmap a byte short.
    const struct {
        QByteArray data;
        ImageError::Code code;
    } cases[] = {
        {qmtest::bmpAnnouncing(1'050'000, 80, 24, 76), ImageError::TooLarge},
        {qmtest::bmpAnnouncing(80, 1'050'000, 24, 76), ImageError::TooLarge},
        {qmtest::bmpAnnouncing(9200, 9200, 24, 76), ImageError::Truncated},
        {qmtest::bmpAnnouncing(9200, -9200, 32, 76), ImageError::Truncated},
        {qmtest::bmpAnnouncing(3, 2, 24, 54 + 2 * 12 - 1), ImageError::Truncated},
    };
    // The pixel count alone does not decide. 1050000 × 80 is 84000000 pixels and too large in
    // either orientation, while 9200 × 9200 has 84640000, passes the size check and fails for its
    // missing bytes. The small bitmap needs 54 + 24 = 78 bytes and has 77.
    for (const auto &c : cases) {
        ImageError error;
        EXPECT_TRUE(Image::decode(c.data, 1, &error).isNull());
        EXPECT_EQ(error.code, c.code) << c.data.size();
    }
    // Rows of 9 bytes padded to 12: complete.
    const Image whole = Image::decode(qmtest::bmpAnnouncing(3, 2, 24, 54 + 2 * 12));
    EXPECT_EQ(whole.pixelsWide(), 3);
    EXPECT_EQ(whole.pixelsHigh(), 2);
}

TEST(Image, GarbageAndEmptyDataAreErrors)
{
    ImageError error;
    EXPECT_TRUE(Image::decode(QByteArray(), 1, &error).isNull());
    EXPECT_TRUE(error);
    EXPECT_TRUE(Image::decode(QByteArray("this is not an image at all, only words"), 1, &error).isNull());
    // Unsupported means that no known type was recognised.
    EXPECT_EQ(error.code, ImageError::Unsupported);
    // A right signature followed by noise.
    QByteArray noisy = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, '\x5a') + "IEND";
    // Once the signature has named the type, bad contents count as Corrupt and no longer as
    // Unsupported.
    EXPECT_TRUE(Image::decode(noisy, 1, &error).isNull());
    EXPECT_EQ(error.code, ImageError::Corrupt);
    // SVG is not taken for a bitmap.
    EXPECT_TRUE(Image::decode(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"), 1, &error)
                    .isNull());
    EXPECT_EQ(error.code, ImageError::Unsupported);
    EXPECT_TRUE(Image().encode(ImageFileType::PNG, {}, &error).isEmpty());
    EXPECT_EQ(error.code, ImageError::EncodeFailed);
}

TEST(Image, CodecPluginsArePresent)
{
    // GIF is left out because Qt can read that format but has no writer for it.
    const auto formats = QImageWriter::supportedImageFormats();
    for (const char *f : {"png", "jpeg", "tiff", "bmp"})
        EXPECT_TRUE(formats.contains(f)) << f;
}

TEST(Image, CopiesSharePixelsUntilOneIsWritten)
{
    // A blank image starts with zeros, which is transparent black.
    Image original = Image::blank(3, 2);
    original.row(1)[2] = 0xff102030;
    Image copy = original;
    EXPECT_TRUE(copy.sharesPixelsWith(original));
    // Asking for a row to write is what separates the copy. The value is valid premultiplied
    // colour, as no channel exceeds the alpha of 0x80.
    copy.row(0)[0] = 0x80402010;
    EXPECT_FALSE(copy.sharesPixelsWith(original));
    EXPECT_EQ(original.pixelAt(0, 0), 0u);
    EXPECT_EQ(copy.pixelAt(0, 0), 0x80402010u);
    EXPECT_EQ(copy.pixelAt(2, 1), 0xff102030u);
    // An image alone with its pixels writes them in place.
    const uint8_t *before = copy.constData();
    copy.row(1)[0] = 1;
    EXPECT_EQ(copy.constData(), before);
    // Borrowed pixels are never written: the first write copies them.
    auto owner = std::make_shared<std::vector<uint32_t>>(6, 0xff00ff00u);
    // The arguments after the data are width, height and bytes per row, 3 * 4 = 12. The shared
    // owner is passed along with the pointer because the pixels live in its vector.
    Image borrowed = Image::wrap(reinterpret_cast<const uint8_t *>(owner->data()), 3, 2, 12, owner);
    borrowed.row(0)[0] = 0xffffffffu;
    EXPECT_EQ((*owner)[0], 0xff00ff00u);
    EXPECT_EQ(borrowed.pixelAt(0, 0), 0xffffffffu);
    EXPECT_EQ(borrowed.pixelAt(1, 0), 0xff00ff00u);
    EXPECT_TRUE(Image::wrap(nullptr, 3, 2, 12, owner).isNull());
    // Rows of 8 bytes cannot hold three pixels of 4 bytes, so the wrap is refused with a null
    // image.
    EXPECT_TRUE(Image::wrap(reinterpret_cast<const uint8_t *>(owner->data()), 3, 2, 8, owner).isNull());
}

TEST(Image, PixelsRoundTripThroughQImage)
{
    const QImage source = fixture(true);
    const Image image = qm::imageFromQImage(source, 2);
    EXPECT_DOUBLE_EQ(image.scale(), 2);
    const QImage back = qm::toQImage(image);
    EXPECT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_DOUBLE_EQ(back.devicePixelRatio(), 2);
    EXPECT_EQ(back, source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Neither direction copies premultiplied pixels, and a write to the QImage leaves the
    // image as it was.
    EXPECT_EQ(back.constBits(), image.constData());
    EXPECT_EQ(qm::imageFromQImage(back).constData(), image.constData());
    // A second QImage on the same pixels; setPixel() makes it detach before it writes.
    QImage written = back;
    written.setPixel(0, 0, qRgba(1, 2, 3, 255));
    // The fixture has blue 200 here but alpha 0, and premultiplying leaves nothing of the colour.
    EXPECT_EQ(image.pixelAt(0, 0), 0u);
    // Resolution and text entries travel along; formats without alpha are known opaque.
    QImage tagged(2, 2, QImage::Format_RGB888);
    tagged.fill(Qt::blue);
    tagged.setDotsPerMeterX(1000);
    tagged.setText(QStringLiteral("Key"), QStringLiteral("Value"));
    const Image opaque = qm::imageFromQImage(tagged);
    // Known from the source's format, which has no alpha channel.
    EXPECT_TRUE(opaque.hasOpaqueSource());
    EXPECT_EQ(opaque.pixelAt(1, 1), 0xff0000ffu);
    EXPECT_EQ(opaque.dotsPerMeterX(), 1000);
    EXPECT_EQ(qm::toQImage(opaque).text(QStringLiteral("Key")), QStringLiteral("Value"));
    // Null stays null in both directions.
    EXPECT_TRUE(qm::toQImage(Image()).isNull());
    EXPECT_TRUE(qm::imageFromQImage(QImage()).isNull());
}

// Written files keep their bytes only if straight colours round exactly as Qt's conversion
// rounds them: every alpha and value, at every position of a row (Qt converts in blocks).
TEST(Image, UnpremultipliedPixelsMatchQtsConversion)
{
    // At width 256 each value keeps its column. Widths 13 and 3 shift the values from row to row
    // and leave rows that do not divide into even blocks.
    for (const int width : {256, 13, 3}) {
        SCOPED_TRACE(width);
        // The extra row makes up for the division rounding down: 65536 / 13 gives 5041, and 5042
        // rows hold 65546 pixels, enough for the 65536 combinations.
        QImage premultiplied(width, 256 * 256 / width + 1, QImage::Format_ARGB32_Premultiplied);
        int n = 0;
        for (int y = 0; y < premultiplied.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(premultiplied.scanLine(y));
            for (int x = 0; x < width; ++x, ++n) {
                // The second byte of n is the alpha and the low byte the value, capped because a
                // premultiplied channel cannot exceed its alpha. For n = 0x80ff that is alpha 128
                // and value 128, so the pixel is 128, 64, 0, 128.
                const int alpha = (n >> 8) & 255, value = std::min(n & 255, alpha);
                row[x] = qRgba(value, value / 2, alpha - value, alpha);
            }
        }
        const QImage straight = premultiplied.convertToFormat(QImage::Format_ARGB32);
        // Mismatches are counted so that a rounding error gives one failure per width and not
        // thousands.
        int mismatches = 0;
        for (int y = 0; y < premultiplied.height(); ++y)
            for (int x = 0; x < width; ++x)
                mismatches += qm::unpremultipliedPixel(reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y))[x]) !=
                              reinterpret_cast<const QRgb *>(straight.constScanLine(y))[x];
        EXPECT_EQ(mismatches, 0);
    }
}

// In a process of its own, so that no earlier test has loaded the module.
TEST(Image, WithoutTheGuiModuleCodecsFailWithAReason)
{
    // In this style the child starts the test program afresh and runs this test from its beginning
    // up to the death test, so it inherits no module loaded by the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString garbage = folder.filePath(QStringLiteral("libqm_gui_module.so"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    // Closing writes the buffered text out, so that the loader finds a file with contents.
    file.close();
    // The child passes through here as well, before the module path is set. PNG is written without
    // the module, so this step does not load it too early.
    const QByteArray png = qm::imageFromQImage(fixture(true)).encode(ImageFileType::PNG);
    ASSERT_FALSE(png.isEmpty());
    // Two ways for loading to fail: there is no such file, or there is one that is not a library.
    for (const QString &path : {folder.filePath(QStringLiteral("missing.so")), garbage}) {
        SCOPED_TRACE(path.toStdString());
        // The child reports through its exit code, 0 when the three conditions hold. The text
        // matched on stderr is the message from the JPEG attempt, the last call that was given
        // error; the message from decode() is checked inside the child.
        EXPECT_EXIT(
            {
                qm::setGuiModulePath(path);
                ImageError error;
                const bool refused = Image::decode(png, 1, &error).isNull() && error.code == ImageError::Unsupported &&
                                     error.message.startsWith(QStringLiteral("The image codecs cannot be loaded: "));
                const Image image = Image::blank(2, 2);
                const bool notEncoded = image.encode(ImageFileType::JPEG, {}, &error).isEmpty() &&
                                        error.code == ImageError::EncodeFailed;
                // PNG and GIF need no module.
                const bool ownWriters = !image.encode(ImageFileType::PNG).isEmpty() &&
                                        !image.encode(ImageFileType::GIF).isEmpty();
                std::fprintf(stderr, "%s\n", qPrintable(error.message));
                std::_Exit(refused && notEncoded && ownWriters ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "The image codecs cannot be loaded: ");
    }
}
