#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Whether the target code is iOS Objective-C (2); back, YES is 2 and NO is OS X (1).
class QMIsIOSValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
