/*
 * Negates numbers through mapFloat in single precision; negating twice restores the number, so
 * both directions share one method.
 */
#include "ui/inspectors/QMNegateValueTransformer.h"

qm::Value QMNegateValueTransformer::transformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        const float r = -v;
        return r == 0.0f ? 0.0f : r;
    });
}

qm::Value QMNegateValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
