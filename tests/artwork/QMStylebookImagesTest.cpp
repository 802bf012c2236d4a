// The kept images of the fixed-size pictures: size, sharing, one drawing per scale, and the
// picture of their draw method.
#include <gtest/gtest.h>

#include "artwork/QMArtworkCursor.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace {

using S = QMStylebook;

// Checks a table of pictures whose images are kept by the artwork cache. Each row pairs an image
// function with the draw function behind it, and one loop asks for the image twice at scales 1 and
// 2. That shows that the kept pixels are shared, drawn once per scale and equal to a fresh
// drawing. The image functions and QMArtworkImageCache share state that outlives a single test, so
// the checks rely on draw counts by name and scale. A last test ties the no-symbol cursor to the
// same kept image.
struct KeptImage {
    // Also the key given to timesDrawn, so it has to match the name the image function caches
    // under, not just read well in a failure trace.
    const char *name;
    // The argument is the scale, in pixels per point.
    qm::Image (*image)(double);
    void (*draw)(qm::DrawingContext &);
    // In points, whatever the scale: {23, 15} is 46 × 30 pixels at scale 2.
    qm::Size size;
};

// A picture added here needs all four values, and the count checked in EveryKeptImage has to rise
// with it.
const KeptImage kKeptImages[] = {
    {"TextAlignLeft", S::imageOfTextAlignLeft, S::drawTextAlignLeft, {19, 19}},
    {"TextAlignCenter", S::imageOfTextAlignCenter, S::drawTextAlignCenter, {19, 19}},
    {"TextAlignRight", S::imageOfTextAlignRight, S::drawTextAlignRight, {19, 19}},
    {"TextAlignBottom", S::imageOfTextAlignBottom, S::drawTextAlignBottom, {19, 19}},
    {"TextAlignVerticalCenter", S::imageOfTextAlignVerticalCenter, S::drawTextAlignVerticalCenter, {19, 19}},
    {"TextAlignTop", S::imageOfTextAlignTop, S::drawTextAlignTop, {19, 19}},
    {"IconScissorsHorizontal", S::imageOfIconScissorsHorizontal, S::drawIconScissorsHorizontal, {19, 19}},
    {"IconScissorsVertical", S::imageOfIconScissorsVertical, S::drawIconScissorsVertical, {19, 19}},
    {"IconScissorsVerticalAndHorizontal", S::imageOfIconScissorsVerticalAndHorizontal,
     S::drawIconScissorsVerticalAndHorizontal, {19, 19}},
    {"IconScissorsNone", S::imageOfIconScissorsNone, S::drawIconScissorsNone, {19, 19}},
    {"IconExportStylebook", S::imageOfIconExportStylebook, S::drawIconExportStylebook, {32, 32}},
    {"IconStylebookMini", S::imageOfIconStylebookMini, S::drawIconStylebookMini, {25, 25}},
    {"IconOutlineStylebook", S::imageOfIconOutlineStylebook, S::drawIconOutlineStylebook, {16, 16}},
    {"WarningIcon", S::imageOfWarningIcon, S::drawWarningIcon, {14, 14}},
    {"BezierIconSharpPoint", S::imageOfBezierIconSharpPoint, S::drawBezierIconSharpPoint, {23, 15}},
    {"BezierIconRoundPoint", S::imageOfBezierIconRoundPoint, S::drawBezierIconRoundPoint, {23, 15}},
    {"BezierIconRemovePoint", S::imageOfBezierIconRemovePoint, S::drawBezierIconRemovePoint, {23, 15}},
    {"BezierIconDuplicatePoint", S::imageOfBezierIconDuplicatePoint, S::drawBezierIconDuplicatePoint, {23, 15}},
    {"BezierIconRemoveSegment", S::imageOfBezierIconRemoveSegment, S::drawBezierIconRemoveSegment, {23, 15}},
    {"BezierIconSplitSegment", S::imageOfBezierIconSplitSegment, S::drawBezierIconSplitSegment, {23, 15}},
    {"BezierIconMergePoints", S::imageOfBezierIconMergePoints, S::drawBezierIconMergePoints, {23, 15}},
    {"AlignIconHorizontalLeft", S::imageOfAlignIconHorizontalLeft, S::drawAlignIconHorizontalLeft, {15, 15}},
    {"AlignIconHorizontalCenter", S::imageOfAlignIconHorizontalCenter, S::drawAlignIconHorizontalCenter, {15, 15}},
    {"AlignIconHorizontalRight", S::imageOfAlignIconHorizontalRight, S::drawAlignIconHorizontalRight, {15, 15}},
    {"AlignIconVerticalTop", S::imageOfAlignIconVerticalTop, S::drawAlignIconVerticalTop, {15, 15}},
    {"AlignIconVerticalCenter", S::imageOfAlignIconVerticalCenter, S::drawAlignIconVerticalCenter, {15, 15}},
    {"AlignIconVerticalBottom", S::imageOfAlignIconVerticalBottom, S::drawAlignIconVerticalBottom, {15, 15}},
    {"DistributeIconVertically", S::imageOfDistributeIconVertically, S::drawDistributeIconVertically, {15, 15}},
    {"DistributeIconHorizontally", S::imageOfDistributeIconHorizontally, S::drawDistributeIconHorizontally, {15, 15}},
    {"IconArrangeInColumn", S::imageOfIconArrangeInColumn, S::drawIconArrangeInColumn, {15, 15}},
    {"IconArrangeInRow", S::imageOfIconArrangeInRow, S::drawIconArrangeInRow, {15, 15}},
    {"IconArrangeInGrid", S::imageOfIconArrangeInGrid, S::drawIconArrangeInGrid, {15, 15}},
    {"IconUIButton", S::imageOfIconUIButton, S::drawIconUIButton, {23, 15}},
    {"IconUIStepper", S::imageOfIconUIStepper, S::drawIconUIStepper, {23, 15}},
    {"IconUIProgressView", S::imageOfIconUIProgressView, S::drawIconUIProgressView, {23, 15}},
    {"IconUISwitch", S::imageOfIconUISwitch, S::drawIconUISwitch, {23, 15}},
    {"IconUISlider", S::imageOfIconUISlider, S::drawIconUISlider, {23, 15}},
    {"IconUISegmentedControl", S::imageOfIconUISegmentedControl, S::drawIconUISegmentedControl, {23, 15}},
    {"IconUITextField", S::imageOfIconUITextField, S::drawIconUITextField, {23, 15}},
    {"IconUIBarButtonItemBack", S::imageOfIconUIBarButtonItemBack, S::drawIconUIBarButtonItemBack, {23, 15}},
    {"IconUIBarButtonItem", S::imageOfIconUIBarButtonItem, S::drawIconUIBarButtonItem, {23, 15}},
    {"IconUIToolbar", S::imageOfIconUIToolbar, S::drawIconUIToolbar, {23, 15}},
    {"IconUITabBar", S::imageOfIconUITabBar, S::drawIconUITabBar, {23, 15}},
    {"IconUINavigationBar", S::imageOfIconUINavigationBar, S::drawIconUINavigationBar, {23, 15}},
    {"IconUISearchBar", S::imageOfIconUISearchBar, S::drawIconUISearchBar, {23, 15}},
    {"IconNoSymbol", S::imageOfIconNoSymbol, S::drawIconNoSymbol, {40, 25}},
    {"Stylebook", S::imageOfStylebook, S::drawStylebook, {32, 32}},
    {"Images", S::imageOfImages, S::drawImages, {32, 32}},
};

// Works through the table row by row. The order inside the loop matters: the image is fetched
// twice before the draw count is read, so a count of 1 proves that the second fetch came from the
// cache.
TEST(StylebookImagesTest, EveryKeptImage)
{
    // Catches a row dropped from or added to the table by accident, since the loop itself would
    // pass with fewer rows.
    EXPECT_EQ(std::size(kKeptImages), 48u);
    for (const KeptImage &k : kKeptImages) {
        SCOPED_TRACE(k.name);
        const QString name = QString::fromLatin1(k.name);
        for (double scale : {1.0, 2.0}) {
            const qm::Image first = k.image(scale);
            // A null image ends the whole test here, so the remaining rows go unchecked.
            ASSERT_FALSE(first.isNull());
            EXPECT_EQ(first.size(), k.size);
            // The cast truncates, which loses nothing while sizes and scales are whole numbers: 25
            // × 2 gives 50.
            EXPECT_EQ(first.pixelsWide(), int(k.size.width * scale));
            // The second call hands out the very image, without drawing again.
            EXPECT_TRUE(k.image(scale).sharesPixelsWith(first));
            // Still 1 if another test in the same process fetched this image earlier, because the
            // count belongs to the name and scale and not to this test.
            EXPECT_EQ(QMArtworkImageCache::timesDrawn(name, scale), 1);
            // Draws the picture afresh at the same size and scale and compares pixels, which
            // catches an image function wired to another picture's draw method or size.
            EXPECT_EQ(qm::toQImage(first), qm::toQImage(QMArtworkImageCache::newImage(k.size, scale, k.draw)));
        }
        // Each scale keeps its own pixels; sharing them would show one scale's drawing at the
        // other's resolution.
        EXPECT_FALSE(k.image(1).sharesPixelsWith(k.image(2)));
    }
}

TEST(StylebookImagesTest, NoSymbolCursorIsItsImageWithTheHotSpotInside)
{
    // Asks for scale 2 so that a hot spot given in pixels would show up as a wrong value.
    const QMArtworkCursor cursor = QMStylebook::noSymbolCursor(2);
    EXPECT_TRUE(cursor.image.sharesPixelsWith(QMStylebook::imageOfIconNoSymbol(2)));
    // In points within the 40 × 25 image, whose middle is (20, 12.5); the row is the whole number
    // below it.
    EXPECT_EQ(cursor.hotSpot, qm::Point(20, 12));
}

} // namespace
