/*
 * Writes animations with GifWriter and reads them back through Qt, giflib and Image::decode().
 * Frames go in through addFrame(), then finish() returns the whole file, or no bytes and an
 * ImageError. The writer takes delays in hundredths of a second while Qt reports milliseconds, so
 * the expected values are converted between the two.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QBuffer>
#include <QImageReader>

#include <cstring>

#include "platform/GifWriter.h"
#include "platform/qt/QtImage.h"

using qm::GifWriter;
using qm::Image;
using qm::ImageError;

namespace {

Image solid(QRgb color, int w = 6, int h = 4)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    return qm::imageFromQImage(img);
}

// Read position for giflib over bytes it does not own; the array must outlive the decoder.
struct Reader {
    const QByteArray *bytes;
    int offset = 0;
};

int readBytes(GifFileType *gif, GifByteType *out, int length)
{
    auto *r = static_cast<Reader *>(gif->UserData);
    // Copies no more than is left: with 10 bytes, offset 8 and length 5 it returns 2, then 0 from
    // there on. The short count tells giflib that the data has ended.
    const int n = std::max(0, std::min<int>(length, int(r->bytes->size()) - r->offset));
    std::memcpy(out, r->bytes->constData() + r->offset, size_t(n));
    r->offset += n;
    return n;
}

} // namespace

TEST(GifWriter, AnimationReadsBackWithFramesDelaysAndLoops)
{
    GifWriter writer(3);
    ASSERT_TRUE(writer.addFrame(solid(qRgb(255, 0, 0)), 5, GifWriter::Disposal::RestoreToBackground));
    ASSERT_TRUE(writer.addFrame(solid(qRgb(0, 255, 0)), 10, GifWriter::Disposal::DoNotDispose));
    // A wholly transparent frame, the one that needs a transparent index in the file.
    ASSERT_TRUE(writer.addFrame(solid(qRgba(0, 0, 0, 0)), 20, GifWriter::Disposal::RestoreToPrevious));
    ImageError error;
    const QByteArray bytes = writer.finish(&error);
    ASSERT_FALSE(error) << error.message.toStdString();

    // Qt's reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), 3);
    // In milliseconds: a delay of 5 passed to addFrame() comes back as 50.
    const int delays[] = {50, 100, 200};
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), 0};
    for (int i = 0; i < 3; ++i) {
        QImage frame = reader.read();
        ASSERT_FALSE(frame.isNull()) << i;
        EXPECT_EQ(frame.size(), QSize(6, 4));
        EXPECT_EQ(reader.nextImageDelay(), delays[i]) << i;
        // The third frame has no colour of its own to compare.
        if (i < 2) {
            EXPECT_EQ(frame.pixel(3, 2), colors[i]) << i;
        }
    }

    // giflib's reader, for what Qt does not report: disposal and the transparent index.
    Reader source{&bytes};
    int err = 0;
    GifFileType *gif = DGifOpen(&source, readBytes, &err);
    ASSERT_NE(gif, nullptr);
    // Reads the whole file into memory; the image count and the saved extensions used below are
    // filled in by it.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 3);
    const int disposals[] = {DISPOSE_BACKGROUND, DISPOSE_DO_NOT, DISPOSE_PREVIOUS};
    for (int i = 0; i < 3; ++i) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DisposalMode, disposals[i]);
        EXPECT_EQ(gcb.DelayTime, delays[i] / 10);
        // Opaque frames must not set aside a transparent index, so the first two have none.
        EXPECT_EQ(gcb.TransparentColor == NO_TRANSPARENT_COLOR, i < 2) << i;
    }
    DGifCloseFile(gif, &err);
}

TEST(GifWriter, WithoutLoopExtensionPlaysOnce)
{
    GifWriter writer(GifWriter::kNoLoop);
    ASSERT_TRUE(writer.addFrame(solid(qRgb(1, 2, 3)), 7));
    const QByteArray bytes = writer.finish();
    // This is the identifier of the application extension that carries the loop count.
    EXPECT_FALSE(bytes.contains("NETSCAPE2.0"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.loopCount(), 0);
    EXPECT_EQ(reader.read().pixel(0, 0), qRgb(1, 2, 3));
}

TEST(GifWriter, ManyColoursAreQuantisedClosely)
{
    QImage img(96, 64, QImage::Format_ARGB32);
    // Red differs in each column and green in each row, which makes 96 * 64 = 6144 distinct
    // colours for a palette of at most 256.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 255 / 95, y * 255 / 63, (x + y) * 255 / 158));
    GifWriter writer;
    ASSERT_TRUE(writer.addFrame(qm::imageFromQImage(img), 4));
    const Image back = Image::decode(writer.finish());
    ASSERT_FALSE(back.isNull());
    double total = 0;
    int worst = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y), q = qm::toQImage(back).pixel(x, y);
            // The error of a pixel is the sum over its three channels, so an average below 12
            // means about 4 per channel.
            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            total += d;
            worst = std::max(worst, d);
        }
    EXPECT_LT(total / (96 * 64), 12.0);
    EXPECT_LT(worst, 60);
}

TEST(GifWriter, RefusesMismatchedOrMissingFrames)
{
    ImageError error;
    GifWriter empty;
    EXPECT_TRUE(empty.finish(&error).isEmpty());
    EXPECT_EQ(error.code, ImageError::EncodeFailed);

    GifWriter writer;
    ASSERT_TRUE(writer.addFrame(solid(qRgb(0, 0, 0), 6, 4), 1));
    EXPECT_FALSE(writer.addFrame(solid(qRgb(0, 0, 0), 5, 4), 1, GifWriter::Disposal::Unspecified, &error));
    EXPECT_EQ(error.code, ImageError::EncodeFailed);
    EXPECT_FALSE(writer.addFrame(Image(), 1));
    // After the refusals finish() yields nothing, even though the first frame had been accepted.
    EXPECT_TRUE(writer.finish().isEmpty());
}
