/*
 * Creates, writes and reads one record of a gradient's colour list. Writing and reading share the
 * same four keys, so a key has to be changed in both methods together.
 */
#include "library/QMGradientColor.h"

#include <cmath>

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

std::shared_ptr<QMGradientColor> QMGradientColor::gradientColorWithColor(const QMLibraryItemPtr &color,
                                                                         double location, bool isMiddleColor)
{
    auto record = std::make_shared<QMGradientColor>();
    record->m_color = color;
    record->m_location = location;
    record->m_isMiddleColor = isMiddleColor;
    record->m_interRatio = 0.5;
    return record;
}

void QMGradientColor::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(m_color, QStringLiteral("color"));
    // Stored in single precision, so a location such as 0.1 comes back slightly altered.
    coder.encodeFloat(float(m_location), QStringLiteral("location"));
    coder.encodeFloat(float(m_interRatio), QStringLiteral("interRatio"));
    coder.encodeBool(m_isMiddleColor, QStringLiteral("isMiddleColor"));
}

void QMGradientColor::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_color = coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("color"));
    const float location = coder.decodeFloat(QStringLiteral("location"));
    const float ratio = coder.decodeFloat(QStringLiteral("interRatio"));
    // NaN or infinity would upset sorting and mixing, so they become 0 here and 0.5 for the ratio.
    // Finite values outside 0…1 pass unchanged.
    m_location = std::isfinite(location) ? double(location) : 0.0;
    m_interRatio = std::isfinite(ratio) ? double(ratio) : 0.5;
    m_isMiddleColor = coder.decodeBool(QStringLiteral("isMiddleColor"));
}
