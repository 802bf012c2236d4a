// The kept images of QMStylebook's fixed-size pictures, each drawn once per scale.
#include "artwork/QMArtworkCursor.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"

using namespace qm;

namespace {

// Hands one fixed-size picture to the shared image cache. Name, size, scale and draw function
// travel together, so a caller can't take the size from one picture and the drawing from another.
// The draw parameter is a plain function pointer that gets only the context: it can't carry
// captured state and isn't told the size or scale. The coordinates inside each draw function must
// therefore fit the width and height passed here, and changing one means changing the other.
Image keptStylebookImage(const char *name, double width, double height, double scale,
                         void (*draw)(DrawingContext &))
{
    // The QString is built on each call, even when the image is already kept. The names must stay
    // within Latin-1 for fromLatin1 to read them correctly.
    return QMArtworkImageCache::cachedImage(QString::fromLatin1(name), Size(width, height), scale, draw);
}

} // namespace

Image QMStylebook::imageOfIconScissorsHorizontal(double scale)
{
    // The draw function is named without an object, which compiles only because it is a static
    // member. Each function below passes its own distinct name; a copied one needs a new name too,
    // since many pictures share the same size and would differ in little else.
    return keptStylebookImage("IconScissorsHorizontal", 19, 19, scale, drawIconScissorsHorizontal);
}

Image QMStylebook::imageOfIconScissorsVertical(double scale)
{
    return keptStylebookImage("IconScissorsVertical", 19, 19, scale, drawIconScissorsVertical);
}

Image QMStylebook::imageOfIconScissorsVerticalAndHorizontal(double scale)
{
    return keptStylebookImage("IconScissorsVerticalAndHorizontal", 19, 19, scale, drawIconScissorsVerticalAndHorizontal);
}

Image QMStylebook::imageOfIconScissorsNone(double scale)
{
    return keptStylebookImage("IconScissorsNone", 19, 19, scale, drawIconScissorsNone);
}

Image QMStylebook::imageOfIconExportStylebook(double scale)
{
    return keptStylebookImage("IconExportStylebook", 32, 32, scale, drawIconExportStylebook);
}

Image QMStylebook::imageOfIconStylebookMini(double scale)
{
    return keptStylebookImage("IconStylebookMini", 25, 25, scale, drawIconStylebookMini);
}

Image QMStylebook::imageOfIconOutlineStylebook(double scale)
{
    return keptStylebookImage("IconOutlineStylebook", 16, 16, scale, drawIconOutlineStylebook);
}

Image QMStylebook::imageOfWarningIcon(double scale)
{
    return keptStylebookImage("WarningIcon", 14, 14, scale, drawWarningIcon);
}

Image QMStylebook::imageOfBezierIconSharpPoint(double scale)
{
    // The 23 by 15 size matches the drawing's coordinates: the line runs from x 2.5 to 20.5,
    // leaving 2.5 units on either side, and its corner sits at x 11.5, half the width.
    return keptStylebookImage("BezierIconSharpPoint", 23, 15, scale, drawBezierIconSharpPoint);
}

Image QMStylebook::imageOfBezierIconRoundPoint(double scale)
{
    return keptStylebookImage("BezierIconRoundPoint", 23, 15, scale, drawBezierIconRoundPoint);
}

Image QMStylebook::imageOfBezierIconRemovePoint(double scale)
{
    return keptStylebookImage("BezierIconRemovePoint", 23, 15, scale, drawBezierIconRemovePoint);
}

Image QMStylebook::imageOfBezierIconDuplicatePoint(double scale)
{
    return keptStylebookImage("BezierIconDuplicatePoint", 23, 15, scale, drawBezierIconDuplicatePoint);
}

Image QMStylebook::imageOfBezierIconRemoveSegment(double scale)
{
    return keptStylebookImage("BezierIconRemoveSegment", 23, 15, scale, drawBezierIconRemoveSegment);
}

Image QMStylebook::imageOfBezierIconSplitSegment(double scale)
{
    return keptStylebookImage("BezierIconSplitSegment", 23, 15, scale, drawBezierIconSplitSegment);
}

Image QMStylebook::imageOfBezierIconMergePoints(double scale)
{
    return keptStylebookImage("BezierIconMergePoints", 23, 15, scale, drawBezierIconMergePoints);
}

Image QMStylebook::imageOfAlignIconHorizontalLeft(double scale)
{
    // The alignment pictures are 15 units square, so 7.5 is the middle on both axes. The drawings
    // rely on that number for their centre lines.
    return keptStylebookImage("AlignIconHorizontalLeft", 15, 15, scale, drawAlignIconHorizontalLeft);
}

Image QMStylebook::imageOfAlignIconHorizontalCenter(double scale)
{
    return keptStylebookImage("AlignIconHorizontalCenter", 15, 15, scale, drawAlignIconHorizontalCenter);
}

Image QMStylebook::imageOfAlignIconHorizontalRight(double scale)
{
    return keptStylebookImage("AlignIconHorizontalRight", 15, 15, scale, drawAlignIconHorizontalRight);
}

Image QMStylebook::imageOfAlignIconVerticalTop(double scale)
{
    return keptStylebookImage("AlignIconVerticalTop", 15, 15, scale, drawAlignIconVerticalTop);
}

Image QMStylebook::imageOfAlignIconVerticalCenter(double scale)
{
    return keptStylebookImage("AlignIconVerticalCenter", 15, 15, scale, drawAlignIconVerticalCenter);
}

Image QMStylebook::imageOfAlignIconVerticalBottom(double scale)
{
    return keptStylebookImage("AlignIconVerticalBottom", 15, 15, scale, drawAlignIconVerticalBottom);
}

Image QMStylebook::imageOfDistributeIconVertically(double scale)
{
    return keptStylebookImage("DistributeIconVertically", 15, 15, scale, drawDistributeIconVertically);
}

Image QMStylebook::imageOfDistributeIconHorizontally(double scale)
{
    return keptStylebookImage("DistributeIconHorizontally", 15, 15, scale, drawDistributeIconHorizontally);
}

Image QMStylebook::imageOfIconArrangeInColumn(double scale)
{
    return keptStylebookImage("IconArrangeInColumn", 15, 15, scale, drawIconArrangeInColumn);
}

Image QMStylebook::imageOfIconArrangeInRow(double scale)
{
    return keptStylebookImage("IconArrangeInRow", 15, 15, scale, drawIconArrangeInRow);
}

Image QMStylebook::imageOfIconArrangeInGrid(double scale)
{
    // Three squares of 3 units with gaps of 1 take 11 units, which leaves a margin of 2 on each
    // side of the 15.
    return keptStylebookImage("IconArrangeInGrid", 15, 15, scale, drawIconArrangeInGrid);
}

Image QMStylebook::imageOfIconUIButton(double scale)
{
    return keptStylebookImage("IconUIButton", 23, 15, scale, drawIconUIButton);
}

Image QMStylebook::imageOfIconUIStepper(double scale)
{
    return keptStylebookImage("IconUIStepper", 23, 15, scale, drawIconUIStepper);
}

Image QMStylebook::imageOfIconUIProgressView(double scale)
{
    return keptStylebookImage("IconUIProgressView", 23, 15, scale, drawIconUIProgressView);
}

Image QMStylebook::imageOfIconUISwitch(double scale)
{
    return keptStylebookImage("IconUISwitch", 23, 15, scale, drawIconUISwitch);
}

Image QMStylebook::imageOfIconUISlider(double scale)
{
    return keptStylebookImage("IconUISlider", 23, 15, scale, drawIconUISlider);
}

Image QMStylebook::imageOfIconUISegmentedControl(double scale)
{
    return keptStylebookImage("IconUISegmentedControl", 23, 15, scale, drawIconUISegmentedControl);
}

Image QMStylebook::imageOfIconUITextField(double scale)
{
    return keptStylebookImage("IconUITextField", 23, 15, scale, drawIconUITextField);
}

Image QMStylebook::imageOfIconUIBarButtonItemBack(double scale)
{
    return keptStylebookImage("IconUIBarButtonItemBack", 23, 15, scale, drawIconUIBarButtonItemBack);
}

Image QMStylebook::imageOfIconUIBarButtonItem(double scale)
{
    return keptStylebookImage("IconUIBarButtonItem", 23, 15, scale, drawIconUIBarButtonItem);
}

Image QMStylebook::imageOfIconUIToolbar(double scale)
{
    return keptStylebookImage("IconUIToolbar", 23, 15, scale, drawIconUIToolbar);
}

Image QMStylebook::imageOfIconUITabBar(double scale)
{
    // The drawing is taller than this image: its shapes reach y 17, while the image ends at 15.
    // The height given here decides how much of the phone is seen, so raising it would reveal more
    // of the grey band.
    return keptStylebookImage("IconUITabBar", 23, 15, scale, drawIconUITabBar);
}

Image QMStylebook::imageOfIconUINavigationBar(double scale)
{
    return keptStylebookImage("IconUINavigationBar", 23, 15, scale, drawIconUINavigationBar);
}

Image QMStylebook::imageOfIconUISearchBar(double scale)
{
    return keptStylebookImage("IconUISearchBar", 23, 15, scale, drawIconUISearchBar);
}

Image QMStylebook::imageOfIconNoSymbol(double scale)
{
    return keptStylebookImage("IconNoSymbol", 40, 25, scale, drawIconNoSymbol);
}

Image QMStylebook::imageOfStylebook(double scale)
{
    return keptStylebookImage("Stylebook", 32, 32, scale, drawStylebook);
}

Image QMStylebook::imageOfImages(double scale)
{
    return keptStylebookImage("Images", 32, 32, scale, drawImages);
}

// Reuses the kept image for the given scale, so asking for the cursor again doesn't need a new
// drawing.
QMArtworkCursor QMStylebook::noSymbolCursor(double scale)
{
    // The point is the middle of the 40 by 25 image: 40 / 2 is 20, and 25 / 2 is 12.5, taken down
    // to 12. It stays the same at every scale because it is in the image's own units, not pixels.
    // If the size passed in imageOfIconNoSymbol changes, this point must be changed with it.
    return {imageOfIconNoSymbol(scale), Point(20, 12)};
}
