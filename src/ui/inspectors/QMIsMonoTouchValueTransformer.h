#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Whether the target code is iOS C# (4).
class QMIsMonoTouchValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
