#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Rounds to whole numbers, halves away from zero.
class QMRoundValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
