/*
 * Exercises image resources, which pair encoded image bytes with a scale. They are made here from
 * an image in memory, from files, from bytes whose pixels are already decoded, and from archives.
 * The point size is the pixel size divided by the scale, and the cases check it together with the
 * data type, the bytes and whether the image is solid. Files come from write(), which puts them
 * into a temporary folder that lives as long as one case.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ItemTestSupport.h"
#include "library/QMImageResource.h"
#include "platform/Image.h"
#include "platform/qt/QtImage.h"

using namespace itemtest;

namespace {

class QMImageResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installItems(); }

    // Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one. The file closes as it goes out of scope, so its bytes are written
    // out before the caller uses the path.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(QMImageResourceTest, FromAnImage)
{
    // 40 × 20 pixels at scale 2 make 20 × 10 points, while the unscaled bitmap reports scale 1.
    auto r = QMImageResource::imageWithImage(qm::imageFromQImage(solid(40, 20, 0xff00ff00)), 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->imageDataType(), QMImageResource::PNG);
    EXPECT_EQ(r->pointSize(), qm::Size(20, 10));
    EXPECT_EQ(r->bitmapImageWithoutScaling().scale(), 1);
    EXPECT_TRUE(r->isSolid());
    EXPECT_TRUE(r->filename().isNull());
    // The bytes are a real PNG of the pixels.
    const qm::Image decoded = qm::Image::decode(r->data());
    EXPECT_EQ(decoded.pixelsWide(), 40);
    EXPECT_EQ(qm::toQImage(decoded).pixel(5, 5), 0xff00ff00);
    EXPECT_FALSE(QMImageResource::imageWithImage(qm::Image(), 1));
    // An alpha of 0x40 is less than full, so the resource is not solid.
    EXPECT_FALSE(QMImageResource::imageWithImage(qm::imageFromQImage(solid(4, 4, 0x40000000)), 1)->isSolid());
}

TEST_F(QMImageResourceTest, FromFilesByExtension)
{
    const QImage pixels = solid(8, 6, 0xffcc0000);
    const QByteArray jpeg = qm::imageFromQImage(pixels).encode(qm::ImageFileType::JPEG);
    const QByteArray bmp = qm::imageFromQImage(pixels).encode(qm::ImageFileType::BMP);
    ASSERT_FALSE(bmp.isEmpty());

    // The extension is matched without regard to case and the JPEG bytes are kept as they are.
    // pathExtension() follows the data type, so it gives "jpg" although the file name says "JPEG".
    auto j = QMImageResource::imageWithUrl(write("photo.JPEG", jpeg), 1);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->imageDataType(), QMImageResource::JPEG);
    EXPECT_EQ(j->pathExtension(), "jpg");
    EXPECT_EQ(j->data(), jpeg);
    EXPECT_EQ(j->filename(), "photo.JPEG");

    // BMP data is not kept: the pixels are encoded again as PNG, under the old file name. 8 × 6
    // pixels at scale 2 give 4 × 3 points.
    auto t = QMImageResource::imageWithUrl(write("scan.bmp", bmp), 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->imageDataType(), QMImageResource::PNG);
    EXPECT_EQ(t->filename(), "scan.bmp");
    EXPECT_EQ(t->pointSize(), qm::Size(4, 3));
    qm::ImageFileType type;
    ASSERT_TRUE(qm::Image::detectType(t->data(), &type));
    EXPECT_EQ(type, qm::ImageFileType::PNG);

    // A missing file gives no resource at all. A file that exists but cannot be decoded does give
    // one, with a null bitmap and an empty size, and it counts as solid.
    EXPECT_FALSE(QMImageResource::imageWithUrl(dir.filePath("missing.png"), 1));
    auto broken = QMImageResource::imageWithUrl(write("broken.png", "not a png"), 1);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->bitmapImage().isNull());
    EXPECT_TRUE(broken->isSolid());
    EXPECT_EQ(broken->pointSize(), qm::Size());
}

TEST_F(QMImageResourceTest, PixelsDecodedByTheCallerAreKept)
{
    // PNG keeps pixels exactly, so the decoded image can be compared with a later decoding of the
    // same bytes.
    const QByteArray png = qm::imageFromQImage(solid(8, 6, 0x80336699)).encode(qm::ImageFileType::PNG);
    const qm::Image decoded = qm::Image::decode(png);
    for (double scale : {1.0, 2.0}) {
        auto r = QMImageResource::imageWithFilename("tile", png, QMImageResource::PNG, scale, decoded);
        EXPECT_EQ(r->data(), png);
        EXPECT_EQ(r->pointSize(), qm::Size(8 / scale, 6 / scale));
        EXPECT_FALSE(r->isSolid());
        // Equal to what decoding the bytes gives; at scale 1 the very same pixels.
        auto again = QMImageResource::imageWithFilename("tile", png, QMImageResource::PNG, scale);
        EXPECT_EQ(qm::toQImage(r->bitmapImage()), qm::toQImage(again->bitmapImage()));
        EXPECT_EQ(qm::toQImage(r->bitmapImageWithoutScaling()), qm::toQImage(again->bitmapImageWithoutScaling()));
        if (scale == 1) {
            // Compares addresses, not contents: the caller's pixels are shared instead of being
            // decoded again.
            EXPECT_EQ(r->bitmapImage().constData(), decoded.constData());
        }
    }
}

TEST_F(QMImageResourceTest, ArchivesAndMendsBadScales)
{
    auto r = QMImageResource::imageWithImage(qm::imageFromQImage(solid(6, 4, 0x80ff0000)), 2);
    auto read = roundTrip(r);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scale(), 2);
    EXPECT_EQ(read->data(), r->data());
    EXPECT_EQ(read->isSolid(), r->isSolid());
    EXPECT_TRUE(read->isConsistentWithResource(*r));

    // A zero or negative scale cannot give a usable point size, so 1 takes its place. The 6 × 4
    // pixels then read as 6 × 4 points, where the original at scale 2 has 3 × 2.
    for (double scale : {0.0, -2.0}) {
        auto bad = readHandWritten<QMImageResource>("QMImageResource", [&](qm::KeyedArchiver &coder) {
            coder.encodeObject(r->data(), "data");
            coder.encodeObject(qm::ArchiveValue(4), "imageDataType");
            coder.encodeObject(qm::ArchiveValue(scale), "scale");
        });
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->scale(), 1) << scale;
        EXPECT_EQ(bad->pointSize(), qm::Size(6, 4));
    }
    // With neither a scale nor an imageDataType key the resource still reads, again at scale 1.
    auto noScale = readHandWritten<QMImageResource>("QMImageResource", [&](qm::KeyedArchiver &coder) {
        coder.encodeObject(r->data(), "data");
    });
    EXPECT_EQ(noScale->scale(), 1);
}
