// The device pictures of the live-preview link: palette, colour codes, sizes and keeping,
// and what the codes paint.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "IconsTestSupport.h"
#include "artwork/QMWyrdlinkIcons.h"

using qm::Color;
using qmtest::iconsPixel;
using W = QMWyrdlinkIcons;

namespace {

void expectColour(const qmtest::IconsPixel &p, const Color &c, double tolerance = 3)
{
    EXPECT_NEAR(p.r, c.red * 255, tolerance);
    EXPECT_NEAR(p.g, c.green * 255, tolerance);
    EXPECT_NEAR(p.b, c.blue * 255, tolerance);
    EXPECT_NEAR(p.a, c.alpha * 255, tolerance);
}

TEST(WyrdlinkIconsTest, PaletteValuesAndDerivedColours)
{
    EXPECT_EQ(&W::connectedColor(), &W::connectedColor());
    EXPECT_NEAR(W::disconnectedColorHi().red, 0.3505, 1e-9);
    EXPECT_NEAR(W::disconnectedColorHi().blue, 0.3505, 1e-9);
    EXPECT_NEAR(W::connectedColorHi().green, 0.738 * 0.7, 1e-9);
    EXPECT_EQ(W::hostOfflineColor(), Color::rgb(0.682, 0.682, 0.682));
    EXPECT_EQ(W::displayColorOff(), Color::rgb(0.177, 0.177, 0.177));
}

TEST(WyrdlinkIconsTest, CodesPickFrameAndBodyColours)
{
    const Color *devices[] = {&W::whiteDeviceColor(), &W::blackDeviceColor(), &W::silverDeviceColor(),
                              &W::goldDeviceColor(),  &W::blueDeviceColor(),  &W::greenDeviceColor(),
                              &W::yellowDeviceColor(), &W::redDeviceColor(),  &W::darkSilverDeviceColor()};
    for (int code = 0; code <= 8; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(W::deviceColorForCode(code), devices[code]);
        EXPECT_EQ(W::bodyColorForCode(code), *devices[code]);
        // White and silver frames are drawn dark silver.
        const Color &frame = code == 0 || code == 2 ? W::darkSilverDeviceColor() : *devices[code];
        EXPECT_EQ(W::frameColorForCode(code), frame);
    }
    const Color opaqueBlack = Color::rgb(0, 0, 0);
    for (double code : {9.0, -1.0, 2.5, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(W::deviceColorForCode(code), nullptr); // not the shared black
        EXPECT_EQ(W::frameColorForCode(code), opaqueBlack);
        EXPECT_EQ(W::bodyColorForCode(code), opaqueBlack);
    }
}

TEST(WyrdlinkIconsTest, SizesAndKeptImages)
{
    for (const qmtest::WyrdlinkPictureCase &c : qmtest::allWyrdlinkPictures()) {
        SCOPED_TRACE(c.name);
        const qm::Image first = c.image(2), second = c.image(2);
        EXPECT_EQ(first.size(), c.size);
        EXPECT_EQ(first.pixelsWide(), int(c.size.width * 2));
        EXPECT_EQ(qmtest::isSameImage(first, second), c.kept);
        EXPECT_TRUE(qmtest::hasEqualPixels(first, second));
    }
    EXPECT_EQ(W::imageOfIPad234IconWhite().size(), qm::Size(33, 39));
    EXPECT_EQ(W::imageOfIPad234IconWithFrameColorCode(1, 1).size(), qm::Size(32, 39));
}

// Where each coded model shows its face (below the screen, outside the gloss) and the left
// edge of its home button's ring.
struct FaceProbe {
    const char *name;
    qm::Image (*image)(double, double, double);
    qm::Point face, ringEdge;
};
const FaceProbe kRingModels[] = {
    {"iPhone 6 Plus", W::imageOfIPhone6PlusIconWithFrameColorCode, {5, 4}, {10, 4.5}},
    {"iPhone 6", W::imageOfIPhone6IconWithFrameColorCode, {6, 7}, {10, 7.5}},
    {"iPhone 5S", W::imageOfIPhone5SIconWithFrameColorCode, {6.5, 8}, {10, 8.5}},
    {"iPad Air 2", W::imageOfIPadAir2IconWithFrameColorCode, {5, 3}, {13.5, 3.5}},
    {"iPad mini 3", W::imageOfIPadMini3IconWithFrameColorCode, {6, 7.5}, {12, 7.5}},
};

TEST(WyrdlinkIconsTest, BodyCodeEightGivesADarkSilverFaceWithAWhiteRing)
{
    constexpr double kScale = 8; // the ring is a quarter point wide
    for (const FaceProbe &m : kRingModels) {
        SCOPED_TRACE(m.name);
        const qm::Image image = m.image(1, 8, kScale);
        expectColour(iconsPixel(image, m.face.x, m.face.y), W::darkSilverDeviceColor());
        expectColour(iconsPixel(image, m.ringEdge.x, m.ringEdge.y), W::whiteDeviceColor());
    }
}

TEST(WyrdlinkIconsTest, IPadAir2RingTakesTheFrameColour)
{
    const qm::Image image = W::imageOfIPadAir2IconWithFrameColorCode(4, 3, 8);
    expectColour(iconsPixel(image, 5, 3), W::goldDeviceColor());
    expectColour(iconsPixel(image, 13.5, 3.5), W::blueDeviceColor());
    expectColour(iconsPixel(image, 1.5, 20), W::blueDeviceColor()); // the frame
    // Body 0 and the other codes give the greys of the rules instead.
    expectColour(iconsPixel(W::imageOfIPadAir2IconWithFrameColorCode(4, 0, 8), 13.5, 3.5), Color::rgb(0.446, 0.446, 0.446));
    expectColour(iconsPixel(W::imageOfIPhone6IconWithFrameColorCode(4, 3, 8), 10, 7.5), Color::rgb(0.515, 0.515, 0.515));
    expectColour(iconsPixel(W::imageOfIPhone6IconWithFrameColorCode(4, 0, 8), 10, 7.5), Color::rgb(0.736, 0.736, 0.736));
}

TEST(WyrdlinkIconsTest, IPadFacesStayBlackAndOnlyTheGlossFollowsTheBody)
{
    using Image = qm::Image (*)(double, double, double);
    for (Image image : {W::imageOfIPadIconWithFrameColorCode, W::imageOfIPad234IconWithFrameColorCode}) {
        // On the face below the screen, outside the gloss; and on the face under the gloss.
        const qm::Point face(4, 3), glossed(4, 30);
        qmtest::IconsPixel glossWhite{}, glossDark{};
        for (double body : {0.0, 2.0, 3.0, 8.0, 2.5}) {
            SCOPED_TRACE(body);
            const qm::Image picture = image(1, body, 4);
            expectColour(iconsPixel(picture, face.x, face.y), Color::rgb(0, 0, 0));
            (body == 0 ? glossWhite : glossDark) = iconsPixel(picture, glossed.x, glossed.y);
        }
        // The white gloss brightens the black face more than the dark one.
        EXPECT_GT(glossWhite.r, glossDark.r + 5);
    }
    // The white iPad: a white face and a light home button.
    const qm::Image white = W::imageOfIPadWhiteIcon(4);
    expectColour(iconsPixel(white, 4, 3), W::whiteDeviceColor());
    EXPECT_GT(iconsPixel(white, 17, 3.5).r, 150);
    EXPECT_LT(iconsPixel(W::imageOfIPadIconWithFrameColorCode(1, 0, 4), 17, 3.5).r, 90);
}

TEST(WyrdlinkIconsTest, OutlineLeavesScreenAndHomeButtonClear)
{
    const qm::Image outline = W::imageOfIPhoneOutlineWithFrameColorCode(8, 4);
    expectColour(iconsPixel(outline, 5, 20), W::darkSilverDeviceColor());
    expectColour(iconsPixel(outline, 11.5, 9.5), W::darkSilverDeviceColor());
    EXPECT_EQ(iconsPixel(outline, 11.5, 20).a, 0);
    EXPECT_EQ(iconsPixel(outline, 11.5, 7.5).a, 0);
    EXPECT_EQ(iconsPixel(outline, 2, 20).a, 0);
}

TEST(WyrdlinkIconsTest, NoDevicePictureInTheOfflineColour)
{
    const qm::Image picture = W::imageOfNoDeviceAlertWithDeviceBaseColor(W::hostOfflineColor(), 4);
    expectColour(iconsPixel(picture, 35.5, 30), Color::rgb(0.682, 0.682, 0.682));         // tablet outline
    const double screen = 0.682 + (1 - 0.682) * 0.683;                                     // about 0.899
    expectColour(iconsPixel(picture, 45, 30), Color::rgb(screen, screen, screen));         // tablet screen
    expectColour(iconsPixel(picture, 75, 20), Color::rgb(screen, screen, screen));         // phone screen
    expectColour(iconsPixel(picture, 36.5, 8), Color::rgb(0.993, 0.993, 0.993));           // tablet body
    EXPECT_EQ(iconsPixel(picture, 10, 30).a, 0);
}

TEST(WyrdlinkIconsTest, ConnectionIconSignalFollowsTheStateAndThePhoneDoesNot)
{
    const qm::Image active = W::imageOfConnectedIconWithActive(true, 4);
    const qm::Image inactive = W::imageOfConnectedIconWithActive(false, 4);
    // The middle arc (radius 6 about (2.5, 16)) where it crosses the wedge's axis, darkened a
    // little by the outer arc's shadow: the green of the connected colour, or the grey.
    const qmtest::IconsPixel on = iconsPixel(active, 8.5, 16), off = iconsPixel(inactive, 8.5, 16);
    EXPECT_NEAR(on.g / on.r, W::connectedColor().green / W::connectedColor().red, 1);
    EXPECT_GT(on.g, 150);
    EXPECT_LT(on.b, 40);
    EXPECT_NEAR(off.r, off.g, 1);
    EXPECT_NEAR(off.b, off.g, 1);
    EXPECT_NEAR(off.r, 0.701 * 255, 15);
    int differing = 0;
    for (double y = 0; y < 32; y += 0.25)
        for (double x = 14; x < 32; x += 0.25) {
            const qmtest::IconsPixel a = iconsPixel(active, x, y), b = iconsPixel(inactive, x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
        }
    EXPECT_EQ(differing, 0);
}

} // namespace
