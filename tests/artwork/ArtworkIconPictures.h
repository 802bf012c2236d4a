/*
 * Fills a caller's vector with picture entries: a name, a cell size, a closure that draws the
 * picture and a count of the texts in it. Apart from the small sample image nothing is drawn while
 * the list is built; the closures run later, so they hold copies of the colours, gradients, flags
 * and function pointers they need. The entry type is a template parameter, which lets
 * ArtworkTestSupport.h include this header first and declare its ArtworkPicture afterwards. Flag
 * values become digits at the end of a name, so the variants of one picture stay apart.
 */
#pragma once

// The icons, toolbar pictures, illustrations and export icons, every variant, as pictures of
// the contact sheet and the state test.
#include <string>
#include <vector>

#include "artwork/ImageExportFormatIcons.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

namespace qmtest {

// A small picture for the library's image rows: four coloured squares, 20 × 20 points.
inline qm::Image artworkSampleImage()
{
    // One pixel per point unless makeBitmap is given a scale, so the four 10-point squares fill
    // the bitmap exactly.
    auto context = qm::DrawingContext::makeBitmap(20, 20);
    const qm::Color colors[] = {qm::Color::rgb(1, 0, 0), qm::Color::rgb(0, 0.6, 0), qm::Color::rgb(0, 0, 1),
                                qm::Color::rgb(1, 0.8, 0)};
    // i % 2 picks the column and i / 2 the row: i = 1 gives the square at (10, 0), i = 2 the one
    // at (0, 10). With y up, red and green form the lower row, blue and yellow the upper one, so a
    // flipped or mirrored image row shows at once.
    for (int i = 0; i < 4; ++i) {
        context->setFillColor(colors[i]);
        context->fillRect(qm::Rect(10 * (i % 2), 10 * (i / 2), 10, 10));
    }
    return qm::Image(context->makeImage());
}

// Titles each library section lays out: its header and its rows.
constexpr int kInspectorTexts = 37;
// Both counts are kept by hand and handed on as the text count of the Inspector and Library
// entries below; nothing here derives them from the drawing, so a title added to or removed from
// either illustration needs the number changed too.
constexpr int kLibraryTexts = 34;

// Picture is deduced from the vector. It has to be brace-initialisable as name, size, draw, texts
// in that order, with a default for texts because many entries stop after the closure, and it
// needs an assignable member called size.
template <typename Picture>
void appendIconPictures(std::vector<Picture> &pictures)
{
    using qm::DrawingContext;
    using qm::Rect;
    using S = QMStylebook;
    // Takes the name by value so that it can append to its own copy. Digits follow the order of
    // the list: flags("IconOval", {false, true}) gives "IconOval01", so swapping two flags in a
    // call swaps the meaning of the names.
    const auto flags = [](std::string name, std::initializer_list<bool> values) {
        for (bool v : values)
            name += v ? "1" : "0";
        return name;
    };
    // Wraps a draw function that takes no frame into the closure shape of the entries and ignores
    // the frame. The inner capture is by copy: the pointer is a parameter of this lambda and would
    // dangle in a closure that referred to it.
    const auto fixed = [&](const char *name, qm::Size size, void (*draw)(DrawingContext &), int texts = 0) {
        pictures.push_back({name, size, [=](DrawingContext &c, const Rect &) { draw(c); }, texts});
    };
    // Fixed-size icons.
    fixed("IconScissorsNone", {19, 19}, S::drawIconScissorsNone);
    fixed("IconScissorsVertical", {19, 19}, S::drawIconScissorsVertical);
    fixed("IconScissorsHorizontal", {19, 19}, S::drawIconScissorsHorizontal);
    fixed("IconScissorsVerticalAndHorizontal", {19, 19}, S::drawIconScissorsVerticalAndHorizontal);
    fixed("IconExportStylebook", {32, 32}, S::drawIconExportStylebook);
    fixed("IconStylebookMini", {25, 25}, S::drawIconStylebookMini);
    fixed("IconOutlineStylebook", {16, 16}, S::drawIconOutlineStylebook);
    // The text count depends on the machine: 1 when a colour emoji family is named, 0 when the
    // family name is empty. It is settled while the list is built, not when the icon is drawn.
    fixed("WarningIcon", {14, 14}, S::drawWarningIcon, S::colorEmojiFamily().isEmpty() ? 0 : 1);
    fixed("BezierIconSharpPoint", {23, 15}, S::drawBezierIconSharpPoint);
    fixed("BezierIconRoundPoint", {23, 15}, S::drawBezierIconRoundPoint);
    fixed("BezierIconRemovePoint", {23, 15}, S::drawBezierIconRemovePoint);
    fixed("BezierIconDuplicatePoint", {23, 15}, S::drawBezierIconDuplicatePoint);
    fixed("BezierIconRemoveSegment", {23, 15}, S::drawBezierIconRemoveSegment);
    fixed("BezierIconSplitSegment", {23, 15}, S::drawBezierIconSplitSegment);
    fixed("BezierIconMergePoints", {23, 15}, S::drawBezierIconMergePoints);
    fixed("AlignIconVerticalTop", {15, 15}, S::drawAlignIconVerticalTop);
    fixed("AlignIconVerticalCenter", {15, 15}, S::drawAlignIconVerticalCenter);
    fixed("AlignIconVerticalBottom", {15, 15}, S::drawAlignIconVerticalBottom);
    fixed("AlignIconHorizontalLeft", {15, 15}, S::drawAlignIconHorizontalLeft);
    fixed("AlignIconHorizontalCenter", {15, 15}, S::drawAlignIconHorizontalCenter);
    fixed("AlignIconHorizontalRight", {15, 15}, S::drawAlignIconHorizontalRight);
    fixed("DistributeIconVertically", {15, 15}, S::drawDistributeIconVertically);
    fixed("DistributeIconHorizontally", {15, 15}, S::drawDistributeIconHorizontally);
    fixed("IconArrangeInRow", {15, 15}, S::drawIconArrangeInRow);
    fixed("IconArrangeInColumn", {15, 15}, S::drawIconArrangeInColumn);
    fixed("IconArrangeInGrid", {15, 15}, S::drawIconArrangeInGrid);
    fixed("IconUIButton", {23, 15}, S::drawIconUIButton);
    fixed("IconUIStepper", {23, 15}, S::drawIconUIStepper);
    fixed("IconUIProgressView", {23, 15}, S::drawIconUIProgressView);
    fixed("IconUISwitch", {23, 15}, S::drawIconUISwitch);
    fixed("IconUISlider", {23, 15}, S::drawIconUISlider);
    // The text count is 2 here, against 1 for the neighbouring controls that have any text.
    fixed("IconUISegmentedControl", {23, 15}, S::drawIconUISegmentedControl, 2);
    fixed("IconUITextField", {23, 15}, S::drawIconUITextField, 1);
    fixed("IconUIBarButtonItemBack", {23, 15}, S::drawIconUIBarButtonItemBack, 1);
    fixed("IconUIBarButtonItem", {23, 15}, S::drawIconUIBarButtonItem, 1);
    fixed("IconUIToolbar", {23, 15}, S::drawIconUIToolbar);
    fixed("IconUITabBar", {23, 15}, S::drawIconUITabBar);
    fixed("IconUINavigationBar", {23, 15}, S::drawIconUINavigationBar, 1);
    fixed("IconUISearchBar", {23, 15}, S::drawIconUISearchBar);
    fixed("IconNoSymbol", {40, 25}, S::drawIconNoSymbol);
    fixed("Stylebook", {32, 32}, S::drawStylebook);
    fixed("Images", {32, 32}, S::drawImages);
    // The export icons are free functions of qm, not members of the stylebook, but have the same
    // signature and so go through the same helper, each with one text.
    fixed("PngToolBarIcon", {32, 32}, qm::pngToolBarIcon, 1);
    fixed("SvgToolBarIcon", {32, 32}, qm::svgToolBarIcon, 1);
    fixed("PdfToolBarIcon", {32, 32}, qm::pdfToolBarIcon, 1);
    fixed("TiffToolBarIcon", {32, 32}, qm::tiffToolBarIcon, 1);
    fixed("SrcToolBarIcon", {32, 32}, qm::srcToolBarIcon, 1);
    // Pushed with the icon's full size of 1024 × 1024, then corrected to 64 × 64 through
    // pictures.back() right after. No other entry may be pushed between the two statements, or the
    // wrong one is resized.
    pictures.push_back({"IconLarge", {1024, 1024}, [](DrawingContext &c, const Rect &) {
                            c.saveGState();
                            // The floating-point 1.0 matters, since 1 / 16 in integers is 0 and
                            // would collapse the drawing. 1024 points become 1024 / 16 = 64. The
                            // surrounding save and restore keep this scale from reaching whatever
                            // is drawn next into the same context.
                            c.scaleCTM(1.0 / 16, 1.0 / 16);
                            S::drawIcon(c);
                            c.restoreGState();
                        },
                        1});
    // The picture of it at 1/16 sits in a 64 × 64 cell.
    pictures.back().size = {64, 64};
    // Two calls share one cell: the points lie at half its height and 8 points in from either
    // side, as 30 - 22 = 8, so the angles 0 and 270 can be compared side by side.
    pictures.push_back({"IconScissors0And270", {30, 15}, [](DrawingContext &c, const Rect &) {
                            S::drawIconScissors(c, qm::Point(8, 7.5), 0);
                            S::drawIconScissors(c, qm::Point(22, 7.5), 270);
                        }});
    // Toolbar icons in every state.
    using Two = void (*)(DrawingContext &, bool, bool);
    using One = void (*)(DrawingContext &, bool);
    // Tables of a name and a function pointer, split by the number of flags the function takes. A
    // new icon of either kind needs only a row here; the loops below add its variants, four for a
    // row of this table and two for a row of the next.
    const std::pair<const char *, Two> shapes[] = {{"IconRectangle", S::drawIconRectangle}, {"IconOval", S::drawIconOval},
                                                   {"IconText", S::drawIconText},           {"IconBezier", S::drawIconBezier},
                                                   {"IconPolygon", S::drawIconPolygon},     {"IconStar", S::drawIconStar}};
    const std::pair<const char *, One> ones[] = {
        {"IconFrame", S::drawIconFrame},       {"IconFront", S::drawIconFront},
        {"IconBack", S::drawIconBack},         {"IconGroup", S::drawIconGroup},
        {"IconUngroup", S::drawIconUngroup},   {"IconUnion", S::drawIconUnion},
        {"IconIntersection", S::drawIconIntersection}, {"IconDifference", S::drawIconDifference},
        {"IconContract", S::drawIconContract}, {"IconExpand", S::drawIconExpand},
        {"IconFlipHorizontal", S::drawIconFlipHorizontal}, {"IconFlipVertical", S::drawIconFlipVertical},
        {"IconSymbol", S::drawIconSymbol},     {"IconWyrdlink", S::drawIconWyrdlink},
        {"IconFeedback", S::drawIconFeedback}};
    // a is the first flag of each picture made in this loop. Pictures with one flag are pushed
    // once per pass, and those with two sit in inner loops over b, which gives the variants 00,
    // 01, 10 and 11.
    for (bool a : {false, true}) {
        for (const auto &one : ones) {
            // A local copy of the pointer, which the closure then copies along with a. The table
            // is gone when this function returns, while the closures live on in the vector.
            const One draw = one.second;
            pictures.push_back({flags(one.first, {a}), {32, 32}, [=](DrawingContext &c, const Rect &) { draw(c, a); }});
        }
        for (bool b : {false, true})
            for (const auto &shape : shapes) {
                // As above, the closure keeps the bare function pointer and both flags, nothing
                // from the table.
                const Two draw = shape.second;
                pictures.push_back(
                    {flags(shape.first, {a, b}), {32, 32}, [=](DrawingContext &c, const Rect &) { draw(c, a, b); }});
            }
        // The area buttons are laid out for a flipped view.
        for (const auto &area : {std::pair<const char *, One>{"BottomView", S::drawBottomView},
                                 std::pair<const char *, One>{"LeftView", S::drawLeftView}}) {
            const One draw = area.second;
            // The 20 in the translation below is the height of this cell; changing one without the
            // other would shift the picture out of its cell.
            pictures.push_back({flags(area.first, {a}), {25, 20}, [=](DrawingContext &c, const Rect &) {
                                    c.saveGState();
                                    // Together with the scale by -1 this maps y to 20 - y, so 0
                                    // lands at 20 and 20 at 0. The translation has to come first:
                                    // the other way round y would become -20 - y, below the cell.
                                    c.translateCTM(0, 20);
                                    c.scaleCTM(1, -1);
                                    draw(c, a);
                                    c.restoreGState();
                                }});
        }
        for (bool b : {false, true}) {
            // From here on several functions draw into the frame they are given, so the closure
            // passes it through and the size in the entry decides how large the picture comes out.
            pictures.push_back({flags("FullScreenIcon", {a, b}), {18, 17},
                                [=](DrawingContext &c, const Rect &f) { S::drawFullScreenIcon(c, f, a, b); }});
            pictures.push_back({flags("PlainPopUpButton", {a, b}), {60, 20},
                                [=](DrawingContext &c, const Rect &f) { S::drawPlainPopUpButton(c, f, a, b); }});
            // The title is passed in, hence the text count of 1; PlainHeaderUntitled below passes
            // an empty string and leaves the count at its default.
            pictures.push_back({flags("PlainHeader", {a, b}), {160, 20},
                                [=](DrawingContext &c, const Rect &f) {
                                    S::drawPlainHeader(c, f, QStringLiteral("Header"), a, b);
                                },
                                1});
        }
        pictures.push_back({flags("DropDownButton", {a}), {162, 20},
                            [=](DrawingContext &c, const Rect &f) { S::drawDropDownButton(c, f, a); }});
        pictures.push_back({flags("RoundPlusButton", {a}), {20, 20},
                            [=](DrawingContext &c, const Rect &f) { S::drawRoundPlusButton(c, f, a); }});
        pictures.push_back({flags("RoundMinusButton", {a}), {20, 20},
                            [=](DrawingContext &c, const Rect &f) { S::drawRoundMinusButton(c, f, a); }});
        pictures.push_back({flags("LinearityStop", {a}), {30, 30},
                            [=](DrawingContext &c, const Rect &f) {
                                // A fixed colour, so that the two variants differ in the flag
                                // alone.
                                S::drawLinearityStop(c, f, qm::Color::rgb(0.9, 0.3, 0.1), a);
                            }});
        pictures.push_back({flags("CenterCrosss", {a}), {23, 23},
                            [=](DrawingContext &c, const Rect &f) {
                                S::drawCenterCrosss(c, f, qm::Color::rgb(0.2, 0.2, 0.2), a);
                            }});
        // Unlike its neighbours this one takes no frame, so the entry's size only sets the cell
        // and does not scale the dot.
        pictures.push_back({flags("ConnectionDot", {a}), {10, 10},
                            [=](DrawingContext &c, const Rect &) { S::drawConnectionDot(c, a); }});
    }
    // Stands outside the loop because the empty title is tried with one combination of flags, both
    // true.
    pictures.push_back({"PlainHeaderUntitled", {160, 20},
                        [](DrawingContext &c, const Rect &f) { S::drawPlainHeader(c, f, QString(), true, true); }});
    pictures.push_back({"GeneralHeader", {160, 22},
                        [](DrawingContext &c, const Rect &f) {
                            S::drawGeneralHeader(c, f, qm::Color::rgb(0.85, 0.9, 0.95), QStringLiteral("General"));
                        },
                        1});
    pictures.push_back({"UpperToolbar", {200, 38},
                        [](DrawingContext &c, const Rect &f) { S::drawUpperToolbar(c, f); }});
    // Illustrations.
    const qm::Color color = qm::Color::rgb(0.2, 0.6, 0.3);
    // Two colours with the matching locations 0 and 1; the two lists run in parallel, so they need
    // the same length.
    const qm::Gradient gradient{{qm::Color::rgb(1, 0.9, 0.2), qm::Color::rgb(0.8, 0.1, 0.4)}, {0, 1}};
    // Black at both ends, with only the alpha falling from 0.8 to 0: the thumbnail fades out
    // without changing hue.
    const qm::Gradient shadow{{qm::Color::rgb(0, 0, 0, 0.8), qm::Color::rgb(0, 0, 0, 0)}, {0, 1}};
    // Made once and captured by copy in the Library and ImageTableItemUntitled closures, which run
    // after this local is gone.
    const qm::Image image = artworkSampleImage();
    pictures.push_back({"Inspector", {260, 669}, [](DrawingContext &c, const Rect &f) { S::drawInspector(c, f); },
                        kInspectorTexts});
    // Captures the colour, both gradients and the image by value, as they are locals of this
    // function.
    pictures.push_back({"Library", {260, 636},
                        [=](DrawingContext &c, const Rect &f) { S::drawLibrary(c, f, color, gradient, shadow, image); },
                        kLibraryTexts});
    pictures.push_back({"ColorTableItem", {260, 25},
                        [=](DrawingContext &c, const Rect &f) {
                            S::drawColorTableItem(c, f, color, QStringLiteral("Color"));
                        },
                        1});
    // An empty name, so the entry claims no text; the other two table items pass a name and count
    // 1.
    pictures.push_back({"ImageTableItemUntitled", {260, 25},
                        [=](DrawingContext &c, const Rect &f) { S::drawImageTableItem(c, f, image, QString()); }});
    pictures.push_back({"VariableTableItem", {260, 25},
                        [](DrawingContext &c, const Rect &f) {
                            S::drawVariableTableItem(c, f, QStringLiteral("Variable"));
                        },
                        1});
    // The thumbnails take no frame either; 14 × 14 is just the cell they are drawn into.
    pictures.push_back({"GradientThumbnail", {14, 14},
                        [=](DrawingContext &c, const Rect &) { S::drawGradientThumbnail(c, gradient); }});
    pictures.push_back({"ShadowThumbnail", {14, 14},
                        [=](DrawingContext &c, const Rect &) { S::drawShadowThumbnail(c, shadow); }});
}

} // namespace qmtest
