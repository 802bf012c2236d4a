#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Whether the target is none of the iOS targets (2, 4, 128).
class QMIsNotCocoaIOSTargetValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
