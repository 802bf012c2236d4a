#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// The model's counter-clockwise angle as the circular slider's clockwise-from-top degrees, wrapped into [0, 360); back into (-180, 180].
class QMAngleValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
