/*
 * Runs image files through QMImporter and checks what ends up in the library, on the canvas and in
 * the delegate's record. importFile() writes the bytes to disk, starts the import and waits for
 * it, so the expectations see a finished state. The scale in a file name decides whether an image
 * joins one of the same name or becomes a new one. PNG, JPEG and GIF bytes are kept as they are,
 * other types are encoded anew as PNG, and unusable data leaves nothing behind.
 */
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "common/BitmapTestSupport.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "import/QMImageImporter.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "platform/Image.h"
#include "platform/qt/QtImage.h"

namespace {

using namespace importtest;

class QMImageImporterTest : public ImportTest {
protected:
    // Leaves progress out of the record so that the lines of outcome() have fixed indices: 1 for
    // the beginning, 2 for the resulting image, 3 for the finished canvas. The import runs
    // asynchronously, so finishImports() has to come before the delegate is looked at.
    std::shared_ptr<RecordingDelegate> importFile(const QString &name, const QByteArray &bytes,
                                                  std::shared_ptr<QMCanvas> into = nullptr, qm::Point at = {})
    {
        write(name, bytes);
        auto delegate = recorder();
        delegate->recordProgress = false;
        QMImporter::importURL(url(name), *document, std::move(into), at, delegate);
        finishImports();
        return delegate;
    }
    // Gives the first image with exactly this name, or null when there is none.
    std::shared_ptr<QMImage> image(const QString &name)
    {
        for (const auto &item : document->library()->images())
            if (item->name() == name)
                return std::dynamic_pointer_cast<QMImage>(item);
        return nullptr;
    }
};

TEST_F(QMImageImporterTest, ScaleSuffixes)
{
    const struct {
        const char *file;
        const char *base;
        double scale;
    } cases[] = {{"icon_2x~iphone.png", "icon", 2}, {"logo@3x.png", "logo", 3}, {"logo-1x.png", "logo", 1},
                 {"logo.png", "logo", 1},          {"a~ipad.png", "a", 1},     {"b@2x~ipad.jpg", "b", 2},
                 {"@2x.png", "", 2},               {"x@4x.png", "x@4x", 1},    {"", "", 1}};
    for (const auto &c : cases) {
        QString base;
        EXPECT_EQ(QMImageImporter::scaleFromFilename(c.file, &base), c.scale) << c.file;
        EXPECT_EQ(base, c.base) << c.file;
    }
    EXPECT_EQ(QMImageImporter::imageDataTypeForUTI("public.png"), 4);
    EXPECT_EQ(QMImageImporter::imageDataTypeForUTI("public.jpeg"), 3);
    EXPECT_EQ(QMImageImporter::imageDataTypeForUTI("com.compuserve.gif"), 2);
    // No code exists for TIFF, in line with its being stored as PNG, code 4, further down.
    EXPECT_EQ(QMImageImporter::imageDataTypeForUTI("public.tiff"), 0);
}

TEST_F(QMImageImporterTest, ResolutionsOfOneImage)
{
    auto first = importFile("logo.png", encoded(testPicture(100, 100), "png"));
    EXPECT_EQ(first->outcome()[1], "willBegin PNG Image|logo");
    EXPECT_EQ(first->outcome()[2], "resultedInImage logo new");
    // 200 pixels at 2x are 100 points, the size logo already has, so the file becomes a second
    // resolution of the same image.
    auto second = importFile("logo_2x.png", encoded(testPicture(200, 200), "png"));
    EXPECT_EQ(second->outcome()[2], "resultedInImage logo existing");
    ASSERT_EQ(document->library()->images().size(), 1u);
    auto logo = image("logo");
    ASSERT_TRUE(logo);
    EXPECT_TRUE(logo->hasImageWithScale(1));
    EXPECT_TRUE(logo->hasImageWithScale(2));
    EXPECT_EQ(logo->size(), qm::Size(100, 100));
    EXPECT_EQ(desk->canvases().size(), 1u); // no canvas without one pointed at

    // 150 pixels at 2x are 75 points: not consistent with logo, a new image.
    auto odd = importFile("logo@2x.png", encoded(testPicture(150, 150), "png"));
    EXPECT_EQ(odd->outcome()[2], "resultedInImage logo 2 new");
    EXPECT_EQ(document->library()->images().size(), 2u);
    EXPECT_EQ(logo->imageResourceWithScale(2)->pixelsWide(), 200); // untouched
    // Its scale exists already: a warning, and a new image.
    auto twice = importFile("logo.png", encoded(testPicture(100, 100), "png"));
    ASSERT_EQ(twice->lastIssues.size(), 1u);
    EXPECT_EQ(twice->lastIssues[0].type(), "Duplicate");
    EXPECT_EQ(twice->lastIssues[0].message(), "Image named \u201Clogo\u201D with scale @1x already exists in the Library.");
    // Just the start of the line is compared (16 characters), so the name given to the new image
    // is left open.
    EXPECT_EQ(twice->outcome()[2].left(16), "resultedInImage ");
    EXPECT_EQ(document->library()->images().size(), 3u);
}

TEST_F(QMImageImporterTest, EncodedBytesAreKeptForPngJpegAndGif)
{
    const std::vector<std::tuple<QString, QByteArray, int>> files = {
        {"a.png", encoded(testPicture(5, 4), "png"), 4},
        {"b.jpg", encoded(testPicture(5, 4, false), "jpeg"), 3},
        {"c.gif", encoded(testPicture(5, 4, false), "gif"), 2},
    };
    for (const auto &[name, bytes, type] : files) {
        auto delegate = importFile(name, bytes);
        ASSERT_TRUE(delegate->image) << name.toStdString();
        const auto resource = delegate->image->imageResources().front();
        // Byte equality, not equal pixels: encoding a JPEG again would lose quality, and a GIF
        // could lose frames.
        EXPECT_EQ(resource->data(), bytes);
        EXPECT_EQ(resource->imageDataType(), type);
        // The stored file name has no extension: "a.png" is kept as "a".
        EXPECT_EQ(resource->filename(), name.left(1));
    }
}

TEST_F(QMImageImporterTest, OtherTypesBecomePngWithEqualPixels)
{
    const QImage picture = testPicture(7, 5);
    auto delegate = importFile("scan.tif", encoded(picture, "tiff"));
    ASSERT_TRUE(delegate->image);
    EXPECT_EQ(delegate->outcome()[1], "willBegin TIF Image|scan");
    const auto resource = delegate->image->imageResources().front();
    EXPECT_EQ(resource->imageDataType(), 4);
    qm::ImageFileType detected;
    // The type is detected from the stored bytes themselves, which shows that the data was
    // converted and not merely labelled 4.
    ASSERT_TRUE(qm::Image::detectType(resource->data(), &detected));
    EXPECT_EQ(detected, qm::ImageFileType::PNG);
    // Both sides go through the same decoder and end in the same pixel format, so a difference can
    // come only from the conversion to PNG.
    const QImage decoded = qm::toQImage(qm::Image::decode(resource->data())).convertToFormat(QImage::Format_ARGB32);
    const QImage original = qm::toQImage(qm::Image::decode(encoded(picture, "tiff"))).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(decoded, original);
}

// What is no image, or an image too large to keep, is refused before any bitmap is made.
TEST_F(QMImageImporterTest, WhatIsNoImageOrTooLargeIsRefusedFromItsHeader)
{
    // A PNG header that claims 100000 × 100000 pixels, and nothing else.
    QByteArray huge("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00", 29);
    // The length is passed explicitly because the bytes are zeros, which would otherwise end the
    // string at once.
    huge.append("\x00\x00\x00\x00", 4); // CRC, not checked before the size
    // The BMPs are 76 bytes each: 84 megapixels in more rows than a PNG holds, 9200 × 9200
    // pixels and 7000 × 7000 (under the import's limit) with no data behind them.
    const struct {
        QString name;
        QByteArray bytes;
        QString message;
        // Compared with ru_maxrss, which Linux gives in kilobytes, so 100 * 1024 is 100 MB. The
        // smallest bitmap announced by the BMPs, 7000 × 7000 at three bytes per pixel, would take
        // about 147 MB and exceed it.
        long peakGrowthKilobytes; // far below any bitmap of the announced size
    } cases[] = {
        // Its size is read from the header before any codec checks the checksum.
        {"huge.png", huge, "The image is too large to import: 100000 × 100000 pixels, more than 50 million.", 200 * 1024},
        {"fake.png", "just some text", "Cannot open the image. The image format is not supported.", 200 * 1024},
        {"empty.gif", "", "Cannot open the image. The image data is empty.", 200 * 1024},
        {"column.bmp", qmtest::bmpAnnouncing(80, 1'050'000, 24, 76),
         "The image is too large to import: 80 × 1050000 pixels, more than 50 million.", 100 * 1024},
        {"square.bmp", qmtest::bmpAnnouncing(9200, 9200, 24, 76),
         "The image is too large to import: 9200 × 9200 pixels, more than 50 million.", 100 * 1024},
        {"short.bmp", qmtest::bmpAnnouncing(7000, 7000, 24, 76), "Cannot open the image. The image data is incomplete.",
         100 * 1024},
    };
    for (const auto &[name, bytes, message, peakGrowth] : cases) {
        // ru_maxrss is the highest memory use of the process so far and does not fall again. The
        // difference is therefore what this import added on top of that peak.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        // A canvas and a point are given so that an import that went too far would also leave a
        // rectangle, which the checks after the loop would find.
        auto delegate = importFile(name, bytes, canvas, {10, 10});
        ASSERT_TRUE(delegate->failure) << name.toStdString();
        // 7000 × 7000 is 49 million pixels and passes the limit of 50 million, so that file fails
        // for its missing data and not for its size.
        EXPECT_EQ(delegate->failure->message(), message);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, peakGrowth) << name.toStdString();
    }
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());
    EXPECT_TRUE(document->library()->images().empty());
}

TEST_F(QMImageImporterTest, DroppedOnACanvasOrOnTheLibrary)
{
    const QByteArray png = encoded(testPicture(30, 20), "png");
    importFile("library.png", png); // the library's image list: no canvas, no rectangle
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());
    EXPECT_EQ(desk->canvases().size(), 1u);

    // The same 30 × 20 pixels as before, but the name now says 2x, which makes them 15 × 10
    // points.
    auto dropped = importFile("photo@2x.png", png, canvas, {60, 40});
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    auto picture = std::dynamic_pointer_cast<QMRectangle>(canvas->rootGroup()->shapesAndGroups()[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name(), "Picture");
    // The rectangle shows the picture through its fill, and it is the fill that carries the name
    // from the file, without the scale.
    EXPECT_EQ(picture->fill()->name(), "photo");
    EXPECT_EQ(picture->frame().size, qm::Size(15, 10)); // points: pixels over the scale
    // Centring gives x = 60 − 7.5 = 52.5, which lands on the whole point 53, and y = 40 − 5 = 35.
    EXPECT_EQ(picture->rectInCanvasSpace(), qm::Rect(53, 35, 15, 10)); // centred on the drop
    EXPECT_EQ(dropped->outcome()[3], "finishedCanvas Canvas 1 1 {53, 35, 15, 10}");
}

} // namespace
