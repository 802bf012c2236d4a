/*
 * Lists the cursors of the older icon class and the device pictures as tables of cases, and turns
 * both tables into entries of the general picture list. A case pairs the facts a test can check,
 * such as size, hot spot and whether the image is kept, with closures that request the image at a
 * scale or draw it. allIconsCursors and allWyrdlinkPictures build fresh tables on each call, and
 * appendIconsPictures walks them with their default angle and colour codes. The image helpers
 * compare two images by shared storage or by content and read single pixels in points.
 */
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "artwork/QMIcons.h"
#include "artwork/QMWyrdlinkIcons.h"
#include "platform/DrawingContext.h"
#include "platform/Image.h"
#include "platform/qt/QtImage.h"

namespace qmtest {

// The very same pixels (a kept image handed out again), and equal pixels.
inline bool isSameImage(const qm::Image &a, const qm::Image &b)
{
    // The stricter test of the two: it asks about shared storage, so a second image drawn
    // identically does not pass on its looks.
    return a.sharesPixelsWith(b);
}
// QImage's == goes by content, not storage, so two images rendered separately can be equal here
// and still fail isSameImage.
inline bool hasEqualPixels(const qm::Image &a, const qm::Image &b) { return qm::toQImage(a) == qm::toQImage(b); }

// Unpremultiplied channels 0…255 of the pixel of an image holding the point (x, y) (points,
// y up from the lower-left corner); all zero outside the image.
struct IconsPixel {
    // The zero defaults are what iconsPixel returns both outside the image and for a transparent
    // pixel; a caller cannot tell the two apart.
    double r = 0, g = 0, b = 0, a = 0;
};
inline IconsPixel iconsPixel(const qm::Image &image, double x, double y)
{
    // Converts the whole image on each call, so reading many points repeats the conversion.
    const QImage pixels = qm::toQImage(image);
    // floor rather than a plain cast: x = -0.25 at scale 2 becomes -1 and is rejected below, while
    // a cast would cut it to 0 and read the first column.
    const int px = int(std::floor(x * image.scale()));
    // QImage counts rows from the top. For an image 46 pixels high at scale 2, y = 0.5 gives row
    // 46 - 1 - 1 = 44, and y = 23, the top edge, gives -1 and so counts as outside.
    const int py = pixels.height() - 1 - int(std::floor(y * image.scale()));
    if (px < 0 || py < 0 || px >= pixels.width() || py >= pixels.height())
        return {};
    const QRgb v = pixels.pixel(px, py);
    const double a = qAlpha(v);
    // Guards the division in channel.
    if (a == 0)
        return {};
    // Treats the channel as premultiplied and scales it back: 51 under alpha 51 becomes 255. Since
    // a is a double, the result keeps its fraction.
    const auto channel = [a](int c) { return c * 255 / a; };
    return {channel(qRed(v)), channel(qGreen(v)), channel(qBlue(v)), a};
}

// Every cursor of the older icon class at one angle: its name, size and hot spot in points,
// whether it is kept, and the request at a scale.
struct IconsCursorCase {
    // Cases are brace-initialised by position, so new members belong at the end or need each
    // push_back changed.
    std::string name;
    qm::Size size;
    qm::Point hotSpot;
    // Set by hand in the table below, as an expectation about the cursor and not something asked
    // of it.
    bool cached;
    // Takes only the scale; for turned cursors the angle is already bound inside.
    std::function<QMArtworkCursor(double scale)> make;
};

// The angle reaches only the cursors added through turned; the others ignore it.
inline std::vector<IconsCursorCase> allIconsCursors(double angle = 30)
{
    using Make = QMArtworkCursor (*)(double);
    using MakeAngle = QMArtworkCursor (*)(double, double);
    std::vector<IconsCursorCase> cases;
    const qm::Size s23(23, 23);
    const qm::Point pen(7, 3);
    // The defaults cover the common 16 × 16 cursor with its hot spot at (7, 7). The function
    // already takes just a scale, so it is stored as it is.
    const auto kept = [&](const char *name, Make make, qm::Size size = {16, 16}, qm::Point hot = {7, 7}) {
        cases.push_back({name, size, hot, true, make});
    };
    // Binds the angle by copy, so the returned cases do not depend on this call's parameter. The
    // cursor function expects the angle first and the scale second; both are doubles, so the
    // compiler would not notice a swap.
    const auto turned = [&](const char *name, MakeAngle make, qm::Size size = {16, 16}, qm::Point hot = {7, 7}) {
        cases.push_back({name, size, hot, false, [=](double scale) { return make(angle, scale); }});
    };
    turned("cursorResizeWithAngle", QMIcons::cursorResizeWithAngle);
    turned("cursorRotateWithAngle", QMIcons::cursorRotateWithAngle);
    turned("cursorUpDownWithAngle", QMIcons::cursorUpDownWithAngle);
    kept("cursorUpDown", QMIcons::cursorUpDown);
    kept("cursorLeftRight", QMIcons::cursorLeftRight);
    kept("cursorDiagonal45", QMIcons::cursorDiagonal45);
    kept("cursorDiagonal135", QMIcons::cursorDiagonal135);
    kept("cursorRotateTopLeft", QMIcons::cursorRotateTopLeft);
    kept("cursorRotateTopCenter", QMIcons::cursorRotateTopCenter);
    kept("cursorRotateTopRight", QMIcons::cursorRotateTopRight);
    kept("cursorRotateCenterLeft", QMIcons::cursorRotateCenterLeft);
    kept("cursorRotateCenterRight", QMIcons::cursorRotateCenterRight);
    kept("cursorRotateBottomLeft", QMIcons::cursorRotateBottomLeft);
    kept("cursorRotateBottomCenter", QMIcons::cursorRotateBottomCenter);
    kept("cursorRotateBottomRight", QMIcons::cursorRotateBottomRight);
    kept("cursorAdd", QMIcons::cursorAdd, {21, 21}, {2, 2});
    // The three pen cursors share size and hot spot.
    kept("cursorPen", QMIcons::cursorPen, s23, pen);
    kept("cursorPenAdd", QMIcons::cursorPenAdd, s23, pen);
    kept("cursorPenClose", QMIcons::cursorPenClose, s23, pen);
    turned("cursorTextWithAngle", QMIcons::cursorTextWithAngle, s23, {8, 5});
    // Pushed directly because it fits neither helper: it takes no angle, yet is marked as not
    // kept.
    cases.push_back({"cursorDuplicate", {26, 24}, {5, 4}, false, QMIcons::cursorDuplicate});
    return cases;
}

// Every device picture: its name, size in points, whether its image is kept, the image at a
// scale and the drawing (coded portraits with frame code 4 and body code 3).
struct WyrdlinkPictureCase {
    // image and draw are two routes to the same picture, so both have to be bound to the same
    // codes, flag or colour for a comparison to mean anything.
    std::string name;
    qm::Size size;
    bool kept;
    std::function<qm::Image(double scale)> image;
    std::function<void(qm::DrawingContext &)> draw;
};

// The codes go to the portraits added through coded; the outline below uses its own fixed code.
inline std::vector<WyrdlinkPictureCase> allWyrdlinkPictures(double frameCode = 4, double bodyCode = 3)
{
    using W = QMWyrdlinkIcons;
    using Coded = void (*)(qm::DrawingContext &, double, double);
    using CodedImage = qm::Image (*)(double, double, double);
    std::vector<WyrdlinkPictureCase> cases;
    // These pictures share a height of 39 points and differ in width, so only the width is a
    // parameter. Draw function and image function must belong to the same device: the types would
    // accept a mismatched pair.
    const auto coded = [&](const char *name, double width, Coded draw, CodedImage image) {
        cases.push_back({name, {width, 39}, false, [=](double scale) { return image(frameCode, bodyCode, scale); },
                         [=](qm::DrawingContext &c) { draw(c, frameCode, bodyCode); }});
    };
    coded("IPhone6Plus", 23, W::drawIPhone6PlusIconWithFrameColorCode, W::imageOfIPhone6PlusIconWithFrameColorCode);
    coded("IPhone6", 23, W::drawIPhone6IconWithFrameColorCode, W::imageOfIPhone6IconWithFrameColorCode);
    coded("IPhone5S", 23, W::drawIPhone5SIconWithFrameColorCode, W::imageOfIPhone5SIconWithFrameColorCode);
    coded("IPhone5", 23, W::drawIPhone5IconWithFrameColorCode, W::imageOfIPhone5IconWithFrameColorCode);
    coded("IPhone4", 23, W::drawIPhone4IconWithFrameColorCode, W::imageOfIPhone4IconWithFrameColorCode);
    coded("IPad", 34, W::drawIPadIconWithFrameColorCode, W::imageOfIPadIconWithFrameColorCode);
    coded("IPad234", 32, W::drawIPad234IconWithFrameColorCode, W::imageOfIPad234IconWithFrameColorCode);
    coded("IPadAir", 29, W::drawIPadAirWithFrameColorCode, W::imageOfIPadAirWithFrameColorCode);
    coded("IPadAir2", 29, W::drawIPadAir2IconWithFrameColorCode, W::imageOfIPadAir2IconWithFrameColorCode);
    coded("IPadMini", 26, W::drawIPadMiniIconWithFrameColorCode, W::imageOfIPadMiniIconWithFrameColorCode);
    coded("IPadMini3", 26, W::drawIPadMini3IconWithFrameColorCode, W::imageOfIPadMini3IconWithFrameColorCode);
    // The white tablets take no codes, so their functions are stored directly, and they are marked
    // as kept.
    cases.push_back({"IPadWhite", {34, 39}, true, W::imageOfIPadWhiteIcon, W::drawIPadWhiteIcon});
    // 33 points wide, one more than the coded IPad234 above.
    cases.push_back({"IPad234White", {33, 39}, true, W::imageOfIPad234IconWhite, W::drawIPad234IconWhite});
    // The code 8 stands in both closures and has to be changed in both.
    cases.push_back({"IPhoneOutline", {23, 39}, false,
                     [=](double scale) { return W::imageOfIPhoneOutlineWithFrameColorCode(8, scale); },
                     [](qm::DrawingContext &c) { W::drawIPhoneOutlineWithFrameColorCode(c, 8); }});
    cases.push_back({"WifiConnected", {37, 39}, true, W::imageOfWifiIconConnected, W::drawWifiIconConnected});
    cases.push_back({"WifiDisconnected", {37, 39}, true, W::imageOfWifiIconDisconnected, W::drawWifiIconDisconnected});
    // active is copied into both closures, so image and drawing agree on the state.
    for (bool active : {false, true})
        cases.push_back({active ? "ConnectedActive" : "ConnectedInactive", {32, 32}, false,
                         [=](double scale) { return W::imageOfConnectedIconWithActive(active, scale); },
                         [=](qm::DrawingContext &c) { W::drawConnectedIconWithActive(c, active); }});
    // The colour is fetched inside the closures, at the time of each request, not when the table
    // is built.
    cases.push_back({"NoDeviceAlert", {120, 60}, false,
                     [](double scale) { return W::imageOfNoDeviceAlertWithDeviceBaseColor(W::hostOfflineColor(), scale); },
                     [](qm::DrawingContext &c) { W::drawNoDeviceAlertWithDeviceBaseColor(c, W::hostOfflineColor()); }});
    // Same width as the first alert but 77 points high instead of 60.
    cases.push_back({"NoDeviceAlert2", {120, 77}, false,
                     [](double scale) { return W::imageOfNoDeviceAlert2WithDeviceBaseColor(W::hostOfflineColor(), scale); },
                     [](qm::DrawingContext &c) { W::drawNoDeviceAlert2WithDeviceBaseColor(c, W::hostOfflineColor()); }});
    return cases;
}

// The pictures of the older icon class and the device pictures for the list of every picture
// (a vector of ArtworkPicture): the cursors as their images, at the origin.
template <class Pictures>
void appendIconsPictures(Pictures &pictures)
{
    // The cursors have no draw function in their case, so the list shows their rendered images
    // instead.
    for (const IconsCursorCase &c : allIconsCursors()) {
        // Rendered once at scale 2 while the list is built, then held by copy in the closure;
        // drawing the entry later does not request the cursor again.
        const qm::Image image = c.make(2).image;
        pictures.push_back({c.name, c.size, [image](qm::DrawingContext &context, const qm::Rect &) {
                                context.drawImage(qm::Rect(qm::Point(), image.size()), image);
                            }});
    }
    using qm::DrawingContext;
    using qm::Rect;
    // The prefix keeps these names apart from the "DisclosureTriangle" entries that
    // allArtworkPictures adds for another class.
    for (bool open : {false, true})
        for (bool active : {false, true})
            pictures.push_back({std::string("IconsTriangle") + (open ? "Open" : "Closed") + (active ? "Active" : ""), {16, 16},
                                [=](DrawingContext &c, const Rect &) { QMIcons::drawDisclosureTriangle(c, open, active); }});
    for (bool connected : {false, true})
        pictures.push_back({connected ? "ConnectedAttributeIcon" : "UnconnectedAttributeIcon", {16, 16},
                            [=](DrawingContext &c, const Rect &) { QMIcons::drawAttributeIcon(c, connected); }});
    // This function and the next already take a context and a frame, so they need no wrapping
    // closure.
    pictures.push_back({"PlainControlBackground", {60, 30}, QMIcons::drawPlainControlBackground});
    pictures.push_back({"Chip", {80, 40}, QMIcons::drawChipInFrame});
    using Placeholder = void (*)(DrawingContext &);
    // The pointer type gives the array one element type; each of these icons is entered with one
    // text.
    const std::pair<const char *, Placeholder> placeholders[] = {{"PNGToolIcon", QMIcons::drawPNGToolIcon},
                                                                 {"TIFFToolIcon", QMIcons::drawTIFFToolIcon},
                                                                 {"PDFToolIcon", QMIcons::drawPDFToolIcon},
                                                                 {"SVGToolIcon", QMIcons::drawSVGToolIcon}};
    // The pointer is copied under a new name because before C++20 a structured binding could not
    // be captured directly.
    for (const auto &[name, placeholder] : placeholders)
        pictures.push_back({name, {32, 23}, [draw = placeholder](DrawingContext &c, const Rect &) { draw(c); }, 1});
    // The table is a temporary that ends with the loop, so the closure copies draw out of the case
    // and keeps no reference to c. The image closure and the kept mark do not enter the list.
    for (const WyrdlinkPictureCase &c : allWyrdlinkPictures())
        pictures.push_back({c.name, c.size, [draw = c.draw](DrawingContext &context, const Rect &) { draw(context); }});
}

} // namespace qmtest
