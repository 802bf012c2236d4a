#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Whether the target code is OS X Objective-C (1); back, YES is 1 and NO is iOS (2).
class QMIsOSXValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
