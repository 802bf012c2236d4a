/*
 * Splits a colour into SVG's rgb() text and a separate opacity.
 */
#include "codegen/web/QMCodeSVGColor.h"

#include <algorithm>
#include <cmath>

QString QMCodeSVGColor::codeForColor(const qm::Color &color, const QMCodeSVG &, double *opacity)
{
    const qm::Color rgb = color.isGrayscaleSpace() ? color.convertedTo(qm::ColorSpace::CalibratedRGB) : color;
    // Non-finite components become 0 first, since clamping would pass NaN on to lround; 0.5 gives
    // 127.5, written as 128.
    const auto byte = [](double v) {
        return long(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 255));
    };
    if (opacity)
        *opacity = std::isfinite(rgb.alpha) ? std::clamp(rgb.alpha, 0.0, 1.0) : 1.0;
    return QStringLiteral("rgb(%1, %2, %3)").arg(byte(rgb.red)).arg(byte(rgb.green)).arg(byte(rgb.blue));
}
