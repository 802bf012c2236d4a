/*
 * Pushes numbers that lie too close to zero out to the minimal distance.
 */
#include "library/QMLimitNonZero.h"

#include <cmath>

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

qm::Value QMLimitNonZero::limitValue(const qm::Value &value) const
{
    const double v = value.toDouble();
    if (!std::isfinite(v))
        return qm::Value(m_minAbsValue);
    // With a minimum of 0.01, -0.002 becomes -0.01, and so does -0.0, since copysign reads the
    // sign bit.
    if (std::fabs(v) < m_minAbsValue)
        return qm::Value(std::copysign(m_minAbsValue, v));
    return value;
}

void QMLimitNonZero::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeDouble(m_minAbsValue, QStringLiteral("minAbsValue"));
}

void QMLimitNonZero::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_minAbsValue = coder.decodeDouble(QStringLiteral("minAbsValue"));
}
