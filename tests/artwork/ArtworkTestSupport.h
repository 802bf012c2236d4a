/*
 * Supplies bitmaps to draw into, readers for their pixels and inked area, and the full list of
 * artwork pictures to draw. allArtworkPictures gathers the list from three sources in a fixed
 * order: the older icons and device pictures first, then the variants built here, then the icons
 * and illustrations of ArtworkIconPictures.h. An entry's closure takes a context and a frame, so a
 * caller makes a bitmap of the entry's size, calls the closure with a frame at the origin and can
 * then inspect the result with artworkPixel or inkBox. Coordinates handed to these readers are
 * points with y up, while the bitmap counts its rows from the top.
 */
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include "ArtworkIconPictures.h"
#include "artwork/QMStylebook.h"
#include "artwork/QMStylebookExtras.h"
#include "artwork/QMStylebookTrafficLights.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

// The older icon class and the device pictures.
#include "IconsTestSupport.h"

namespace qmtest {

// A transparent bitmap of that many points at the scale.
inline std::unique_ptr<qm::DrawingContext> artworkBitmap(double width, double height, double scale = 1)
{
    // Rounds to whole pixels, halves away from zero: 15 points at a scale of 1.5 are 22.5, so 23
    // pixels. The scale goes along as well, because the readers below convert points to pixels
    // with the context's scale().
    return qm::DrawingContext::makeBitmap(int(std::lround(width * scale)), int(std::lround(height * scale)), scale);
}

// Unpremultiplied channels 0…255 of the pixel holding the point (x, y) (points, y up).
struct ArtworkPixel {
    // The zero defaults double as the answer for a fully transparent pixel, whose colour cannot be
    // recovered.
    double r = 0, g = 0, b = 0, a = 0;
};
inline ArtworkPixel artworkPixel(const qm::DrawingContext &context, double x, double y)
{
    // Rounding down picks the pixel that contains the point: x = 7.75 at scale 2 is 15.5, so
    // column 15.
    const int px = int(std::floor(x * context.scale()));
    // Turns y up into a row from the top. In a bitmap 38 pixels high at scale 2, y = 0.5 is one
    // pixel up, so row 38 - 1 - 1 = 36. The point has to lie strictly inside the bitmap, as y
    // equal to the height already gives row -1.
    const int py = context.pixelHeight() - 1 - int(std::floor(y * context.scale()));
    // Read as one word with alpha in the top byte, then red, green and blue.
    const uint32_t v = context.pixelAt(px, py);
    // Kept as a double so that the division in channel is not cut to an integer; the zero check
    // that follows keeps it from dividing by zero.
    const double a = v >> 24;
    if (a == 0)
        return {};
    // Undoes premultiplication: a stored 64 under alpha 128 gives 64 * 255 / 128 = 127.5. The mask
    // drops the higher bytes that a shift leaves in place, so callers may pass the shifted word as
    // it is.
    const auto channel = [a](uint32_t c) { return double(c & 0xff) * 255 / a; };
    return {channel(v >> 16), channel(v >> 8), channel(v), a};
}

// The box (points, y up, max exclusive) of the pixels with any ink; an empty box for none.
struct InkBox {
    // With max exclusive, max minus min is the extent in points, and the all-zero default is the
    // empty box.
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Compares the four edges, so a test can state the expected box in one expression.
    friend bool operator==(const InkBox &, const InkBox &) = default;
};
inline InkBox inkBox(const qm::DrawingContext &context)
{
    // Starting values that the first inked pixel replaces: minima far above any column or row,
    // maxima below zero. x1 still at -1 after the loops therefore means that no pixel had ink.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = 0; y < context.pixelHeight(); ++y)
        for (int x = 0; x < context.pixelWidth(); ++x)
            if (context.pixelAt(x, y) >> 24) {
                // Row counted from the bottom, so that the box comes out with y up.
                const int up = context.pixelHeight() - 1 - y;
                // The + 1 on the maxima makes them exclusive: a single inked pixel in column 5
                // gives 5 and 6.
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, up), y1 = std::max(y1, up + 1);
            }
    if (x1 < 0)
        return {};
    // Edges go back to points and widen to whole ones, minima down and maxima up. At scale 2,
    // inked columns 3 to 6 give 3 and 7, so 1.5 becomes 1 and 3.5 becomes 4; a half-covered point
    // counts as covered.
    const double s = context.scale();
    return {int(x0 / s), int(y0 / s), int(std::ceil(x1 / s)), int(std::ceil(y1 / s))};
}

// One variant of one picture: a name for messages and file names, the size of the bitmap it
// is drawn into, and the drawing into a frame of that size at the origin.
struct ArtworkPicture {
    // Entries are brace-initialised by position throughout these headers, so the order of the four
    // members is part of the contract with the two append templates.
    std::string name;
    qm::Size size;
    std::function<void(qm::DrawingContext &, const qm::Rect &)> draw;
    int texts = 0; // titles and labels it draws
};

// Every draw method of the interface artwork in every combination of its flags, with and
// without its titles.
inline std::vector<ArtworkPicture> allArtworkPictures()
{
    using qm::DrawingContext;
    using qm::Rect;
    std::vector<ArtworkPicture> pictures;
    // Not to be confused with appendIconPictures at the end, which comes from another header and
    // adds other pictures.
    appendIconsPictures(pictures);
    // Appends a digit per flag in list order, so {true, false} on "Tab" gives "Tab10".
    const auto flagName = [](const char *base, std::initializer_list<bool> flags) {
        std::string name = base;
        for (bool f : flags)
            name += f ? "1" : "0";
        return name;
    };
    const QString title = QStringLiteral("Title");
    // withTitle also serves as the text count of the entries below: false converts to 0 and true
    // to 1. The suffix keeps the names apart, as in "InspectorHeader1" and
    // "InspectorHeader1Titled".
    for (bool withTitle : {false, true}) {
        const QString t = withTitle ? title : QString();
        const char *suffix = withTitle ? "Titled" : "";
        for (bool h : {false, true}) {
            pictures.push_back({flagName("InspectorHeader", {h}) + suffix, {160, 24},
                                [=](DrawingContext &c, const Rect &f) { QMStylebook::drawInspectorHeader(c, f, t, h); },
                                withTitle});
            for (bool p : {false, true})
                pictures.push_back({flagName("InspectorCollapseHeader", {h, p}) + suffix, {160, 20},
                                    [=](DrawingContext &c, const Rect &f) {
                                        QMStylebook::drawInspectorCollapseHeader(c, f, t, h, p);
                                    },
                                    withTitle});
            pictures.push_back({flagName("ExportButton", {h}) + suffix, {200, 50},
                                [=](DrawingContext &c, const Rect &f) { QMStylebook::drawExportButton(c, f, t, h); },
                                withTitle});
            for (bool v : {false, true})
                pictures.push_back({flagName("Tab", {h, v}) + suffix, {120, 24},
                                    [=](DrawingContext &c, const Rect &f) { QMStylebook::drawTab(c, f, t, h, v); },
                                    withTitle});
        }
        pictures.push_back({std::string("InspectorHeaderLabel") + suffix, {160, 20},
                            [=](DrawingContext &c, const Rect &f) { QMStylebook::drawInspectorHeaderLabel(c, f, t); },
                            withTitle});
        pictures.push_back({std::string("StripeBar") + suffix, {129, 24},
                            [=](DrawingContext &c, const Rect &f) { QMStylebook::drawStripeBar(c, f, t); }, withTitle});
        // Title and right-hand text vary independently, so the count runs from 0 to 2:
        // "TextfieldTitledRight" has both and counts 2, "TextfieldRight" counts 1.
        for (const QString &right : {QString(), QStringLiteral("pt")})
            pictures.push_back({std::string("Textfield") + suffix + (right.isEmpty() ? "" : "Right"), {80, 22},
                                [=](DrawingContext &c, const Rect &f) { QMStylebook::drawTextfield(c, f, t, right); },
                                int(withTitle) + int(!right.isEmpty())});
    }
    // For functions that need nothing but the frame. The inner closure copies the pointer, so it
    // outlives this helper.
    const auto plain = [&](const char *name, qm::Size size, void (*draw)(DrawingContext &, const Rect &)) {
        pictures.push_back({name, size, [=](DrawingContext &c, const Rect &f) { draw(c, f); }});
    };
    plain("InspectorBox", {160, 80}, QMStylebook::drawInspectorBox);
    plain("BrowserRowSelection", {120, 20}, QMStylebook::drawBrowserRowSelection);
    plain("BrowserGroupRow", {120, 20}, QMStylebook::drawBrowserGroupRow);
    plain("TabBarBackground", {200, 24}, QMStylebook::drawTabBarBackground);
    plain("ToolbarPopUpButton", {30, 24}, QMStylebook::drawToolbarPopUpButton);
    plain("SliderTrack", {100, 14}, QMStylebook::drawSliderTrack);
    for (bool a : {false, true}) {
        // Reads a from the enclosing loop by reference, which is fine as it is called at once; the
        // closure it stores takes its own copy of a.
        const auto one = [&](const char *name, qm::Size size, void (*draw)(DrawingContext &, const Rect &, bool)) {
            pictures.push_back({flagName(name, {a}), size, [=](DrawingContext &c, const Rect &f) { draw(c, f, a); }});
        };
        one("AddTab", {26, 24}, QMStylebook::drawAddTab);
        one("MoreTab", {27, 24}, QMStylebook::drawMoreTab);
        one("SliderKnob", {13, 13}, QMStylebook::drawSliderKnob);
        one("PopUpButton", {80, 22}, QMStylebook::drawPopUpButton);
        one("LibraryItemWell", {40, 40}, QMStylebook::drawLibraryItemWell);
        one("ConnectionButton", {60, 20}, QMStylebook::drawConnectionButton);
        // A nonzero angle selects the longer name. Its underscore separates angle and flag:
        // "CircularSlider45_1" is 45 degrees with the flag set, "CircularSlider1" is 0 degrees.
        for (double angle : {0.0, 45.0})
            pictures.push_back({flagName(angle ? "CircularSlider45_" : "CircularSlider", {a}), {23, 23},
                                [=](DrawingContext &c, const Rect &f) { QMStylebook::drawCircularSlider(c, f, a, angle); }});
        for (bool b : {false, true}) {
            const auto two = [&](const char *name, qm::Size size,
                                 void (*draw)(DrawingContext &, const Rect &, bool, bool)) {
                pictures.push_back(
                    {flagName(name, {a, b}), size, [=](DrawingContext &c, const Rect &f) { draw(c, f, a, b); }});
            };
            two("TabCloseSymbol", {14, 14}, QMStylebook::drawTabCloseSymbol);
            two("Stepper", {11, 19}, QMStylebook::drawStepper);
            two("Checkbox", {14, 14}, QMStylebook::drawCheckbox);
            two("ConnectionCloseSymbol", {10, 10}, QMStylebook::drawConnectionCloseSymbol);
            // The semaphores take no frame, so a lambda adapts them to the signature that two
            // expects. It must stay without captures, since only then does it convert to a
            // function pointer.
            two("CloseSemaphore", {18, 18},
                [](DrawingContext &c, const Rect &, bool h, bool p) { QMStylebookTrafficLights::drawCloseSemaphore(c, h, p); });
            two("HideSemaphore", {18, 18},
                [](DrawingContext &c, const Rect &, bool h, bool p) { QMStylebookTrafficLights::drawHideSemaphore(c, h, p); });
            two("ZoomSemaphore", {18, 18},
                [](DrawingContext &c, const Rect &, bool h, bool p) { QMStylebookTrafficLights::drawZoomSemaphore(c, h, p); });
            // Three flags make eight variants, with open as the first digit:
            // "DisclosureTriangle101" is open, a false, b true.
            for (bool open : {false, true})
                pictures.push_back({flagName("DisclosureTriangle", {open, a, b}), {16, 16},
                                    [=](DrawingContext &c, const Rect &) {
                                        QMStylebookExtras::drawDisclosureTriangle(c, open, a, b);
                                    }});
        }
    }
    // Passes no text count, so these entries keep the default of 0, unlike those of the helper of
    // the same name in ArtworkIconPictures.h.
    const auto fixed = [&](const char *name, qm::Size size, void (*draw)(DrawingContext &)) {
        pictures.push_back({name, size, [=](DrawingContext &c, const Rect &) { draw(c); }});
    };
    fixed("InactiveSemaphore", {18, 18}, QMStylebookTrafficLights::drawInactiveSemaphore);
    fixed("TextAlignLeft", {19, 19}, QMStylebook::drawTextAlignLeft);
    fixed("TextAlignCenter", {19, 19}, QMStylebook::drawTextAlignCenter);
    fixed("TextAlignRight", {19, 19}, QMStylebook::drawTextAlignRight);
    fixed("TextAlignTop", {19, 19}, QMStylebook::drawTextAlignTop);
    fixed("TextAlignVerticalCenter", {19, 19}, QMStylebook::drawTextAlignVerticalCenter);
    fixed("TextAlignBottom", {19, 19}, QMStylebook::drawTextAlignBottom);
    appendIconPictures(pictures);
    return pictures;
}

} // namespace qmtest
