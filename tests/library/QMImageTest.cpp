/*
 * Exercises images that hold one resource per scale: the choice of a resource, the placeholder,
 * undo, the preview and archives. imageWith() builds an image whose resources all measure 10 × 10
 * points, so that they agree with each other at different scales. Lookups by exact scale and
 * lookups for the best available one differ in what they give when the scale is absent, and the
 * cases keep the two apart. Log messages are checked by clearing the log right before the call in
 * question.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ItemTestSupport.h"
#include "library/QMImage.h"
#include "platform/DrawingContext.h"
#include "platform/Image.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

using namespace itemtest;

namespace {

// Width and height are in pixels, so the point size depends on the scale passed along.
QMImage::ResourcePtr resource(int w, int h, double scale, QRgb color = 0xff336699)
{
    return QMImageResource::imageWithImage(qm::imageFromQImage(solid(w, h, color)), scale);
}

// Scales 1 and 2 give resources of 10 × 10 and 20 × 20 pixels. An empty list gives an image
// without resources.
QMImagePtr imageWith(std::initializer_list<double> scales)
{
    auto image = QMImage::imageWithName("Picture", nullptr);
    for (double s : scales)
        image->addImageResource(resource(int(10 * s), int(10 * s), s));
    return image;
}

class QMImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installItems(); }
};

} // namespace

TEST_F(QMImageTest, BestAvailableScale)
{
    // The nearest scale wins and a tie goes to the lower one: 1.5 lies midway between 1 and 2 and
    // gives 1, while 2.6 is nearer to 3 than to 1. Without resources the answer is 0.
    const struct {
        std::vector<double> have;
        double wanted, best;
    } cases[] = {
        {{1, 2}, 3, 2}, {{1, 2}, 2, 2}, {{1, 2}, 1.5, 1}, {{2}, 1, 2}, {{2}, 3, 2},
        {{}, 2, 0},     {{1, 3}, 2, 1}, {{2, 3}, 1, 2},   {{1, 3}, 2.6, 3},
    };
    for (const auto &c : cases) {
        QMImage::ResourceList resources;
        for (double s : c.have)
            resources.push_back(resource(int(10 * s), int(10 * s), s));
        EXPECT_EQ(QMImage::scaleOfBestAvailableImageWithScale(c.wanted, resources), c.best)
            << c.wanted << " of " << c.have.size();
    }
}

TEST_F(QMImageTest, LookupsFallBackToThePlaceholder)
{
    auto empty = imageWith({});
    // The placeholder measures 50 × 50 points, hence 100 pixels at scale 2.
    const qm::Image placeholder = empty->bestAvailableNSImageWithScale(2);
    EXPECT_EQ(placeholder.pixelsWide(), 100);
    // Placeholders are kept per scale, with a tolerance: 2 and 2.0004 give the same one.
    EXPECT_EQ(QMImage::defaultImageWithScale(2), QMImage::defaultImageWithScale(2.0004));
    EXPECT_EQ(empty->extension(), "png");
    EXPECT_EQ(empty->size(), qm::Size(50, 50));

    auto only1x = imageWith({1});
    // Asking for the data of an absent scale gives the placeholder's bytes, not those of the 1x
    // resource. nsImageWithScale() gives a null image in the same situation, and only the
    // best-available lookup falls back to the 10 pixel image.
    EXPECT_EQ(only1x->imageDataWithScale(2), QMImage::defaultImageWithScale(2)->data());
    EXPECT_EQ(only1x->imageDataWithScale(1), only1x->imageResources()[0]->data());
    EXPECT_FALSE(only1x->hasImageWithScale(2));
    EXPECT_TRUE(only1x->nsImageWithScale(2).isNull());
    EXPECT_EQ(only1x->bestAvailableNSImageWithScale(3).pixelsWide(), 10);
}

TEST_F(QMImageTest, PlaceholderShowsAWarningSignAndCaption)
{
    const QImage p = qm::toQImage(QMImage::defaultImageWithScale(1)->bitmapImage());
    // The counts are lower bounds, since the exact pixels depend on how shapes and text are
    // rendered. Rows count from the top, so y < 35 is the upper part and y >= 40 the bottom.
    ASSERT_EQ(p.width(), 50);
    // The sign in the upper part (dark), the caption near the bottom (grey), nothing at the edges.
    int dark = 0, grey = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const unsigned px = p.pixel(x, y);
            if (alphaOf(px) > 200 && redOf(px) < 60 && y < 35)
                ++dark;
            if (alphaOf(px) > 100 && y >= 40 && redOf(px) > 60 && redOf(px) < 200)
                ++grey;
        }
    EXPECT_GT(dark, 30);
    EXPECT_GT(grey, 5);
    EXPECT_EQ(alphaOf(p.pixel(0, 0)), 0u);
    EXPECT_EQ(alphaOf(p.pixel(49, 25)), 0u);
}

TEST_F(QMImageTest, ResourcesPerScale)
{
    auto image = imageWith({2});
    // Adding a resource at a scale the image already has replaces the old one instead of adding a
    // second.
    auto replacement = resource(20, 20, 2, 0xffff0000);
    image->addImageResource(replacement);
    ASSERT_EQ(image->imageResources().size(), 1u);
    EXPECT_EQ(image->imageResources()[0], replacement);

    qm::Logger::clear();
    image->addImageResource(nullptr);
    EXPECT_EQ(image->imageResources().size(), 1u);
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("New resource shouldn't be nil"));

    image->addImageResource(resource(100, 50, 1));
    // The 100 × 50 resource just added does not match the 10 × 10 points of the one at scale 2, so
    // the log is emptied before the consistent pair is set.
    qm::Logger::clear();
    image->setImageResources({resource(100, 50, 1), resource(200, 100, 2)});
    EXPECT_FALSE(qm::Logger::messages().join("\n").contains("not consistent"));
    // 200 × 98 pixels at scale 2 are 100 × 49 points, against 100 × 50 at scale 1. One point of
    // difference is enough for the message.
    image->setImageResources({resource(100, 50, 1), resource(200, 98, 2)});
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("Resolutions of image resources are not consistent"));
    EXPECT_TRUE(image->isSolid());
    // One translucent resource makes the whole image count as not solid.
    image->addImageResource(resource(300, 150, 3, 0x80000000));
    EXPECT_FALSE(image->isSolid());
}

TEST_F(QMImageTest, ChangesAreUndoable)
{
    Document doc;
    auto image = std::static_pointer_cast<QMImage>(doc.library->addImageWithName("Logo"));
    // Without this the action from adding the image would still be on the stack below the change.
    doc.undo.removeAllActions();
    doc.group([&] { image->addImageResource(resource(10, 10, 1)); });
    EXPECT_EQ(doc.undo.undoActionName(), "Change Low Resolution Image");
    doc.undo.undo();
    EXPECT_TRUE(image->imageResources().empty());
}

TEST_F(QMImageTest, PreviewFitsTheImageIntoTheSquare)
{
    // The preview keeps proportions and is centred: 100 × 50 shrinks to 16 × 8, which leaves (16 −
    // 8) / 2 = 4 below and above. 1 × 200 would be only 0.08 wide, so it is drawn 1 wide to stay
    // visible.
    const struct {
        int w, h;
        qm::Rect drawn;
    } cases[] = {{100, 50, {0, 4, 16, 8}}, {1, 200, {8, 0, 1, 16}}};
    for (const auto &c : cases) {
        auto image = QMImage::imageWithName("I", nullptr);
        image->addImageResource(resource(c.w, c.h, 1, 0xff0000ff));
        auto context = qm::DrawingContext::makeBitmap(16, 16, 1);
        image->drawPreviewInRect(*context, {0, 0, 16, 16});
        // Pixel rows count from the top; the drawn rectangle from the bottom.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Takes the centre of each pixel and turns its row upside down. For the wide image
                // row 4 gives 11.5, inside the range 4 to 12, and row 3 gives 12.5, outside.
                const double my = 15.5 - y, mx = x + 0.5;
                const bool inside = mx > c.drawn.minX() && mx < c.drawn.maxX() && my > c.drawn.minY()
                                    && my < c.drawn.maxY();
                EXPECT_EQ(alphaOf(context->pixelAt(x, y)) > 128, inside) << c.w << " at " << x << "," << y;
            }
    }
}

TEST_F(QMImageTest, ArchivesResourcesAndReadsOlderDocuments)
{
    auto image = imageWith({1, 2});
    auto read = roundTrip(image);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEquivalentTo(*image));
    ASSERT_TRUE(read->imageResourceWithScale(2));
    EXPECT_EQ(read->imageResourceWithScale(2)->pixelsWide(), 20);

    auto low = resource(10, 10, 1);
    // Older documents keep their resources under two fixed keys instead of a list. A null entry
    // must be skipped, so one resource remains.
    auto old = readHandWritten<QMImage>("QMImage", [&](qm::KeyedArchiver &coder) {
        coder.encodeObject(QStringLiteral("Old"), "name");
        coder.encodeObject(low, "lowResImageResource");
        coder.encodeObject(qm::ArchiveValue::null(), "highResImageResource");
    });
    ASSERT_TRUE(old);
    ASSERT_EQ(old->imageResources().size(), 1u);
    EXPECT_EQ(old->imageResources()[0]->data(), low->data());
}
