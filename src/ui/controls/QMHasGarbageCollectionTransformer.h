#pragma once

#include "ui/controls/QMValueTransformer.h"

// The document's target code as a boolean for bindings: whether the target language manages memory by itself.
class QMHasGarbageCollectionTransformer : public QMValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
};
