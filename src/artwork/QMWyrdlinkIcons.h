#pragma once

#include "platform/Color.h"
#include "platform/Image.h"

namespace qm {
class DrawingContext;
}

// The pictures of the live-preview link: device portraits by model in the colours two codes
// pick, two white portraits, a device outline, Wi-Fi and connection icons and the no-device
// illustrations, with the palette they draw with.
//
// A colour code is a number naming a device colour by position: 0 white, 1 black, 2 silver,
// 3 gold, 4 blue, 5 green, 6 yellow, 7 red, 8 dark silver, compared exactly; any other value
// (a fraction, a negative number, a number above 8, not a number) draws opaque black. Frames
// of the white and silver codes are drawn dark silver.
//
// Draw methods paint a picture of fixed size from the origin of the caller's context, in
// unflipped points, and leave its state as they found it. Image methods draw it into a new
// image at the scale on every call, except the two white portraits and the Wi-Fi icons, whose
// images are kept per scale.
class QMWyrdlinkIcons {
public:
    QMWyrdlinkIcons() = delete;

    // The palette, built at once on first use and shared.
    static const qm::Color &whiteDeviceColor();
    static const qm::Color &blackDeviceColor();
    static const qm::Color &silverDeviceColor();
    static const qm::Color &goldDeviceColor();
    static const qm::Color &blueDeviceColor();
    static const qm::Color &greenDeviceColor();
    static const qm::Color &yellowDeviceColor();
    static const qm::Color &redDeviceColor();
    static const qm::Color &darkSilverDeviceColor();
    static const qm::Color &disconnectedColor();
    static const qm::Color &disconnectedColorHi();
    static const qm::Color &connectedColor();
    static const qm::Color &connectedColorHi();
    static const qm::Color &outlineOnlineColor();
    static const qm::Color &hostOfflineColor();
    static const qm::Color &deviceConnectedColor();
    static const qm::Color &displayColorOff();

    // The shared device colour a code names, or none for a code outside 0…8.
    static const qm::Color *deviceColorForCode(double code);
    // The colours the pictures draw a code's frame and face with: the device colour (dark
    // silver for frame codes 0 and 2), opaque black of its own for a code outside 0…8.
    static qm::Color frameColorForCode(double code);
    static qm::Color bodyColorForCode(double code);

    // Portraits, 39 points high: iPhones 23 wide, iPad 34, iPad 2–4 32, iPad Air and Air 2 29,
    // iPad mini and mini 3 26. The iPad and iPad 2–4 faces are black for every body code.
    static void drawIPhone6PlusIconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPhone6IconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPhone5SIconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPhone5IconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPhone4IconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPadIconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPad234IconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPadAirWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPadAir2IconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPadMiniIconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static void drawIPadMini3IconWithFrameColorCode(qm::DrawingContext &context, double frameCode, double bodyCode);
    static qm::Image imageOfIPhone6PlusIconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPhone6IconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPhone5SIconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPhone5IconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPhone4IconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPadIconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPad234IconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPadAirWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPadAir2IconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPadMiniIconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);
    static qm::Image imageOfIPadMini3IconWithFrameColorCode(double frameCode, double bodyCode, double scale = 1);

    // White portraits: 34 × 39 and 33 × 39 (one point wider than the coded iPad 2–4).
    static void drawIPadWhiteIcon(qm::DrawingContext &context);
    static void drawIPad234IconWhite(qm::DrawingContext &context);
    static qm::Image imageOfIPadWhiteIcon(double scale = 1);
    static qm::Image imageOfIPad234IconWhite(double scale = 1);

    // An iPhone body in the frame colour with its screen and home button cut out; 23 × 39.
    static void drawIPhoneOutlineWithFrameColorCode(qm::DrawingContext &context, double frameCode);
    static qm::Image imageOfIPhoneOutlineWithFrameColorCode(double frameCode, double scale = 1);

    // Wi-Fi arcs in the connected or disconnected colour; 37 × 39.
    static void drawWifiIconConnected(qm::DrawingContext &context);
    static void drawWifiIconDisconnected(qm::DrawingContext &context);
    static qm::Image imageOfWifiIconConnected(double scale = 1);
    static qm::Image imageOfWifiIconDisconnected(double scale = 1);

    // A phone with signal arcs, in the connected colour when active; 32 × 32.
    static void drawConnectedIconWithActive(qm::DrawingContext &context, bool active);
    static qm::Image imageOfConnectedIconWithActive(bool active, double scale = 1);

    // Devices in outline in the base colour: a tablet and a phone, 120 × 60; a desktop, a
    // tablet, a laptop and a phone, 120 × 77.
    static void drawNoDeviceAlertWithDeviceBaseColor(qm::DrawingContext &context, const qm::Color &baseColor);
    static void drawNoDeviceAlert2WithDeviceBaseColor(qm::DrawingContext &context, const qm::Color &baseColor);
    static qm::Image imageOfNoDeviceAlertWithDeviceBaseColor(const qm::Color &baseColor, double scale = 1);
    static qm::Image imageOfNoDeviceAlert2WithDeviceBaseColor(const qm::Color &baseColor, double scale = 1);
};
