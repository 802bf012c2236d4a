#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <cmath>

#include "common/BitmapTestSupport.h"
#include "platform/Image.h"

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
            int a = 255;
            if (withAlpha)
                a = (x == 0) ? 0 : (y == 0 ? 128 : 255);
            img.setPixel(x, y, qRgba(x * 28, y * 36, 200 - x * 10, a));
        }
    return img;
}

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

uint32_t crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray be32(uint32_t v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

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
    const QByteArray body = QByteArray(type) + payload;
    return be32(uint32_t(payload.size())) + body + be32(crc32(body));
}

} // namespace

TEST(Image, KeepsPixelSizeAndScale)
{
    const Image image(fixture(false), 2);
    EXPECT_EQ(image.pixelsWide(), 9);
    EXPECT_EQ(image.pixelsHigh(), 7);
    EXPECT_DOUBLE_EQ(image.size().width, 4.5);
    EXPECT_DOUBLE_EQ(image.size().height, 3.5);
    EXPECT_EQ(image.pixels().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(image.isOpaque());
    EXPECT_FALSE(Image(fixture(true)).isOpaque());
    EXPECT_TRUE(Image().isOpaque());
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    EXPECT_TRUE(Image(rgb).isOpaque());
    EXPECT_EQ(Image().size(), qm::Size());
}

TEST(Image, CodecsRoundTrip)
{
    struct Case {
        ImageFileType type;
        bool alpha;
        int tolerance;
    } cases[] = {
        {ImageFileType::PNG, true, 0},  {ImageFileType::PNG, false, 0}, {ImageFileType::TIFF, true, 0},
        {ImageFileType::TIFF, false, 0}, {ImageFileType::GIF, true, 0},  {ImageFileType::GIF, false, 0},
        {ImageFileType::BMP, false, 0},  {ImageFileType::JPEG, false, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        SCOPED_TRACE(c.alpha);
        const Image source(fixture(c.alpha), 2);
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
        EXPECT_EQ(back.pixels().format(), QImage::Format_ARGB32_Premultiplied);
        QImage expected = source.pixels();
        if (c.type == ImageFileType::GIF && c.alpha) {
            // GIF has one transparent index: alpha below half vanishes, the rest is opaque.
            expected = source.pixels().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb p = expected.pixel(x, y);
                    expected.setPixel(x, y, qAlpha(p) < 128 ? 0 : (p | 0xFF000000));
                }
        }
        EXPECT_LE(maxDifference(back.pixels().convertToFormat(QImage::Format_ARGB32),
                                expected.convertToFormat(QImage::Format_ARGB32)),
                  c.tolerance);
    }
}

// PNG is written through libpng; Qt's own writer is the oracle for what a reader gets back.
TEST(Image, PngReadsBackAsQtsWriterWritesIt)
{
    const QString longLatin1 = QStringLiteral("a value of more than forty Latin-1 characters, \u00e9t\u00e9");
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
        source.setDotsPerMeterX(2835);
        source.setDotsPerMeterY(5670);
        if (!c.key.isEmpty())
            source.setText(c.key, c.value);
        const Image image(source);
        ImageError error;
        const QByteArray ours = image.encode(ImageFileType::PNG, {.alpha = c.alpha, .quick = quick}, &error);
        ASSERT_FALSE(error) << error.message.toStdString();

        QImage oracleInput = image.pixels().copy();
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
        EXPECT_EQ(read.format(), expected.format());
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.textKeys(), expected.textKeys());
        if (!c.key.isEmpty())
            EXPECT_EQ(read.text(c.key), c.value);
        EXPECT_EQ(read.dotsPerMeterX(), expected.dotsPerMeterX());
        EXPECT_EQ(read.dotsPerMeterY(), expected.dotsPerMeterY());
    }
}

TEST(Image, WithoutAlphaShowsPixelsOverBlack)
{
    QImage half(1, 1, QImage::Format_ARGB32);
    half.setPixel(0, 0, qRgba(200, 100, 50, 128));
    const QByteArray bytes = Image(half).encode(ImageFileType::PNG, {false});
    const Image back = Image::decode(bytes);
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(back.isOpaque());
    const QRgb p = back.pixels().pixel(0, 0);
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
        const QByteArray bytes = Image(big).encode(type);
        ASSERT_FALSE(bytes.isEmpty());
        for (qsizetype keep : {bytes.size() / 2, bytes.size() - 20}) {
            ImageError error;
            const Image cut = Image::decode(bytes.left(keep), 1, &error);
            EXPECT_TRUE(cut.isNull());
            EXPECT_EQ(error.code, ImageError::Truncated) << keep;
        }
    }
}

TEST(Image, HeadersAnnouncingTooManyPixelsAreRefused)
{
    // Valid headers of 20000 × 20000 pixels with hardly any data behind them.
    QByteArray ihdr = be32(20000) + be32(20000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr)
                           + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8))
                           + pngChunk("IEND", {});
    const QByteArray gif = QByteArray("GIF89a") + le16(20000) + le16(20000) + QByteArray("\x00\x00\x00;", 4);
    const QByteArray bmp = QByteArray("BM") + le32(54) + le32(0) + le32(54) + le32(40) + le32(20000) + le32(20000)
                           + le16(1) + le16(32) + le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    for (const QByteArray &data : {png, gif, bmp}) {
        SCOPED_TRACE(data.left(3).toStdString());
        ImageError error;
        EXPECT_TRUE(Image::decode(data, 1, &error).isNull());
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
    EXPECT_EQ(error.code, ImageError::Unsupported);
    // A right signature followed by noise.
    QByteArray noisy = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, '\x5a') + "IEND";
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
    const auto formats = QImageWriter::supportedImageFormats();
    for (const char *f : {"png", "jpeg", "tiff", "bmp"})
        EXPECT_TRUE(formats.contains(f)) << f;
}
