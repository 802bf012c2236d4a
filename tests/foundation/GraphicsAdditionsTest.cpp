// Gradients, shadows, offscreen images and bitmap readers.
#include <gtest/gtest.h>

#include <cstring>

#include <QVariantList>

#include "common/ColorTestSupport.h"
#include "foundation/BitmapAdditions.h"
#include "foundation/ColorAdditions.h"
#include "foundation/GradientAdditions.h"
#include "foundation/ImageAdditions.h"
#include "foundation/ShadowAdditions.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

using namespace qm;
using qmtest::expectColor;

namespace {

// A buffer of premultiplied ARGB32 words with rows bytesPerRow apart; padding bytes are 0.
std::vector<uint8_t> bitmap(const std::vector<std::vector<uint32_t>> &rows, size_t bytesPerRow)
{
    // The buffer starts as zeros and only the words are copied in, so the padding stays 0. With
    // four words in rows of 18 bytes, bytes 16 and 17 are padding and the second row starts at
    // byte 18. bytesPerRow must be at least four times the words in a row, or the last copy would
    // run past the end.
    std::vector<uint8_t> bytes(rows.size() * bytesPerRow, 0);
    for (size_t y = 0; y < rows.size(); ++y)
        std::memcpy(bytes.data() + y * bytesPerRow, rows[y].data(), rows[y].size() * 4);
    return bytes;
}

} // namespace

TEST(GradientAdditions, BuildingAndTakingApart)
{
    const Color red = Color::rgb(1, 0, 0), green = Color::rgb(0, 1, 0), blue = Color::rgb(0, 0, 1, 0.5);
    const Gradient even = gradientWithColors({red, green, blue}, {});
    // With no locations given the colours are spread evenly: three colours land on 0, 1/2 and 1.
    EXPECT_EQ(locations(even), (std::vector<double>{0, 0.5, 1}));
    const Gradient g = gradientWithColors({red, green, blue}, {0, 0.2, 0.9});
    EXPECT_EQ(colors(g), (std::vector<Color>{red, green, blue}));
    EXPECT_EQ(locations(g), (std::vector<double>{0, 0.2, 0.9}));
    // One location for two colours does not match in number, so 0.3 is dropped and the even spread
    // is used instead.
    EXPECT_EQ(locations(gradientWithColors({red, green}, {0.3})), (std::vector<double>{0, 1}));
    EXPECT_EQ(locations(gradientWithColor1(red, green)), (std::vector<double>{0, 1}));

    expectColor(interpolatedColorForColor1(red, blue, 0), 1, 0, 0, 1);
    expectColor(interpolatedColorForColor1(red, blue, 1), 0, 0, 1, 0.5);
    // Alpha is interpolated like the other components: 1 + (0.5 - 1) × 0.5 = 0.75. At 2 the same
    // line gives red 1 - 2 = -1 and alpha 1 - 1 = 0.
    expectColor(interpolatedColorForColor1(red, blue, 0.5), 0.5, 0, 0.5, 0.75);
    expectColor(interpolatedColorForColor1(red, blue, 2), -1, 0, 2, 0); // not clamped
}

TEST(GradientAdditions, DerivedGradients)
{
    const Gradient g = gradientWithColors({Color::rgb(1, 0, 0, 1), Color::rgb(0.2, 0.4, 0.8, 0.2)}, {0.1, 0.7});
    const Gradient half = copyWithOpacity(g, 0.5);
    // The two alphas start as 1 and 0.2. Multiplying would leave the second at 0.1, so the second
    // check is the one that tells the two readings apart.
    EXPECT_EQ(half.colors[0].alpha, 0.5);
    EXPECT_EQ(half.colors[1].alpha, 0.5); // replaced, not multiplied
    EXPECT_EQ(half.locations, g.locations);

    const Gradient grey = saturateWithLevel(g, 0);
    for (size_t i = 0; i < grey.colors.size(); ++i) {
        // The components are compared in one RGB space, whichever space the desaturated colour is
        // kept in. Level 0 makes them equal while each stop keeps its own brightness and alpha.
        const Color c = grey.colors[i].convertedTo(ColorSpace::CalibratedRGB);
        EXPECT_NEAR(c.red, c.green, 1e-9);
        EXPECT_NEAR(c.red, c.blue, 1e-9);
        EXPECT_NEAR(c.brightness(), g.colors[i].brightness(), 1e-9);
        EXPECT_NEAR(c.alpha, g.colors[i].alpha, 1e-9);
    }

    // Shadow moves halfway to opaque black, so red goes from 1 to 0.5. Highlight moves halfway to
    // opaque white: 0.2, 0.4 and 0.8 become 0.6, 0.7 and 0.9, and alpha rises from 0.2 to 0.6.
    // Level 0 changes nothing.
    expectColor(shadowWithLevel(g, 0.5).colors[0], 0.5, 0, 0, 1);
    expectColor(highlightWithLevel(g, 0.5).colors[1], 0.6, 0.7, 0.9, 0.6);
    expectColor(shadowWithLevel(g, 0).colors[1], 0.2, 0.4, 0.8, 0.2);

    const Gradient retagged = gradientRetaggedToColorSpace(g, ColorSpace::DeviceRGB);
    // Retagging changes the space and leaves the numbers as they were; a conversion could have
    // altered them.
    EXPECT_EQ(retagged.colors[1].space, ColorSpace::DeviceRGB);
    expectColor(retagged.colors[1], 0.2, 0.4, 0.8, 0.2);
}

TEST(GradientAdditions, PreviewDictionaries)
{
    const Gradient g = gradientWithColor1(Color::rgb(1, 0, 0), Color::rgb(0, 0, 1, 0.5));
    const QVariantMap d = dictionaryRepresentation(g);
    EXPECT_EQ(d.value(u"type"_qs).toString(), u"gradient"_qs);
    const QVariantList cs = d.value(u"colors"_qs).toList();
    const QVariantList ls = d.value(u"locations"_qs).toList();
    // The sizes are asserted before the lists are indexed, so a short list ends the test here
    // instead of being read past its end.
    ASSERT_EQ(cs.size(), 2);
    ASSERT_EQ(ls.size(), 2);
    EXPECT_EQ(cs[0].toMap().value(u"red"_qs).toDouble(), 1);
    EXPECT_EQ(cs[1].toMap().value(u"alpha"_qs).toDouble(), 0.5);
    EXPECT_EQ(ls[1].toDouble(), 1);

    const Shadow s = shadowWithColor(Color::rgb(0, 0, 0, 0.5), Size(3, -4), 5);
    const QVariantMap sd = dictionaryRepresentation(s);
    EXPECT_EQ(sd.value(u"type"_qs).toString(), u"shadow"_qs);
    EXPECT_EQ(sd.value(u"offset"_qs).value<Size>(), Size(3, -4));
    EXPECT_EQ(sd.value(u"blurRadius"_qs).toDouble(), 5);
    EXPECT_EQ(sd.value(u"color"_qs).toMap().value(u"alpha"_qs).toDouble(), 0.5);
}

TEST(ImageAdditions, OffscreenBitmapSizes)
{
    // Factor 2: 20 × 20 pixels for 10 × 10 points; the block draws in points, y up.
    const qm::Image twiceImage = bitmapImageWithSize(Size(10, 10), 2, [](DrawingContext &c) {
        // The 5 × 5 point square at the origin covers 10 × 10 pixels. QImage counts rows from the
        // top, so these are columns 0 to 9 of rows 10 to 19: pixel (9, 10) is the last corner
        // inside and (10, 10) the first column outside.
        c.setFillColor(Color::rgb(1, 0, 0));
        c.fillRect(Rect(0, 0, 5, 5));
    });
    const QImage twice = qm::toQImage(twiceImage);
    ASSERT_EQ(twice.size(), QSize(20, 20));
    // QImage divides its pixel size by its device pixel ratio here, so 10 × 10 shows that the
    // factor 2 came through the conversion.
    EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(10, 10));
    EXPECT_EQ(twice.pixel(0, 19), qRgba(255, 0, 0, 255));
    EXPECT_EQ(twice.pixel(9, 10), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(twice.pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(twice.pixel(0, 0)), 0);

    // Within 0.001 of 1 no scale is applied.
    const qm::Image one = bitmapImageWithSize(Size(4, 4), 1.0005, [](DrawingContext &c) {
        // The matrix has to be looked at for this: 4 × 1.0005 truncates to 4 pixels with or
        // without the scale, so the sizes below could not tell.
        EXPECT_EQ(c.ctm().a, 1);
    });
    EXPECT_EQ(one.pixelsWide(), 4);
    EXPECT_EQ(one.pixelsHigh(), 4);

    // 4.5 pixels truncate to 4; rows are read through their stride.
    const qm::Image odd = bitmapImageWithSize(Size(3, 2), 1.5, [](DrawingContext &c) {
        c.setFillColor(Color::rgb(0, 1, 0));
        c.fillRect(Rect(0, 0, 3, 2));
    });
    ASSERT_EQ(odd.pixelsWide(), 4);
    ASSERT_EQ(odd.pixelsHigh(), 3);
    // Four pixels of four bytes need 16 bytes; a longer, padded row is allowed.
    EXPECT_GE(odd.stride(), 16);
    // The fill is 4.5 pixels wide, so it covers the fourth column completely and leaves no
    // half-covered edge.
    EXPECT_TRUE(isOpaque(odd));
    // The image keeps the point size it was asked for, not 4 / 1.5 by 3 / 1.5, through copies
    // and through QImage.
    EXPECT_EQ(imagePointSize(odd), Size(3, 2));
    EXPECT_EQ(imagePointSize(odd.copy()), Size(3, 2));
    EXPECT_EQ(imagePointSize(qm::imageFromQImage(qm::toQImage(odd), odd.scale())), Size(3, 2));
    EXPECT_EQ(imagePointSize(imageRotatedByDegrees(odd, 90)), Size(2, 3));
    EXPECT_EQ(imagePointSize(twiceImage), Size(10, 10));
    // blank takes pixels and a scale, so the point size is 6 / 2 by 4 / 2.
    EXPECT_EQ(imagePointSize(qm::Image::blank(6, 4, 2)), Size(3, 2));

    // Sizes that make no image give a null one: 0.4 truncates to no pixels at all, NaN has no
    // pixel count, and 2e9 × 20 pixels would need 160 GB at four bytes each.
    EXPECT_TRUE(bitmapImageWithSize(Size(0.4, 10), 1, nullptr).isNull());
    EXPECT_TRUE(bitmapImageWithSize(Size(std::nan(""), 10), 1, nullptr).isNull());
    EXPECT_TRUE(bitmapImageWithSize(Size(1e9, 10), 2, nullptr).isNull());
}

TEST(ImageAdditions, CheckerboardHueAndRotation)
{
    const QImage board = qm::toQImage(checkerboardImageWithSize(8));
    ASSERT_EQ(board.size(), QSize(8, 8));
    // Black of alpha 0.1 (25.5 of 255) replacing the white: lower left and upper right.
    for (const QRgb shade : {board.pixel(0, 7), board.pixel(7, 0), board.pixel(3, 4)}) {
        // 25.5 has no exact byte, so the tolerance lets both 25 and 26 pass.
        EXPECT_NEAR(qAlpha(shade), 25.5, 0.6);
        EXPECT_EQ(qRed(shade) + qGreen(shade) + qBlue(shade), 0);
    }
    EXPECT_EQ(board.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(board.pixel(7, 7), qRgba(255, 255, 255, 255));

    for (bool vertical : {true, false}) {
        const qm::Image hueImage = hueImageVertical(vertical);
        EXPECT_TRUE(isOpaque(hueImage));
        const QImage hue = qm::toQImage(hueImage);
        ASSERT_EQ(hue.size(), vertical ? QSize(1, 256) : QSize(256, 1));
        // Reads along the long side, so that the same checks serve the column and the row.
        const auto at = [&](int i) { return vertical ? hue.pixel(0, i) : hue.pixel(i, 0); };
        // The 256 pixels run once round the hue circle with both ends included, hue = i / 255.
        // That makes both ends red, 85 / 255 = 1/3 green and 170 / 255 = 2/3 blue.
        EXPECT_EQ(at(0), qRgb(255, 0, 0));
        EXPECT_EQ(at(255), qRgb(255, 0, 0));
        EXPECT_EQ(at(85), qRgb(0, 255, 0));
        EXPECT_EQ(at(170), qRgb(0, 0, 255));
    }

    // A 4 × 2 image with its left half red turns a quarter counter-clockwise: 2 × 4, the
    // red half at the bottom.
    QImage source(4, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgba(0, 0, 255, 255));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            source.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QImage rotated = qm::toQImage(imageRotatedByDegrees(qm::imageFromQImage(source), 90));
    ASSERT_EQ(rotated.size(), QSize(2, 4));
    EXPECT_EQ(rotated.pixel(0, 3), qRgba(255, 0, 0, 255));
    EXPECT_EQ(rotated.pixel(1, 2), qRgba(255, 0, 0, 255));
    EXPECT_EQ(rotated.pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(rotated.pixel(1, 1), qRgba(0, 0, 255, 255));
}

TEST(BitmapAdditions, OpacityHonoursRowPadding)
{
    // The top byte is alpha. 0xFE is one step below opaque, so a reader with any tolerance would
    // be caught.
    const uint32_t opaque = 0xFF102030u, translucent = 0xFE0F1F2Fu;
    // Four pixels in rows of 18 bytes: the two padding bytes of each row are 0.
    const auto padded = bitmap({{opaque, opaque, opaque, opaque}, {opaque, opaque, opaque, opaque}}, 18);
    // A reader that ignored the stride would start the second row at byte 16 and mix padding into
    // its pixels.
    EXPECT_TRUE(isOpaque(padded.data(), 4, 2, 18));
    const auto one = bitmap({{opaque, opaque, opaque, opaque}, {opaque, opaque, opaque, translucent}}, 18);
    EXPECT_FALSE(isOpaque(one.data(), 4, 2, 18));
    // A bitmap without pixels has no translucent one, so it counts as opaque, even with a null
    // pointer.
    EXPECT_TRUE(isOpaque(nullptr, 0, 0, 0));
    EXPECT_FALSE(isOpaque(padded.data(), 4, 2, 12)); // rows too short for the pixels

    // The same through an image and the drawing layer.
    qm::Image image = qm::Image::blank(3, 3);
    for (int y = 0; y < 3; ++y)
        std::fill_n(image.row(y), 3, 0xFF010203u);
    EXPECT_TRUE(isOpaque(image));
    image.row(2)[2] = 0xFE010203u;
    EXPECT_FALSE(isOpaque(image));
    auto context = DrawingContext::makeBitmap(5, 3);
    ASSERT_TRUE(context);
    // A new context is transparent until something is drawn; the fill then has to reach every
    // pixel.
    EXPECT_FALSE(isOpaque(*context));
    context->setFillColor(Color::rgb(0, 0, 0));
    context->fillRect(Rect(0, 0, 5, 3));
    EXPECT_TRUE(isOpaque(*context));
}

TEST(BitmapAdditions, AlphaRemovalHonoursRowPadding)
{
    const auto bytes = bitmap({{0xFF0A141Eu, 0xFF28323Cu}, {0x80402000u, 0x00000000u}}, 12);
    const qm::Image rgb = bitmapImageRepWithoutAlphaChannel(bytes.data(), 2, 2, 12);
    ASSERT_EQ(rgb.pixelsWide(), 2);
    ASSERT_EQ(rgb.pixelsHigh(), 2);
    EXPECT_TRUE(rgb.hasOpaqueSource());
    EXPECT_EQ(rgb.pixelAt(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(rgb.pixelAt(1, 0), 0xFF28323Cu);
    // The stored colour bytes are kept and only alpha becomes 0xFF. Dividing by the old alpha
    // first would have about doubled 0x40 and 0x20.
    EXPECT_EQ(rgb.pixelAt(0, 1), 0xFF402000u); // premultiplied: over black
    EXPECT_EQ(rgb.pixelAt(1, 1), 0xFF000000u);
    // Two pixels need eight bytes, so rows of seven give a null image.
    EXPECT_TRUE(bitmapImageRepWithoutAlphaChannel(bytes.data(), 2, 2, 7).isNull());

    const QImage fromImage = qm::toQImage(bitmapImageRepWithoutAlphaChannel(checkerboardImageWithSize(4)));
    // QColor made from a QRgb ignores alpha, so these two lines compare colour alone. The faint
    // black square turns plain black, as its premultiplied colour bytes are 0.
    EXPECT_EQ(QColor(fromImage.pixel(3, 3)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(fromImage.pixel(0, 3)), QColor(0, 0, 0));
}
