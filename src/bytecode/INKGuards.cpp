/*
 * Turns raw numbers and enumeration bytes into values that can be passed on to drawing code. The
 * scalar guards do the work, and the point, size and rectangle versions apply them to each
 * component on its own. The comparisons are written so that NaN falls to a known side.
 */
#include "bytecode/INKGuards.h"

#include <cmath>
#include <limits>

double INKSanitizeNumber(double value)
{
    return std::isfinite(value) ? value : 0;
}

double INKSanitizeNonNegativeNumber(double value)
{
    // NaN fails the comparison and gives 0, as -5 does; positive infinity passes it and is zeroed
    // by the outer call.
    return INKSanitizeNumber(value > 0 ? value : 0);
}

double INKSanitizeScaleFactor(double value)
{
    // 0.0005 becomes 0.001 and -0.0005 becomes -0.001. Zero, negative zero included, takes the
    // positive branch. An infinite factor still comes out as 0.
    const double scaled = value >= 0 ? (value > 0.001 ? value : 0.001) : (value < -0.001 ? value : -0.001);
    return INKSanitizeNumber(scaled);
}

double INKClampNumber(double value, double minimum, double maximum)
{
    // The minimum goes first: value 5 with minimum 10 and maximum 3 gives 10, then 3. A NaN
    // maximum fails the second comparison, is chosen and becomes 0.
    const double low = value > minimum ? value : minimum;
    return INKSanitizeNumber(low < maximum ? low : maximum);
}

qm::Point INKClampPoint(qm::Point value, qm::Point minimum, qm::Point maximum)
{
    return {INKClampNumber(value.x, minimum.x, maximum.x), INKClampNumber(value.y, minimum.y, maximum.y)};
}

qm::Size INKClampSize(qm::Size value, qm::Size minimum, qm::Size maximum)
{
    return {INKClampNumber(value.width, minimum.width, maximum.width),
            INKClampNumber(value.height, minimum.height, maximum.height)};
}

qm::Rect INKClampRect(const qm::Rect &value, const qm::Rect &minimum, const qm::Rect &maximum)
{
    // Origin and size are limited separately, so the result need not lie inside the maximum
    // rectangle.
    return {INKClampPoint(value.origin, minimum.origin, maximum.origin),
            INKClampSize(value.size, minimum.size, maximum.size)};
}

qm::Rect INKSanitizeRect(const qm::Rect &rect)
{
    return {INKSanitizeNumber(rect.origin.x), INKSanitizeNumber(rect.origin.y),
            INKSanitizeNonNegativeNumber(rect.size.width), INKSanitizeNonNegativeNumber(rect.size.height)};
}

qm::TextAlignment INKTextAlignmentFromIndex(std::uint8_t index)
{
    // Indexes 0 to 4 are cast directly, so they must match the order of the enumeration; 5 and
    // above give Left.
    return index <= 4 ? qm::TextAlignment(index) : qm::TextAlignment::Left;
}

qm::BlendMode INKBlendModeFromIndex(std::uint8_t index)
{
    return index < qm::kBlendModeCount ? qm::BlendMode(index) : qm::BlendMode::Normal;
}

qm::LineCap INKLineCapFromIndex(std::uint8_t index)
{
    return index <= 2 ? qm::LineCap(index) : qm::LineCap::Butt;
}

qm::LineJoin INKLineJoinFromIndex(std::uint8_t index)
{
    return index <= 2 ? qm::LineJoin(index) : qm::LineJoin::Miter;
}

float INKFloatFromDouble(double value)
{
    constexpr double kMax = double(std::numeric_limits<float>::max());
    // Infinities and NaN skip this branch because the cast below carries them over unchanged. 1e39
    // is finite but too large, and becomes infinity here.
    if (std::isfinite(value) && std::fabs(value) > kMax) {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        return value > 0 ? kInfinity : -kInfinity;
    }
    return float(value);
}
