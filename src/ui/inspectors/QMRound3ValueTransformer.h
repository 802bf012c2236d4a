#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Rounds to thousandths; the scaling is single precision, as the value read is.
class QMRound3ValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
