#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Flips the sign; zero of either sign becomes +0, so a field never shows -0.
class QMNegateValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
