/*
 * Declares a transformer that keeps whole turns apart: 0 maps to 90, while 360 maps to -270.
 */
#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// 90 - v both ways, unwrapped: its own inverse.
class QMArcAngleValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
