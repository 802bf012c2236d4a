#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Nil becomes the empty string, both ways, so text views never show or store nil.
class QMNonNilStringValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    qm::Value reverseTransformedValue(const qm::Value &value) const override;
};
