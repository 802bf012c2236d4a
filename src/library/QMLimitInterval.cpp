/*
 * Clamps a number to the interval and, where the result would be NaN or infinite, falls back to a
 * bound.
 */
#include "library/QMLimitInterval.h"

#include <cmath>

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

qm::Value QMLimitInterval::limitValue(const qm::Value &value) const
{
    const double v = value.toDouble();
    double r = std::isnan(v) ? m_min : std::max(v, m_min);
    if (!std::isnan(m_max))
        r = std::min(m_max, r);
    // With [0, infinity] an infinite input gives 0. The result stays non-finite only when neither
    // bound is finite.
    if (!std::isfinite(r))
        r = std::isfinite(m_min) ? m_min : m_max;
    return qm::Value(r);
}

void QMLimitInterval::encodeWithCoder(qm::KeyedArchiver &coder)
{
    // A NaN bound acts as no bound, so it is written as that side's infinity.
    coder.encodeDoubleOrInfinity(std::isnan(m_min) ? -INFINITY : m_min, QStringLiteral("min"));
    coder.encodeDoubleOrInfinity(std::isnan(m_max) ? INFINITY : m_max, QStringLiteral("max"));
}

void QMLimitInterval::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_min = coder.decodeDoubleOrInfinity(QStringLiteral("min"));
    m_max = coder.decodeDoubleOrInfinity(QStringLiteral("max"));
}
