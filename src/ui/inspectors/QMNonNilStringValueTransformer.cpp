/*
 * Replaces a null value with a QString and passes other values through unchanged, in either
 * direction.
 */
#include "ui/inspectors/QMNonNilStringValueTransformer.h"

qm::Value QMNonNilStringValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return QString();
    return value;
}

qm::Value QMNonNilStringValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
