/*
 * Rounds to whole numbers in both directions with std::round, so 2.5 gives 3 and -2.5 gives -3.
 */
#include "ui/inspectors/QMRoundValueTransformer.h"

#include <cmath>

qm::Value QMRoundValueTransformer::transformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        return double(std::round(v));
    });
}

qm::Value QMRoundValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
