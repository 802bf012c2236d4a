#pragma once

#include <algorithm>
#include <cmath>
#include <map>

#include <QImage>
#include <QRect>

namespace qmtest {

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two colours (1 to 21).
inline double relativeLuminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A label's contrast in a picture: its background is the area's most frequent colour, its text
// the pixel that differs from it most (1 for an area of one colour).
inline double labelContrast(const QImage &picture, const QRect &label)
{
    std::map<QRgb, int> counts;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = 0;
    for (const auto &[colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    double best = 1;
    for (const auto &[colour, count] : counts)
        best = std::max(best, contrastRatio(colour, background));
    return best;
}

} // namespace qmtest
