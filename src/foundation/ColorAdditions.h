#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include "platform/Color.h"

// Additions to the colour type: compositing, component replacement, tolerant equality,
// code literals per target, colours from hexadecimal text and HTML names, and the
// dictionary form of the live-preview link. All pure.
namespace qm {

// Code targets of the generators.
enum CodeTarget {
    CodeTargetOSXObjectiveC = 1,
    CodeTargetIOSObjectiveC = 2,
    CodeTargetIOSCSharp = 4,
    CodeTargetHTMLCanvas = 8,
    CodeTargetHTMLCSS = 16,
    CodeTargetSVG = 32,
    CodeTargetOSXSwift = 64,
    CodeTargetIOSSwift = 128,
};

// The receiver over the other colour, in generic RGB; the other's alpha does not weight
// its colour components. Calibrated RGB.
Color colorOverColor(const Color &color, const Color &other);
bool isGrayScale(const Color &color);
Color colorWithHueComponent(const Color &color, double hue);
Color colorWithSaturationComponent(const Color &color, double saturation);
Color colorWithBrightnessComponent(const Color &color, double brightness);
bool isEqualRGBColor(const Color &color, const Color &other);
// The platform's blends toward black and white: every component, alpha included, moves
// by the level (clamped to 0…1) toward that of opaque black or white. Calibrated RGB.
Color shadowWithLevel(const Color &color, double level);
Color highlightWithLevel(const Color &color, double level);
// "%1.3f" without trailing zeros: 1 → "1", 0.5 → "0.5".
QString QMColorComponentString(double component);
QString codeExpressionForTarget(const Color &color, int target);
// "#RRGGBB" or "RRGGBBAA" ("#" and "x" trimmed at both ends); other lengths give
// transparent black.
Color colorWithHexRGBAColor(const QString &text);
// "#RRGGBB" of an HTML colour name, any case; a null string for unknown names.
QString rgbHexForHTMLColorName(const QString &name);
QMap<QString, QString> htmlNameAndHexDictionary();
Color retaggedToDeviceColorSpace(const Color &color);
// {"type": "color", "red", "green", "blue", "alpha"} for the live-preview link.
QVariantMap dictionaryRepresentation(const Color &color);
// The colour in generic RGB: colours equal there share one key.
Color key(const Color &color);

} // namespace qm
