#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Counter-clockwise degrees to clockwise ones and back: (360 - v) modulo 360, keeping the dividend's sign.
class QMClockwiseAngleValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
